// The update check against a real loopback server, on the real registry of a fresh
// home, with the process's clock under the test's control.
#include "extension/update/update_check.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "extension/resources/options_dialogs.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "platform/base/clock.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/shell/shell_open.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"
#include "testing/test_eventually.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"

namespace {

constexpr int64_t kNow = 1800000000;  // 2027

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRecordedShellOpens();
    Serve("2001");
    hub_ = recorder_.Create("hub");
  }
  void TearDown() override {
    // No worker outlives its test.
    EXPECT_TRUE(Eventually([] { return !UpdateQueryRunning(); }, std::chrono::seconds(20)));
    DestroyWindow(hub_);
  }

  void Serve(const std::string& body, TestResponse::Pace pace = TestResponse::Pace::kAtOnce, int status = 200) {
    TestResponse response;
    response.status = status;
    response.body = body;
    response.pace = pace;
    server_.Serve(kUpdateInfoPath, response);
  }

  // The settings a user has after the first run, asking the loopback server.
  void WriteSettings() {
    WriteNumberSetting(kGenDisableUpdateChecks, 0);
    WriteTextSetting(kGenUpdateHost, "127.0.0.1:" + std::to_string(server_.port()));
  }

  // The attach step, waiting for the query it may have started.
  void Attach() {
    CheckForUpdateOnAttach(hub_);
    ASSERT_TRUE(Eventually([] { return !UpdateQueryRunning(); }, std::chrono::seconds(20)));
  }

  static DWORD Number(std::string_view name) { return ReadSetting(name).number(); }

  // Whether the prompt timer fires on the hub by `milliseconds` from now.
  bool PromptFiresWithin(UINT milliseconds) {
    clock_->AdvanceMilliseconds(milliseconds);
    win_test::Pump();
    for (const win_test::Recorded& seen : recorder_.Take()) {
      if (seen.wparam == kUpdatePromptTimer) return true;
    }
    return false;
  }

  TestHome home_;
  ScopedManualClock clock_{kNow};
  TestHttpServer server_;
  win_test::MessageRecorder recorder_{{WM_TIMER}};
  HWND hub_ = nullptr;
};

TEST_F(UpdateCheckTest, OnlyAReplyAnnouncingANewerBuildSetsThePrompt) {
  struct Case {
    const char* reply;
    int status;
    DWORD prompt;
  } const cases[] = {
      {"2000", 200, 0},  {"2001", 200, 1},      {"version 2105 beta", 200, 1},
      {"12000", 200, 0}, {"999", 200, 0},       {"no digits here", 200, 0},
      {"", 200, 0},      {"Error 2500", 500, 0},  // an error page is no announcement
  };
  WriteSettings();
  size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Serve(c.reply, TestResponse::Pace::kAtOnce, c.status);
    WriteNumberSetting(kGenPromptForUpdate, 0);
    clock_->Advance(kUpdateCheckInterval + 1);
    ASSERT_NO_FATAL_FAILURE(Attach());
    EXPECT_EQ(server_.requests().size(), ++asked);
    EXPECT_EQ(server_.requests().back().target, kUpdateInfoPath);
    EXPECT_EQ(Number(kGenPromptForUpdate), c.prompt);
    EXPECT_EQ(Number(kGenLastUpdateCheckTime), static_cast<DWORD>(ClockNow()));
  }
}

// A query at most every 29 days, counted from the last one started; the sum does not
// wrap in 2038 (a last check just before it would otherwise query at every attach).
TEST_F(UpdateCheckTest, QueriesOnlyAfterTwentyNineDays) {
  WriteSettings();
  struct Case {
    const char* name;
    int64_t last;
    int64_t now;
    bool queries;
  } const cases[] = {
      {"never asked", -1, kNow, true},
      {"exactly 29 days", kNow, kNow + kUpdateCheckInterval, false},
      {"a second more", kNow, kNow + kUpdateCheckInterval + 1, true},
      {"just before 2038", 0x7FFFFFF0, 0x7FFFFFF0 + 10, false},
      {"after 2038", 0x7FFFFFF0, 0x7FFFFFF0 + kUpdateCheckInterval + 1, true},
  };
  size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.last >= 0) WriteNumberSetting(kGenLastUpdateCheckTime, static_cast<DWORD>(c.last));
    clock_->Set(c.now);
    ASSERT_NO_FATAL_FAILURE(Attach());
    if (c.queries) ++asked;
    EXPECT_EQ(server_.requests().size(), asked);
    EXPECT_EQ(Number(kGenLastUpdateCheckTime), static_cast<DWORD>(c.queries ? c.now : c.last));
  }
}

TEST_F(UpdateCheckTest, FoundBuildIsPromptedOnceTwoSecondsAfterTheNextAttach) {
  WriteSettings();
  ASSERT_NO_FATAL_FAILURE(Attach());
  ASSERT_EQ(Number(kGenPromptForUpdate), 1u);
  EXPECT_FALSE(PromptFiresWithin(2500)) << "the attach that found it prompts nothing";

  ASSERT_NO_FATAL_FAILURE(Attach());  // within 29 days: no new query
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(Number(kGenPromptForUpdate), 0u);
  EXPECT_FALSE(PromptFiresWithin(1900));
  EXPECT_TRUE(PromptFiresWithin(100));
  KillTimer(hub_, kUpdatePromptTimer);

  ASSERT_NO_FATAL_FAILURE(Attach());
  EXPECT_FALSE(PromptFiresWithin(2500)) << "once only";
}

