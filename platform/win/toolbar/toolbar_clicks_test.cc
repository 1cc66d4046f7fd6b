// Clicks at points of the toolbar and what its parent receives. Rectangles as in the
// layout test: Login 0..66 (arrow 52..66), Fill 66..106, separator 106..114,
// Explorer 114.., Save after it (disabled).
#include <cstring>

#include "platform/win/toolbar/toolbar_test_support.h"

namespace {

class ToolbarClicksTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    // CreateListToolbar supplies Login, Fill and the separator, so the two buttons given here get
    // indexes 3 and 4.
    toolbar_ = CreateListToolbar(TBSTYLE_TOOLTIPS, "Login\0Fill\0Explorer\0Save\0",
                                 {Button(9, 110, TBSTATE_ENABLED, BTNS_CHECK | BTNS_AUTOSIZE, 2),
                                  Button(3, 107, 0, BTNS_AUTOSIZE, 3)});
  }

  // Gives a point inside a button whose place depends on measured label widths, so the tests need
  // no fixed x for Explorer and Save.
  LONG CenterOf(int index) {
    RECT rect = ItemRect(toolbar_, index);
    return (rect.left + rect.right) / 2;
  }

  HWND toolbar_ = nullptr;
};

TEST_F(ToolbarClicksTest, MainPartsCommandArrowsDropDown) {
  // An x of -1 stands for the centre of button 4, the disabled Save. Login's arrow is 14 wide and
  // starts at 66 - 14 = 52, so x = 10 is on the main part and x = 60 on the arrow.
  struct Case {
    const char* where;
    int x;
    UINT message;  // 0: the parent hears nothing
    int command;
  } cases[] = {
      {"Login's main part", 10, WM_COMMAND, 105},
      {"Login's arrow", 60, WM_NOTIFY, 105},
      {"Fill", 70, WM_COMMAND, 106},
      {"the separator", 110, 0, 0},
      {"disabled Save", -1, 0, 0},
      {"past the last button", 590, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    notes_.clear();
    Click(toolbar_, c.x >= 0 ? c.x : CenterOf(4), 5);
    if (c.message == 0) {
      EXPECT_TRUE(notes_.empty());
      continue;
    }
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].message, c.message);
    if (c.message == WM_COMMAND) {
      EXPECT_EQ(notes_[0].wParam, MAKEWPARAM(c.command, 0));  // BN_CLICKED
      EXPECT_EQ(notes_[0].lParam, reinterpret_cast<LPARAM>(toolbar_));
    } else {
      EXPECT_EQ(notes_[0].code, TBN_DROPDOWN);
      EXPECT_EQ(notes_[0].from, static_cast<UINT_PTR>(kToolbarId));
      EXPECT_EQ(notes_[0].item, c.command);
      // The rectangle sent is that of the whole button, not of the arrow alone.
      EXPECT_EQ(notes_[0].button, ItemRect(toolbar_, 0));
    }
  }
}

TEST_F(ToolbarClicksTest, WithoutSeparateArrowsTheWholeButtonDropsDown) {
  // Clearing the extended styles removes TBSTYLE_EX_DRAWDDARROWS, and OnDropDownPart then accepts
  // any x on a BTNS_DROPDOWN button. With separate arrows x = 5 would be on the main part.
  SendMessageA(toolbar_, TB_SETEXTENDEDSTYLE, 0, 0);
  Click(toolbar_, 5, 5);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0].code, TBN_DROPDOWN);
  EXPECT_EQ(notes_[0].item, 105);
}

TEST_F(ToolbarClicksTest, TreatPressedMakesTheDropDownAClick) {
  // The parent's answer to TBN_DROPDOWN decides what follows: with this one the toolbar goes on to
  // send the command, as for a click on the main part.
  dropDownAnswer_ = TBDDRET_TREATPRESSED;
  Click(toolbar_, 60, 5);
  ASSERT_EQ(notes_.size(), 2u);
  EXPECT_EQ(notes_[0].code, TBN_DROPDOWN);
  EXPECT_EQ(notes_[1].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(notes_[1].wParam, MAKEWPARAM(105, 0));
}

TEST_F(ToolbarClicksTest, CheckButtonTogglesBeforeTheCommand) {
  // The first click sets the check and the second clears it; each sends one command.
  for (bool checked : {true, false}) {
    notes_.clear();
    Click(toolbar_, CenterOf(3), 5);
    EXPECT_EQ(SendMessageA(toolbar_, TB_ISBUTTONCHECKED, 110, 0) != 0, checked);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].wParam, MAKEWPARAM(110, 0));
  }
  // The mouse never touches the pressed bit the program set.
  SendMessageA(toolbar_, TB_PRESSBUTTON, 106, MAKELONG(TRUE, 0));
  Click(toolbar_, 70, 5);
  EXPECT_TRUE(SendMessageA(toolbar_, TB_ISBUTTONPRESSED, 106, 0));
}

