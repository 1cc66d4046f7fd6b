// The Content button and its menu on a toolbar control of their own: what the menu
// checks from the stored settings (storing 1 where one is missing), what each item
// stores or posts to the hub, and the button pressed while a walk is asked for.
#include "extension/toolbar/content_menu.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/hub_messages.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/win/automation/automation.h"
#include "platform/win/window.h"
#include "testing/test_home.h"
#include "testing/test_window.h"

namespace {

class ContentMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreatePlainWindow("band", WS_OVERLAPPEDWINDOW, {0, 0, 800, 40});
    hub_ = CreateTestWindow();
    ctrl_ = std::make_unique<CToolbarCtrl>(login_, nullptr);
    ASSERT_NE(ctrl_->Create(parent_), nullptr);
    SendMessageA(ctrl_->window(), TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub_), 0);
  }
  void TearDown() override {
    SetModalHook({});
    ctrl_.reset();
    DestroyWindow(hub_);
    DestroyWindow(parent_);
  }

  // Opens the menu as the arrow does, keeps how it looked and picks `path` in it.
  std::string PickFromMenu(const std::vector<std::string>& path) {
    std::string shown;
    SetModalHook([&](HWND menu) {
      shown = RenderWindow(menu);
      EXPECT_TRUE(automation_.PickMenuItem(menu, path)) << shown;
    });
    NMTOOLBARA request{};
    request.hdr.hwndFrom = ctrl_->window();
    request.hdr.code = TBN_DROPDOWN;
    request.iItem = kCmdContent;
    SendMessageA(ctrl_->window(), OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    SetModalHook({});
    return shown;
  }

  // The depth code of the HUB_CONTENT_START waiting for the hub, if one is.
  std::optional<WPARAM> PostedStart() const {
    MSG msg;
    if (!PeekMessageA(&msg, hub_, HUB_CONTENT_START, HUB_CONTENT_START, PM_REMOVE)) return std::nullopt;
    return msg.wParam;
  }

  bool Walking() const {
    std::optional<ToolbarButtonState> button = automation_.ToolbarButton(ctrl_->window(), kCmdContent);
    return button && button->image == 13 && button->state == (TBSTATE_ENABLED | TBSTATE_CHECKED);
  }

  static DWORD Stored(std::string_view name) { return ReadSetting(name).number(); }
  static void ForgetMenuSettings() {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
    for (std::string_view name : {kContentWalkDepth, kContentPromptPath, kContentSaveSubFolders}) key.DeleteValue(name);
  }

  TestHome home_;
  LoginState login_;
  Automation automation_;
  HWND parent_ = nullptr;
  HWND hub_ = nullptr;
  std::unique_ptr<CToolbarCtrl> ctrl_;
};

TEST_F(ContentMenuTest, ChecksTheStoredSettingsAndStoresWhatIsPicked) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string_view, DWORD>> stored;  // before; missing ones stay missing
    std::vector<std::string> pick;
    std::vector<std::string> checked;  // the menu's check marks, in order
    std::vector<std::pair<std::string_view, DWORD>> after;
  } cases[] = {
      {"nothing stored", {}, {"Set Default Button Search Depth", "Three Pages"},
       {"[x] One Page", "[x] Create Sub Directories", "[x] Always Prompt For Location"},
       {{kContentWalkDepth, 3}, {kContentPromptPath, 1}, {kContentSaveSubFolders, 1}}},
      {"a depth of 7 and a prompt of 2",
       {{kContentWalkDepth, 7}, {kContentPromptPath, 2}, {kContentSaveSubFolders, 0}},
       {"Always Prompt For Location"}, {}, {{kContentWalkDepth, 7}, {kContentPromptPath, 1}}},
      {"toggles off", {{kContentWalkDepth, 2}, {kContentPromptPath, 1}, {kContentSaveSubFolders, 1}},
       {"Create Sub Directories"}, {"[x] Two Pages", "[x] Create Sub Directories", "[x] Always Prompt For Location"},
       {{kContentSaveSubFolders, 0}, {kContentPromptPath, 1}}},
      {"the depth item of the setting", {{kContentWalkDepth, 1}, {kContentPromptPath, 0}, {kContentSaveSubFolders, 0}},
       {"Set Default Button Search Depth", "Two Pages"}, {"[x] One Page"},
       {{kContentWalkDepth, 2}, {kContentPromptPath, 0}, {kContentSaveSubFolders, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetMenuSettings();
    for (const auto& [name, number] : c.stored) WriteNumberSetting(name, number);
    const std::string shown = PickFromMenu(c.pick);
    std::vector<std::string> checked;
    for (size_t at = shown.find("[x]"); at != std::string::npos; at = shown.find("[x]", at + 1)) {
      checked.push_back(shown.substr(at, shown.find('\n', at) - at));
    }
    EXPECT_EQ(checked, c.checked) << shown;
    for (const auto& [name, number] : c.after) EXPECT_EQ(Stored(name), number) << name;
    EXPECT_EQ(PostedStart(), std::nullopt);
    EXPECT_FALSE(Walking());
  }
}

// The search items post their own depth codes whatever depth is stored; the button's
// click posts code 1. Either way the button shows the walk until TOOLBAR_CONTENT_DONE.
TEST_F(ContentMenuTest, SearchesAndTheButtonAskTheHubForAWalk) {
  WriteNumberSetting(kContentWalkDepth, 7);
  struct Case {
    const char* item;
    WPARAM code;
  } cases[] = {{"Search This Page", 2}, {"Search Two Pages", 3}, {"Search Three Pages", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    PickFromMenu({c.item});
    EXPECT_EQ(PostedStart(), c.code);
    EXPECT_TRUE(Walking());
    SendMessageA(ctrl_->window(), TOOLBAR_CONTENT_DONE, 0, 0);
    EXPECT_FALSE(Walking());
  }
  SendMessageA(ctrl_->window(), OCM_COMMAND, kCmdContent, 0);
  EXPECT_EQ(PostedStart(), WPARAM{1});
  EXPECT_TRUE(Walking());
}

}  // namespace
