// The bands of Tavisko.so in real browser windows: the extension registered by tkregsvr
// into a fresh home, loaded by the browser, its toolbar band placed in the window's
// rebar and its side panel shown as the explorer bar.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/hub_messages.h"
#include "extension/core/module_ids.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/com/bstr.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/host/rebar_messages.h"
#include "platform/win/automation/automation.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/menus/menu.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"
#include "testing/registry_values.h"
#include "testing/server_registration.h"
#include "testing/test_eventually.h"
#include "testing/test_home.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

// Runs registry work on a thread of its own. The extension's process-wide login state
// reads a setting when it is destroyed at exit, after the main thread's registry
// connections are gone; a main thread that never connected stays out of that.
void OffMainThread(const std::function<void()>& work) { std::thread(work).join(); }

class BandBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RegisterServer(TKREGSVR_PROGRAM, TAVISKO_MODULE));
    // Settings exist already, so no first-run work runs in the windows.
    OffMainThread([] { WriteNumberSetting(kGenDisplayToolbarLabels, 1); });

    hub_ = hub_messages_.Create("hub", 0, nullptr, 0, 0, {0, 0, 1, 1});
    ASSERT_NE(hub_, nullptr);

    ASSERT_EQ(OpenBrowserWindow("", &window_), S_OK);
    rebar_ = automation_.FindControlByClass(window_.frame, REBARCLASSNAMEA);
    toolbar_ = automation_.FindControlByText(window_.frame, kToolbarCtrlClass);
  }
  void TearDown() override {
    Close();
    DestroyWindow(hub_);
  }

  void Close() {
    if (window_.browser) window_.browser->Quit();
    window_.browser.Reset();
    if (window_.thread) {
      EXPECT_EQ(WaitForSingleObject(window_.thread, 10000), WAIT_OBJECT_0);
      CloseHandle(window_.thread);
      window_.thread = nullptr;
    }
  }

  // Reads this thread's queue until `done` holds; false when it did not within ten
  // seconds.
  static bool PumpUntil(const std::function<bool()>& done) {
    return Eventually(
        [&] {
          win_test::Pump();
          return done();
        },
        std::chrono::seconds(10));
  }

  HRESULT ShowBar(const CLSID& clsid, bool show) { return ShowBrowserBarOf(window_.browser.Get(), clsid, show); }

  BYTE ButtonState(int command) const {
    std::optional<ToolbarButtonState> button = automation_.ToolbarButton(toolbar_, command);
    return button ? button->state : 0;
  }

  TestHome home_;
  Automation automation_;
  BrowserWindow window_;
  // The hub's window: it records the application messages it receives.
  MessageRecorder hub_messages_ = MessageRecorder::Between(WM_APP, 0xFFFF);
  HWND hub_ = nullptr;
  HWND rebar_ = nullptr;
  HWND toolbar_ = nullptr;
};

TEST_F(BandBrowserTest, ToolbarBandStandsInTheRebarWithItsNineButtons) {
  ASSERT_NE(rebar_, nullptr);
  ASSERT_NE(toolbar_, nullptr);
  EXPECT_EQ(SendMessageA(rebar_, RB_GETBANDCOUNT, 0, 0), 1);
  EXPECT_EQ(GetParent(toolbar_), rebar_) << "the browser re-parented the control into its rebar";
  EXPECT_EQ(automation_.ClassName(toolbar_), kToolbarCtrlClass);
  REBARBANDINFOA band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_STYLE;
  ASSERT_TRUE(SendMessageA(rebar_, RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band)));
  EXPECT_EQ(band.hwndChild, toolbar_);
  EXPECT_EQ(band.fStyle & (RBBS_VARIABLEHEIGHT | RBBS_USECHEVRON), RBBS_VARIABLEHEIGHT | RBBS_USECHEVRON);
  EXPECT_TRUE(IsWindowVisible(toolbar_));
  std::vector<int> commands;
  for (int command = kCmdLogin; command <= kCmdHelp; ++command) {
    if (automation_.ToolbarButton(toolbar_, command)) commands.push_back(command);
  }
  EXPECT_EQ(commands, (std::vector<int>{105, 106, 107, 108, 109, 110, 111, 112, 113}));
}