TEST_F(ToolbarClicksTest, ReleaseElsewhereIsNoClick) {
  SendMessageA(toolbar_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  // The mouse button went down on Login and comes up over Fill. That ends the press, so the later
  // release over Login has nothing to complete.
  SendMessageA(toolbar_, WM_LBUTTONUP, 0, MAKELPARAM(70, 5));
  SendMessageA(toolbar_, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));  // no press left to release
  EXPECT_TRUE(notes_.empty());
}

TEST_F(ToolbarClicksTest, ToolTipsAskTheParentByCommandId) {
  auto tooltip = reinterpret_cast<HWND>(SendMessageA(toolbar_, TB_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(IsWindow(tooltip));
  EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 4);  // not the separator

  tipText_ = "Fill in this form";
  tipKeep_ = true;
  EXPECT_EQ(ToolTipTextFor(tooltip, toolbar_, 106), "Fill in this form");
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0].code, TTN_GETDISPINFOA);
  EXPECT_EQ(notes_[0].from, 106u);
  // The parent's answer changes here, so the old text below can only come from what the tool tip
  // kept; the note count stays at 1 for the same reason.
  tipText_ = "changed";
  EXPECT_EQ(ToolTipTextFor(tooltip, toolbar_, 106), "Fill in this form");  // kept
  EXPECT_EQ(notes_.size(), 1u);

  // A new command id moves the tool; a deleted button takes its tool with it.
  TBBUTTONINFOA change{};
  change.cbSize = sizeof change;
  change.dwMask = TBIF_COMMAND;
  change.idCommand = 120;
  SendMessageA(toolbar_, TB_SETBUTTONINFOA, 105, reinterpret_cast<LPARAM>(&change));
  // The renumbered button has no kept text, so the parent is asked again and gives its present
  // answer.
  EXPECT_EQ(ToolTipTextFor(tooltip, toolbar_, 120), "changed");
  EXPECT_EQ(notes_.back().from, 120u);
  EXPECT_EQ(ToolTipTextFor(tooltip, toolbar_, 105), "");
  SendMessageA(toolbar_, TB_DELETEBUTTON, 1, 0);
  EXPECT_EQ(ToolTipTextFor(tooltip, toolbar_, 106), "");

  DestroyWindow(toolbar_);
  EXPECT_FALSE(IsWindow(tooltip));
}

// A superclass of the toolbar (its own procedure in front, calling the toolbar's) that
// answers the tool tip requests itself, as a program's toolbar control does.
WNDPROC baseToolbarProc = nullptr;

// The tool tip sends its request to the toolbar window, so this procedure sees it first. Returning
// 0 without calling the base procedure keeps the request from the parent; other messages go on to
// the toolbar's own code.
LRESULT CALLBACK SuperToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOA) {
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    if (request->hdr.idFrom == 105) std::strcpy(request->szText, "Login or logout");
    return 0;
  }
  return CallWindowProcA(baseToolbarProc, hwnd, message, wParam, lParam);
}

TEST_F(ToolbarClicksTest, SuperclassKeepsTheToolbarsBehaviour) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(nullptr, TOOLBARCLASSNAMEA, &wc));
  // Must be set before the window is created, because CreateWindowExA already sends messages to
  // SuperToolbarProc. The copied class also carries the count of extra window bytes, where the
  // toolbar keeps its model.
  baseToolbarProc = wc.lpfnWndProc;
  wc.lpfnWndProc = SuperToolbarProc;
  wc.lpszClassName = "TestSuperToolbar";
  RegisterClassExA(&wc);
  HWND toolbar = CreateWindowExA(0, "TestSuperToolbar", nullptr,
                                 WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 100, 16, parent_,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(toolbar, nullptr);
  AddButtons(toolbar, {Button(1, 105, TBSTATE_ENABLED, 0, -1)});
  auto tooltip = reinterpret_cast<HWND>(SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0));
  EXPECT_EQ(ToolTipTextFor(tooltip, toolbar, 105), "Login or logout");
  Click(toolbar, 2, 2);
  ASSERT_EQ(notes_.size(), 1u);  // the request stayed in the superclass; the click did not
  EXPECT_EQ(notes_[0].wParam, MAKEWPARAM(105, 0));
}

}  // namespace
