/*
 * Drives the toolbar control by window messages, as other components do, and checks what the
 * common control then holds: button records, pictures, states, labels and tips. The fixture
 * supplies a plain parent window and a login state. Settings must be written before the control is
 * created or sent TOOLBAR_REBUILD, since those are the moments the row is built. No test sets a
 * site, so there is no browser whose rebar could be subclassed. FindRebar is tested on its own
 * window tree, and the last test paints the control and compares pixels with its image list.
 */
#include "extension/toolbar/toolbar_ctrl.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "platform/win/automation/automation.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/window.h"
#include "testing/picture_probes.h"
#include "testing/test_home.h"
#include "testing/test_window.h"

namespace {

// One entry of the row as the common control holds it; command 0 is a separator.
struct RowEntry {
  int command;
  BYTE style;
  int label;
  bool operator==(const RowEntry&) const = default;
};
// Lets a failed row comparison print readable entries. The style is cast to int because a BYTE
// would be streamed as a character, and the stream is set back to decimal so that the label index
// isn't printed in hex.
std::ostream& operator<<(std::ostream& out, const RowEntry& e) {
  return out << "{" << e.command << ", 0x" << std::hex << int(e.style) << std::dec << ", "
             << e.label << "}";
}

class ToolbarCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreatePlainWindow("band", WS_OVERLAPPEDWINDOW, {0, 0, 800, 40});
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // The control goes first, so its destructor runs while the parent, and with it the child
    // window, still exists.
    ctrl_.reset();
    DestroyWindow(parent_);
  }

  static void WriteSettings(const std::string& mask, bool labels) {
    WriteTextSetting(kGenVisibleButtonsArray, mask);
    WriteNumberSetting(kGenDisplayToolbarLabels, labels ? 1 : 0);
  }

  // Calling this again in one test replaces the control. The new object is constructed before the
  // assignment destroys the old one, but its window is created only after that.
  HWND Create() {
    ctrl_ = std::make_unique<CToolbarCtrl>(login_, nullptr);
    HWND window = ctrl_->Create(parent_);
    EXPECT_NE(window, nullptr);
    return window;
  }

  // Reads the row back from the common control itself, so the comparison covers order and
  // separators too. A record that can't be read fails the test and is still added, as zeros, which
  // keeps the positions of the later entries.
  static std::vector<RowEntry> Row(HWND toolbar) {
    std::vector<RowEntry> row;
    LRESULT count = SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      TBBUTTON32 record{};
      EXPECT_TRUE(SendMessageA(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&record)));
      row.push_back({record.idCommand, record.fsStyle, record.iString});
    }
    return row;
  }

  ToolbarButtonState Button(int command) const {
    std::optional<ToolbarButtonState> button = automation_.ToolbarButton(ctrl_->window(), command);
    EXPECT_TRUE(button.has_value()) << command;
    // A missing button has already failed the test above; the default state lets the remaining
    // checks run without reading an empty optional.
    return button.value_or(ToolbarButtonState{});
  }

  // Members are destroyed in reverse order, so the control, declared last, goes before the login
  // state it holds a reference to, even if TearDown didn't reset it.
  TestHome home_;
  LoginState login_;
  Automation automation_;
  HWND parent_ = nullptr;
  std::unique_ptr<CToolbarCtrl> ctrl_;
};

// TB_ADDSTRINGA returns the index of the first string it adds. An answer of 13 therefore means
// that indexes 0 to 12 were taken: twelve labels of the table and then Logout at 12.
TEST_F(ToolbarCtrlTest, WindowIsTheSuperclassedToolbarWithItsStyles) {
  HWND window = Create();
  EXPECT_EQ(automation_.ClassName(window), kToolbarCtrlClass);
  EXPECT_EQ(automation_.Text(window), "TaviskoToolbarCtrl");
  EXPECT_EQ(automation_.FindControlByText(parent_, "TaviskoToolbarCtrl"), window);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE), 0x5600894D | TBSTYLE_LIST);
  EXPECT_EQ(SendMessageA(window, TB_GETEXTENDEDSTYLE, 0, 0), 0x99);
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(window, TB_GETIMAGELIST, 0, 0));
  EXPECT_EQ(ImageList_GetImageCount(images), 16);
  EXPECT_EQ(ImageListFlags(images) & ILC_MASK, 0u);  // the alpha strip needs no mask
  // The Logout label follows the twelve of the table.
  EXPECT_EQ(SendMessageA(window, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("x\0")), 13);
}

