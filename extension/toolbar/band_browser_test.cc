// The bands of Tavisko.so in real browser windows: the extension registered by tkregsvr
// into a fresh home, loaded by the browser, its toolbar band placed in the window's
// rebar and its side panel shown as the explorer bar.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/hub_messages.h"
#include "extension/core/module_ids.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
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
#include "testing/server_registration.h"
#include "testing/test_home.h"

namespace {

// A message the recording hub received; `posted` when it came while this thread read
// its queue, not while it waited for a call into the browser's thread.
struct Received {
  UINT message;
  WPARAM wParam;
  bool posted;
  bool operator==(const Received&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Received& r) {
  return out << "{0x" << std::hex << r.message << std::dec << ", " << r.wParam << (r.posted ? ", posted}" : ", sent}");
}

std::vector<Received> g_received;
bool g_pumping = false;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP) g_received.push_back({message, wParam, g_pumping});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Runs registry work on a thread of its own. The extension's process-wide login state
// reads a setting when it is destroyed at exit, after the main thread's registry
// connections are gone; a main thread that never connected stays out of that.
void OffMainThread(const std::function<void()>& work) { std::thread(work).join(); }

HWND FindDescendant(HWND parent, const std::function<bool(HWND)>& wanted) {
  struct Search {
    const std::function<bool(HWND)>* wanted;
    HWND found = nullptr;
  } search{&wanted};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM lparam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lparam);
        if (!(*s->wanted)(hwnd)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class BandBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RegisterServer(TKREGSVR_PROGRAM, TAVISKO_MODULE));
    // Settings exist already, so no first-run work runs in the windows.
    OffMainThread([] {
      RegistryKey key;
      ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
      RegistryValue labels{std::string(kGenDisplayToolbarLabels)};
      labels.SetNumber(1);
      ASSERT_TRUE(key.Write(labels));
    });

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "BandBrowserTestHub";
    RegisterClassExA(&wc);  // once per process; later calls fail harmlessly
    hub_ = CreateWindowExA(0, "BandBrowserTestHub", "hub", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hub_, nullptr);
    g_received.clear();

    ASSERT_EQ(OpenBrowserWindow("", &window_), S_OK);
    rebar_ = FindDescendant(window_.frame, [](HWND w) { return ClassOf(w) == REBARCLASSNAMEA; });
    toolbar_ = FindDescendant(window_.frame, [](HWND w) { return TextOf(w) == kToolbarCtrlClass; });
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

  static std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
  }
  static std::string TextOf(HWND window) {
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  // Reads this thread's queue until `done` holds; false when it did not within ten
  // seconds.
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 1000; ++round) {
      g_pumping = true;
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      g_pumping = false;
      if (done()) return true;
      Sleep(10);
    }
    return false;
  }

  HRESULT ShowBar(const CLSID& clsid, bool show) { return ShowBrowserBarOf(window_.browser.Get(), clsid, show); }

  BYTE ButtonState(int command) const {
    std::optional<ToolbarButtonState> button = automation_.ToolbarButton(toolbar_, command);
    return button ? button->state : 0;
  }

  TestHome home_;
  Automation automation_;
  BrowserWindow window_;
  HWND hub_ = nullptr;
  HWND rebar_ = nullptr;
  HWND toolbar_ = nullptr;
};

TEST_F(BandBrowserTest, ToolbarBandStandsInTheRebarWithItsNineButtons) {
  ASSERT_NE(rebar_, nullptr);
  ASSERT_NE(toolbar_, nullptr);
  EXPECT_EQ(SendMessageA(rebar_, RB_GETBANDCOUNT, 0, 0), 1);
  EXPECT_EQ(GetParent(toolbar_), rebar_) << "the browser re-parented the control into its rebar";
  EXPECT_EQ(ClassOf(toolbar_), kToolbarCtrlClass);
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
  const struct {
    int command;
    Received expected;
  } cases[] = {
      {kCmdLogin, {HUB_LOGIN_TOGGLE, 0, true}},
      {kCmdFill, {HUB_FILL_FORMS, 0, true}},
      {kCmdSave, {HUB_SAVE_FORMS, 0, true}},
      // Sent: the hub has it before the click returns.
      {kCmdExplorer, {HUB_SHOW_SIDE_PANEL, 1, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    g_received.clear();
    ASSERT_TRUE(automation_.ClickToolbarButton(toolbar_, c.command));
    EXPECT_TRUE(PumpUntil([] { return !g_received.empty(); }));
    EXPECT_EQ(g_received, std::vector<Received>{c.expected});
  }
  // Drop-down requests are taken by the control: the Login arrow opens the logged-out
  // menu (closed here without a choice), the Document arrow nothing yet.
  g_received.clear();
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
  int modal_windows = 0;
  SetModalHook([&](HWND) { ++modal_windows; });
  EXPECT_TRUE(automation_.ClickToolbarDropDown(toolbar_, kCmdDocument));
  SetModalHook({});
  EXPECT_EQ(modal_windows, 0);
  EXPECT_TRUE(PumpUntil([] { return true; }));
  EXPECT_TRUE(g_received.empty());
}

TEST_F(BandBrowserTest, ShowingTheSidePanelCreatesItsTreeAndPressesExplorer) {
  ASSERT_NE(toolbar_, nullptr);
  EXPECT_EQ(ButtonState(kCmdExplorer), TBSTATE_ENABLED);
  EXPECT_EQ(FindDescendant(window_.frame, [](HWND w) { return ClassOf(w) == WC_TREEVIEWA; }), nullptr);

  ASSERT_EQ(ShowBar(CLSID_VBANDTavisko, true), S_OK);
  HWND tree = FindDescendant(window_.frame, [](HWND w) { return ClassOf(w) == WC_TREEVIEWA; });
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
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tavisko\\Toolbar", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "State", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_GT(size, 0u);
    RegCloseKey(key);
  });
}

}  // namespace