// No settings key (the first window of all), checks off, or the switch missing:
// neither a query nor a prompt.
TEST_F(UpdateCheckTest, NothingWithoutTheKeyOrWithChecksOff) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  EXPECT_FALSE(SettingsKeyExists());

  WriteSettings();
  WriteNumberSetting(kGenDisableUpdateChecks, 1);
  WriteNumberSetting(kGenPromptForUpdate, 1);
  ASSERT_NO_FATAL_FAILURE(Attach());
  EXPECT_FALSE(PromptFiresWithin(2500));
  EXPECT_EQ(Number(kGenPromptForUpdate), 1u);

  WriteTextSetting(kGenDisableUpdateChecks, "0");  // unreadable as a number
  ASSERT_NO_FATAL_FAILURE(Attach());
  EXPECT_FALSE(PromptFiresWithin(2500));
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(ReadSetting(kGenLastUpdateCheckTime).kind(), RegistryValue::Kind::None);
}

// The attach never waits for the network: with the server holding its answer the
// query is still running when the attach returns, and its result comes later.
TEST_F(UpdateCheckTest, SlowServerAnswersAfterTheAttachReturned) {
  WriteSettings();
  Serve("build 2002", TestResponse::Pace::kHold);
  CheckForUpdateOnAttach(hub_);
  server_.WaitForRequests(1);
  EXPECT_TRUE(UpdateQueryRunning());
  EXPECT_EQ(Number(kGenLastUpdateCheckTime), static_cast<DWORD>(kNow));
  EXPECT_EQ(Number(kGenPromptForUpdate), 0u);
  EXPECT_TRUE(Eventually([] { return !UpdateQueryRunning(); }, std::chrono::seconds(20)));
  EXPECT_EQ(Number(kGenPromptForUpdate), 1u);
}

TEST_F(UpdateCheckTest, StoppedServerChangesNothingButTheTime) {
  WriteSettings();
  server_.Stop();
  ASSERT_NO_FATAL_FAILURE(Attach());
  EXPECT_EQ(ReadSetting(kGenPromptForUpdate).kind(), RegistryValue::Kind::None);
  EXPECT_EQ(Number(kGenLastUpdateCheckTime), static_cast<DWORD>(kNow));
  // The failed query lets the next one run.
  EXPECT_TRUE(StartUpdateQuery());
}

TEST_F(UpdateCheckTest, OneWorkerPerProcess) {
  WriteSettings();
  Serve("2003", TestResponse::Pace::kHold);
  std::atomic<int> started{0};
  std::vector<std::thread> windows;
  for (int i = 0; i < 8; ++i) windows.emplace_back([&] { started += StartUpdateQuery() ? 1 : 0; });
  for (std::thread& window : windows) window.join();
  EXPECT_EQ(started, 1);
  ASSERT_TRUE(Eventually([] { return !UpdateQueryRunning(); }, std::chrono::seconds(20)));
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(Number(kGenPromptForUpdate), 1u);
}

TEST_F(UpdateCheckTest, DialogButtons) {
  WriteSettings();
  static char module_anchor;
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(&module_anchor);
  const std::string download = "http://127.0.0.1:" + std::to_string(server_.port()) + "/tavisko/";
  struct Case {
    int button;
    bool downloads;
    DWORD disabled;
  } const cases[] = {
      {kUpdateDownloadId, true, 0},
      {kUpdateRemindLaterId, false, 0},
      {IDCANCEL, false, 0},
      {kUpdateDisableChecksId, false, 1},
  };
  dlgtest::TestWindow owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    WriteNumberSetting(kGenDisableUpdateChecks, 0);
    ClearRecordedShellOpens();
    TestModalHandlers user;
    std::string text;
    bool centred = false;
    user.WhenTitled("Tavisko! Update", [&](const Automation& automation, HWND dialog) {
      text = automation.Text(GetDlgItem(dialog, kUpdateTextId));
      RECT outer{}, inner{};
      GetWindowRect(owner.hwnd(), &outer);
      GetWindowRect(dialog, &inner);
      centred = std::abs((outer.left + outer.right) - (inner.left + inner.right)) <= 2 &&
                std::abs((outer.top + outer.bottom) - (inner.top + inner.bottom)) <= 2;
      // Cancel is the close box: the dialog has no Cancel button.
      EXPECT_TRUE(c.button == IDCANCEL ? automation.Dismiss(dialog) : automation.AnswerDialog(dialog, c.button));
    });
    ShowUpdateDialog(module, owner.hwnd());
    EXPECT_EQ(text,
              "A newer version of Orvane Tavisko! is currently available! Click on the Download button to upgrade.");
    EXPECT_TRUE(centred);
    EXPECT_EQ(RecordedShellOpens(), c.downloads ? std::vector<std::string>{download} : std::vector<std::string>{});
    EXPECT_EQ(Number(kGenDisableUpdateChecks), c.disabled);
  }
}

}  // namespace