TEST_F(ToolbarCtrlTest, WmSizeIsConsumed) {
  HWND window = Create();
  EXPECT_EQ(SendMessageA(window, WM_SIZE, 0, MAKELPARAM(300, 30)), 1);
}

// The last number of an entry is its place in the full row of twelve, counting separators: Fill is
// 1, Save 2, the first separator 3, Document 4, and so on to Help at 11. A masked row keeps these
// numbers, so they show which separator survived.
constexpr BYTE kText = BTNS_SHOWTEXT;
constexpr RowEntry kSep3{0, BTNS_SEP | kText, 3};
constexpr RowEntry kSep6{0, BTNS_SEP | kText, 6};
constexpr RowEntry kSep9{0, BTNS_SEP | kText, 9};
// The Login button's text is set directly after each rebuild, so it has no label index.
constexpr RowEntry kLogin{105, 0x18 | kText, -1};
constexpr RowEntry kFill{106, 0x10 | kText, 1};
constexpr RowEntry kSave{107, 0x10 | kText, 2};
constexpr RowEntry kDocument{108, 0x18 | kText, 4};
constexpr RowEntry kContent{109, 0x1A | kText, 5};
constexpr RowEntry kExplorer{110, 0x12 | kText, 7};
constexpr RowEntry kWindow{111, 0x18 | kText, 8};
constexpr RowEntry kSettings{112, 0x10 | kText, 10};
constexpr RowEntry kHelp{113, 0x10 | kText, 11};

// The mask has one character per button in row order, without the separators: the first is Login,
// the fifth Content, the ninth Help.
struct RebuildCase {
  const char* mask;
  std::vector<RowEntry> row;
  int vertical_padding;
};

// A separator is dropped only when the entry before it in the shown row is a separator as well;
// one at the start or end stays. With "111000111" the separator 3 follows Save, 6 would come
// straight after 3 and is left out, and 9 follows Window.
TEST_F(ToolbarCtrlTest, RebuildShowsTheMaskedButtonsWithoutDoubledSeparators) {
  const RebuildCase cases[] = {
      {"000000000", {kSep3}, 6},
      {"111000111", {kLogin, kFill, kSave, kSep3, kWindow, kSep9, kSettings, kHelp}, 0},
      {"000111000", {kSep3, kDocument, kContent, kSep6, kExplorer, kSep9}, 0},
      {"111111111",
       {kLogin, kFill, kSave, kSep3, kDocument, kContent, kSep6, kExplorer, kWindow, kSep9,
        kSettings, kHelp},
       0},
      // Login, Content, the separator after it or Explorer make the row low.
      {"000001000", {kSep3, kExplorer, kSep9}, 0},
      {"000000100", {kSep3, kWindow, kSep9}, 6},
      // Too short: the buttons past the end are hidden; only "1" shows a button.
      {"0110", {kFill, kSave, kSep3}, 6},
      {"0x1", {kSave, kSep3}, 6},
      {"0000000011111", {kSep3, kHelp}, 6},
  };
  // One window serves all the cases, so a rebuild that added to the old buttons instead of
  // replacing them would fail from the second case on.
  HWND window = Create();
  for (const RebuildCase& c : cases) {
    SCOPED_TRACE(c.mask);
    WriteSettings(c.mask, true);
    SendMessageA(window, TOOLBAR_REBUILD, 0, 0);
    EXPECT_EQ(Row(window), c.row);
    EXPECT_EQ(SendMessageA(window, TB_GETPADDING, 0, 0), MAKELONG(5, c.vertical_padding));
  }
}