// The control is no longer in its reflector: its clicks reach the rebar, whose
// procedure the control subclassed.
TEST_F(BandBrowserTest, ClicksInTheRebarReachTheHub) {
  ASSERT_NE(toolbar_, nullptr);
  ASSERT_EQ(GetParent(toolbar_), rebar_);
  SendMessageA(toolbar_, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub_), 0);
  // Posted messages come when this thread reads its queue; the one sent comes from the
  // browser's thread while this thread waits for the click, before the click returns.
  const struct {
    int command;
    UINT message;
    WPARAM wParam;
    Delivery delivery;
  } cases[] = {
      {kCmdLogin, HUB_LOGIN_TOGGLE, 0, Delivery::kPosted},
      {kCmdFill, HUB_FILL_FORMS, 0, Delivery::kPosted},
      {kCmdSave, HUB_SAVE_FORMS, 0, Delivery::kPosted},
      {kCmdExplorer, HUB_SHOW_SIDE_PANEL, 1, Delivery::kSentOther},
      {kCmdDocument, HUB_DOCUMENT_DEFAULT, 0, Delivery::kPosted},
      {kCmdContent, HUB_CONTENT_START, 1, Delivery::kPosted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    hub_messages_.Take();
    ASSERT_TRUE(automation_.ClickToolbarButton(toolbar_, c.command));
    if (c.delivery == Delivery::kSentOther) {
      EXPECT_EQ(hub_messages_.Of(hub_).size(), 1u) << "before the click returned";
    }
    EXPECT_TRUE(PumpUntil([&] { return !hub_messages_.Of(hub_).empty(); }));
    EXPECT_EQ(hub_messages_.Take(), (std::vector<Recorded>{{hub_, c.message, c.wParam, 0, c.delivery}}));
  }
  // Drop-down requests are taken by the control: the Login arrow opens the logged-out
  // menu (closed here without a choice), and the items of the Document and Content menus
  // reach the hub with their codes.
  hub_messages_.Take();
  {
    TestModalHandlers handlers;
    std::string menu;
    handlers.WhenClass(kMenuWindowClass, [&](const Automation& automation, HWND modal) {
      menu = RenderWindow(modal);
      automation.DismissMenu(modal);
    });
    EXPECT_TRUE(automation_.ClickToolbarDropDown(toolbar_, kCmdLogin));
    EXPECT_NE(menu.find("Open Default Database"), std::string::npos) << menu;
  }
  const struct {
    int command;
    const char* item;
    UINT message;
    WPARAM code;
  } menu_cases[] = {{kCmdDocument, "Copy Page as HTML", HUB_DOCUMENT_COMMAND, 3},
                    {kCmdContent, "Search Two Pages", HUB_CONTENT_START, 3}};
  for (const auto& c : menu_cases) {
    SCOPED_TRACE(c.item);
    {
      TestModalHandlers handlers;
      handlers.WhenClass(kMenuWindowClass, [&](const Automation& automation, HWND modal) {
        EXPECT_TRUE(automation.PickMenuItem(modal, {c.item}));
      });
      EXPECT_TRUE(automation_.ClickToolbarDropDown(toolbar_, c.command));
    }
    EXPECT_TRUE(PumpUntil([&] { return !hub_messages_.Of(hub_).empty(); }));
    EXPECT_EQ(hub_messages_.Take(), (std::vector<Recorded>{{hub_, c.message, c.code, 0, Delivery::kPosted}}));
  }
}

TEST_F(BandBrowserTest, ShowingTheSidePanelCreatesItsTreeAndPressesExplorer) {
  ASSERT_NE(toolbar_, nullptr);
  EXPECT_EQ(ButtonState(kCmdExplorer), TBSTATE_ENABLED);
  EXPECT_EQ(automation_.FindControlByClass(window_.frame, WC_TREEVIEWA), nullptr);

  ASSERT_EQ(ShowBar(CLSID_VBANDTavisko, true), S_OK);
  HWND tree = automation_.FindControlByClass(window_.frame, WC_TREEVIEWA);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(IsWindowVisible(tree));
  // Nobody is logged in: the tree holds its one line.
  std::vector<TreeItemState> items = automation_.TreeItems(tree);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Currently not logged in to a database.");
  EXPECT_TRUE(PumpUntil([&] { return ButtonState(kCmdExplorer) == (TBSTATE_ENABLED | TBSTATE_CHECKED); }));

  ASSERT_EQ(ShowBar(CLSID_VBANDTavisko, false), S_OK);
  EXPECT_FALSE(IsWindowVisible(tree));
  EXPECT_TRUE(PumpUntil([&] { return ButtonState(kCmdExplorer) == TBSTATE_ENABLED; }));
}

TEST_F(BandBrowserTest, ClosingTheWindowSavesTheArrangement) {
  ASSERT_NE(toolbar_, nullptr);
  Close();
  OffMainThread([] {
    std::optional<RawRegistryValue> state = RawValueOf(HKEY_CURRENT_USER, "Software\\Orvane\\Tavisko\\Toolbar", "State");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->type, static_cast<DWORD>(REG_BINARY));
    EXPECT_GT(state->data.size(), 0u);
  });
}

}  // namespace
