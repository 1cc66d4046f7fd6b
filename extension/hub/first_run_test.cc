// The first browser window of a user: a second after attaching, the defaults are
// written, the toolbar band is shown and the create-database wizard opens; the windows
// after it leave the settings alone.
#include <atomic>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "extension/hub/hub_test_support.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "testing/test_eventually.h"
#include "platform/base/user_state.h"

namespace {

using namespace hub_test;

class FirstRunTest : public HubBrowserTest {};

TEST_F(FirstRunTest, TheDefaultsAreWrittenAndTheToolbarShownOneSecondAfterTheFirstAttach) {
  ScopedManualClock clock(1'700'000'000);
  const std::string desktop = UserStateFolder(UserState::kDesktop);
  std::filesystem::create_directories(desktop);
  ASSERT_FALSE(SettingsKeyExists());
  // The wizard comes last, with the defaults written; the user cancels it here.
  TestModalHandlers handlers;
  std::atomic<bool> defaults_before_wizard{false}, wizard_done{false};
  handlers.WhenTitled("Create Database Wizard", [&](const Automation& a, HWND page) {
    defaults_before_wizard = SettingsKeyExists();
    a.Cancel(page);
    wizard_done = true;
  });

  BrowserWindow& first = OpenLogged();
  // Hidden by the test, so that showing it can be seen.
  ASSERT_EQ(ShowBar(first.browser.Get(), CLSID_TBARTavisko, false), S_OK);
  ASSERT_FALSE(ToolbarBandShown(first.frame));

  TimerBarrier barrier(first.frame);
  barrier.Arm(999);
  barrier.Arm(1000);
  clock->AdvanceMilliseconds(999);
  ASSERT_TRUE(barrier.Wait());
  EXPECT_FALSE(SettingsKeyExists()) << "nothing before the second is up";
  EXPECT_FALSE(ToolbarBandShown(first.frame));
  EXPECT_FALSE(handlers.Unused().empty()) << "no wizard yet";

  clock->AdvanceMilliseconds(1);
  ASSERT_TRUE(barrier.Wait());
  // The barrier's timer may run inside the wizard's modal loop.
  ASSERT_TRUE(Eventually([&] { return wizard_done.load(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(defaults_before_wizard);
  ASSERT_TRUE(SettingsKeyExists());
  const std::string data_folder = desktop + "/Tavisko";
  ExpectFirstRunSettings(data_folder);
  EXPECT_TRUE(std::filesystem::is_directory(data_folder + "/My Web Content/Images"));
  EXPECT_TRUE(ToolbarBandShown(first.frame)) << "the toolbar band is shown after the defaults";

  // The next window finds the settings key: no first run, nothing rewritten.
  WriteNumberSetting(kContentWalkDepth, 7);
  BrowserWindow& second = OpenLogged();
  ASSERT_EQ(ShowBar(second.browser.Get(), CLSID_TBARTavisko, false), S_OK);
  TimerBarrier second_barrier(second.frame);
  second_barrier.Arm(2000);
  clock->AdvanceMilliseconds(2000);
  ASSERT_TRUE(second_barrier.Wait());
  EXPECT_EQ(ReadSetting(kContentWalkDepth).number(), 7u);
  EXPECT_FALSE(ToolbarBandShown(second.frame));
}

}  // namespace