// Nothing is written to the settings here, so the control falls back to its defaults: nine buttons
// and three separators make the twelve entries.
TEST_F(ToolbarCtrlTest, UnreadableSettingsShowEveryButtonWithLabels) {
  HWND window = Create();
  EXPECT_EQ(Row(window).size(), 12u);
  EXPECT_EQ(Button(kCmdHelp).style, 0x10 | kText);
  EXPECT_EQ(Button(kCmdHelp).label, "Help");
}

TEST_F(ToolbarCtrlTest, LabelsOffLeavesPicturesAndTips) {
  WriteSettings("111111111", false);
  HWND window = Create();
  for (const RowEntry& entry : Row(window)) EXPECT_EQ(entry.style & kText, 0) << entry;
  EXPECT_EQ(Button(kCmdContent).style, 0x1A);
  EXPECT_EQ(Button(kCmdContent).image, 11);
  EXPECT_EQ(automation_.ToolbarToolTip(window, kCmdContent), "Download web page content");
}

TEST_F(ToolbarCtrlTest, LoginButtonFollowsTheLoginState) {
  // The login comes before the control exists and without a broadcast, so the button has to start
  // as Logout from the stored state, not from a notification.
  login_.SetLoggedIn(true);
  HWND window = Create();
  ToolbarButtonState login = Button(kCmdLogin);
  EXPECT_EQ(login.label, "Logout");
  EXPECT_EQ(login.state, TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_EQ(login.image, 1);
  EXPECT_TRUE(ctrl_->logged_in());

  login_.SetLoggedIn(false);
  login_.Broadcast();
  EXPECT_EQ(Button(kCmdLogin).label, "Login");
  EXPECT_EQ(Button(kCmdLogin).state, TBSTATE_ENABLED);
  EXPECT_FALSE(ctrl_->logged_in());

  login_.SetLoggedIn(true);
  login_.Broadcast();
  EXPECT_EQ(Button(kCmdLogin).label, "Logout");
  // A rebuild keeps what the login state says.
  SendMessageA(window, TOOLBAR_REBUILD, 0, 0);
  EXPECT_EQ(Button(kCmdLogin).label, "Logout");
  EXPECT_EQ(Button(kCmdLogin).state, TBSTATE_ENABLED | TBSTATE_CHECKED);
}

TEST_F(ToolbarCtrlTest, LoginFromAnotherThreadReachesTheButtonWithoutWaitingForIt) {
  HWND window = Create();
  std::future<void> broadcast = std::async(std::launch::async, [this] {
    login_.SetLoggedIn(true);
    login_.Broadcast();
  });
  // This thread serves no messages meanwhile: a browser thread waiting in Unregister
  // does not either, so the broadcasting thread must not wait for it.
  const bool waited = broadcast.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  // Messages are served even after a timeout. If the broadcasting thread were waiting for this
  // one, it would be released here, and the test would fail at the check below instead of hanging.
  MSG msg;
  do {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  } while (broadcast.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
  EXPECT_FALSE(waited);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // The change takes effect only when this thread dispatches what was handed to it, which is why
  // the queue is emptied once more after the broadcast has ended.
  EXPECT_EQ(Button(kCmdLogin).label, "Logout");
  EXPECT_TRUE(ctrl_->logged_in());
  EXPECT_EQ(ctrl_->window(), window);
}

// The form states sent in order, and the Fill and Save pictures after them, with the
// states the control's text form names for them.
struct FormCase {
  std::vector<WPARAM> sent;
  int fill_picture;
  int save_picture;
  const char* shown;
};

// A fresh control shows pictures 2 and 3, as the lone unknown state 4 proves. Sending 0 first
// moves both buttons to 4 and 5, so the effect of the next state stands out: 1 turns Fill back to
// 2 and leaves Save at 5, while 2 turns Save back to 3 and leaves Fill at 4.
TEST_F(ToolbarCtrlTest, FormStateSetsFillAndSavePictures) {
  const FormCase cases[] = {
      {{0}, 4, 5, "[Fill: nothing saved] image=4\n[Save: no form] image=5\n"},
      {{0, 1}, 2, 5, "[Fill: can fill] image=2\n[Save: no form] image=5\n"},
      {{0, 2}, 4, 3, "[Fill: nothing saved] image=4\n[Save: can save] image=3\n"},
      {{3}, 4, 3, "[Fill: nothing saved] image=4\n[Save: can save] image=3\n"},
      {{0, 4}, 4, 5, "[Fill: nothing saved] image=4\n[Save: no form] image=5\n"},  // unknown states are ignored
      {{4}, 2, 3, "[Fill: can fill] image=2\n[Save: can save] image=3\n"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sent));
    // Each case needs a new control because the pictures carry over from one state message to the
    // next.
    HWND window = Create();
    for (WPARAM state : c.sent) SendMessageA(window, TOOLBAR_FORM_STATE, state, 0);
    EXPECT_EQ(Button(kCmdFill).image, c.fill_picture);
    EXPECT_EQ(Button(kCmdSave).image, c.save_picture);
    EXPECT_EQ(Button(kCmdFill).state, TBSTATE_ENABLED);
    EXPECT_NE(RenderWindow(window).find(c.shown), std::string::npos) << RenderWindow(window);
  }
}

// The state value is not a plain boolean: 1 presses the button, while 2, though nonzero, releases
// it. The picture stays 9 in both.
TEST_F(ToolbarCtrlTest, SidePanelStatePressesOnlyForShown) {
  HWND window = Create();
  SendMessageA(window, TOOLBAR_SIDE_PANEL_STATE, 1, 0);
  EXPECT_TRUE(ctrl_->explorer_shown());
  EXPECT_EQ(Button(kCmdExplorer).state, TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_EQ(Button(kCmdExplorer).image, 9);
  SendMessageA(window, TOOLBAR_SIDE_PANEL_STATE, 2, 0);
  EXPECT_FALSE(ctrl_->explorer_shown());
  EXPECT_EQ(Button(kCmdExplorer).state, TBSTATE_ENABLED);
  EXPECT_EQ(Button(kCmdExplorer).image, 9);
}

TEST_F(ToolbarCtrlTest, ContentDoneRestoresTheContentButton) {
  HWND window = Create();
  // A running content walk: alternate picture, pressed.
  TBBUTTONINFOA running{};
  running.cbSize = sizeof running;
  // Only the picture and the state are marked as valid, so the label is left alone and can be
  // checked at the end.
  running.dwMask = TBIF_IMAGE | TBIF_STATE;
  running.iImage = 13;
  running.fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
  ASSERT_TRUE(
      SendMessageA(window, TB_SETBUTTONINFOA, kCmdContent, reinterpret_cast<LPARAM>(&running)));
  EXPECT_NE(RenderWindow(window).find("[Content v: downloading] image=13 checked\n"), std::string::npos);
  SendMessageA(window, TOOLBAR_CONTENT_DONE, 0, 0);
  EXPECT_NE(RenderWindow(window).find("[Content v] image=11\n"), std::string::npos) << RenderWindow(window);
  EXPECT_EQ(Button(kCmdContent).image, 11);
  EXPECT_EQ(Button(kCmdContent).state, TBSTATE_ENABLED);
  EXPECT_EQ(Button(kCmdContent).label, "Content");
}

TEST_F(ToolbarCtrlTest, SetHubStoresTheHubWindow) {
  HWND window = Create();
  EXPECT_EQ(ctrl_->hub(), nullptr);
  SendMessageA(window, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(parent_), 0);
  EXPECT_EQ(ctrl_->hub(), parent_);
}

TEST_F(ToolbarCtrlTest, ToolTipsOfTheNineButtons) {
  const std::pair<int, const char*> tips[] = {
      {105, "Login or logout of a personal information database"},
      {106, "Fill in this form"},
      {107, "Save the information filled into this form"},
      {108, "Save or copy text selections and pages"},
      {109, "Download web page content"},
      {110, "Open the database side panel"},
      {111, "Modify browser window characteristics"},
      {112, "Advanced settings"},
      {113, "Tavisko online help"},
  };
  HWND window = Create();
  for (const auto& [command, tip] : tips) {
    EXPECT_EQ(automation_.ToolbarToolTip(window, command), tip) << command;
  }
}

// The ids 104 and 114 lie just outside the button range 105 to 113, and 0 is the command of the
// separators.
TEST_F(ToolbarCtrlTest, ToolTipForAnotherIdLeavesTheTextAndKeepsIt) {
  HWND window = Create();
  for (UINT_PTR id : {UINT_PTR{0}, UINT_PTR{104}, UINT_PTR{114}}) {
    NMTTDISPINFOA request{};
    request.hdr.code = TTN_GETDISPINFOA;
    request.hdr.idFrom = id;
    std::snprintf(request.szText, sizeof request.szText, "before");
    request.lpszText = request.szText;
    // Starts out non-null so that the test can see it cleared: a tool tip takes its text from a
    // string resource when this handle is set. TTF_DI_SETITEM makes the tip control keep the
    // answer and not ask again.
    request.hinst = reinterpret_cast<HINSTANCE>(parent_);
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(request.lpszText, request.szText) << id;
    EXPECT_STREQ(request.szText, "before");
    EXPECT_EQ(request.uFlags & TTF_DI_SETITEM, TTF_DI_SETITEM);
    EXPECT_EQ(request.hinst, nullptr);
  }
}

TEST(FindRebarTest, DirectChildFirstThenDepthFirst) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  for (const char* name : {"ReBarWindow32", "FindRebarTestFrame"}) {
    wc.lpszClassName = name;
    RegisterClassExA(&wc);  // harmless when someone registered it already
  }
  auto child = [](HWND parent, const char* cls) {
    return CreateWindowExA(0, cls, nullptr, WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                           nullptr);
  };
  HWND frame = CreateWindowExA(0, "FindRebarTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                               100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FindRebar(frame), nullptr);
  EXPECT_EQ(FindRebar(nullptr), nullptr);
  HWND first = child(frame, "FindRebarTestFrame");
  // This rebar lies two levels below the first child, deeper than the one under the second child.
  // Finding it shows that the first child's whole subtree is searched before the second child. The
  // direct child added later still wins over both.
  HWND nested = child(child(first, "FindRebarTestFrame"), "ReBarWindow32");
  HWND second = child(frame, "FindRebarTestFrame");
  child(second, "ReBarWindow32");
  EXPECT_EQ(FindRebar(frame), nested);
  HWND direct = child(frame, "ReBarWindow32");
  EXPECT_EQ(FindRebar(frame), direct);
  DestroyWindow(frame);
}

// Each button of the painted toolbar shows its own picture of the artwork's strip.
TEST_F(ToolbarCtrlTest, EachButtonShowsItsPictureOfTheStrip) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  MoveWindow(window, 0, 0, 800, 40, FALSE);  // as its band sizes it
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(window, TB_GETIMAGELIST, 0, 0));
  WindowPicture picture;
  ASSERT_TRUE(PaintWindow(window, &picture));
  const LRESULT count = SendMessageA(window, TB_BUTTONCOUNT, 0, 0);
  std::set<int> shown;
  for (LRESULT i = 0; i < count; ++i) {
    TBBUTTON32 record{};
    ASSERT_TRUE(SendMessageA(window, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&record)));
    // Separators and entries with a negative picture index have nothing to compare.
    if (record.idCommand == 0 || record.iBitmap < 0) continue;
    SCOPED_TRACE(record.idCommand);
    RECT item{};
    if (!SendMessageA(window, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item))) continue;  // hidden
    EXPECT_TRUE(picture_probes::ShowsImage(picture, item, images, record.iBitmap, GetSysColor(COLOR_BTNFACE))) << "picture " << record.iBitmap;
    // The next picture, wrapping from 15 to 0 in a strip of 16, must not match; otherwise a probe
    // that accepts anything would pass.
    const int other = (record.iBitmap + 1) % ImageList_GetImageCount(images);
    EXPECT_FALSE(picture_probes::ShowsImage(picture, item, images, other, GetSysColor(COLOR_BTNFACE))) << "not picture " << other;
    shown.insert(record.iBitmap);
  }
  // Without this the test would pass even if the loop had skipped each entry.
  EXPECT_GE(shown.size(), 1u);
}

}  // namespace
