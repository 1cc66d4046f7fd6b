// The automation playing the user of a panel that lives on a user-interface thread of
// its own: every call below crosses threads.
#include "platform/win/automation/automation.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/automation/ui_thread.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/menus/menu.h"
#include "platform/win/toolbar/common_controls.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/treeview/tree_view.h"

namespace {

constexpr int kDeleteButton = 10, kMenuButton = 11, kEdit = 20, kCheck = 21, kCombo = 22,
              kTree = 30, kToolbar = 40;

// What the panel heard, one line per event, written on the panel's thread.
std::mutex heard_mutex;
// Guarded by heard_mutex, and global, so it outlives each test's panel; SetUp empties it.
std::vector<std::string> heard;
// Read by the panel when Delete is clicked, so a test that wants another kind of box sets it
// before the click.
UINT message_box_type = MB_YESNO | MB_ICONQUESTION;
HMENU panel_menu = nullptr;

void Hear(std::string line) {
  std::lock_guard lock(heard_mutex);
  heard.push_back(std::move(line));
}

// Returns a copy, so a test compares a fixed list while the panel's thread may go on adding lines.
std::vector<std::string> Heard() {
  std::lock_guard lock(heard_mutex);
  return heard;
}

std::string TreeLabel(HWND tree, HTREEITEM item) {
  char label[64] = "";
  TVITEMA info{};
  info.mask = TVIF_HANDLE | TVIF_TEXT;
  info.hItem = item;
  info.pszText = label;
  info.cchTextMax = sizeof(label);
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
  return label;
}

// The item under the mouse of the current message, as the side panel finds it.
std::string ItemUnderMouse(HWND tree) {
  // The position comes in screen coordinates, while TVM_HITTEST wants the tree's client
  // coordinates, hence the conversion. The signed macros keep positions left of or above the main
  // screen negative. Tests that click tree items thus also check that the message position is
  // right, not just the message.
  DWORD pos = GetMessagePos();
  TVHITTESTINFO hit{};
  hit.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  ScreenToClient(tree, &hit.pt);
  SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return hit.hItem ? TreeLabel(tree, hit.hItem) : "<none>";
}

LRESULT OnNotify(HWND panel, NMHDR* header) {
  switch (header->code) {
    case NM_RCLICK:
      Hear("right click " + ItemUnderMouse(header->hwndFrom));
      // A nonzero result tells the tree that the click was handled, so it skips its default
      // processing.
      return 1;
    case NM_DBLCLK:
      Hear("double click " + ItemUnderMouse(header->hwndFrom));
      return 0;
    case TVN_ENDLABELEDITA: {
      auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
      // The text is null when the edit was cancelled. TRUE lets the tree keep the new text, which
      // is why a later read of the item shows it.
      Hear(std::string("label ") + (info->item.pszText ? info->item.pszText : "<cancelled>"));
      return TRUE;
    }
    case TVN_BEGINDRAGA:
      Hear("drag " + TreeLabel(header->hwndFrom, reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem));
      return 0;
    case TBN_DROPDOWN:
      Hear("drop-down " + std::to_string(reinterpret_cast<NMTOOLBARA*>(header)->iItem));
      // TBDDRET_DEFAULT reports the drop-down as handled, so the toolbar does not go on to treat
      // it as a plain click.
      return TBDDRET_DEFAULT;
    case TTN_GETDISPINFOA: {
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
      // For a toolbar button the tool's id is its command, so command 105 yields "Tip 105". The
      // text goes into the structure's own buffer because it must outlive this call.
      snprintf(info->szText, sizeof(info->szText), "Tip %d", static_cast<int>(header->idFrom));
      info->lpszText = info->szText;
      return 0;
    }
  }
  return 0;
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The two buttons are told apart by id, the combo box by its notification code, and the
      // toolbar by its handle in lParam. The check box fits none of these, so clicking it leaves
      // no line.
      if (LOWORD(wParam) == kDeleteButton) {
        // The box runs its own modal loop inside this call, so the answer is heard only once the
        // box has closed.
        int answer = MessageBoxA(panel, "Are you sure you would like to delete this item?",
                                 "Confirmation", message_box_type);
        Hear("answer " + std::to_string(answer));
      } else if (LOWORD(wParam) == kMenuButton) {
        // TPM_RETURNCMD makes the chosen id the return value instead of a WM_COMMAND. A menu
        // closed without a choice gives 0, heard as "menu 0".
        UINT chosen = TrackPopupMenuEx(panel_menu, TPM_RETURNCMD, 0, 0, panel, nullptr);
        Hear("menu " + std::to_string(chosen));
      } else if (HIWORD(wParam) == CBN_SELCHANGE) {
        Hear("selchange " + std::to_string(SendMessageA(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0)));
      } else if (lParam == reinterpret_cast<LPARAM>(GetDlgItem(panel, kToolbar))) {
        Hear("command " + std::to_string(LOWORD(wParam)));
      }
      return 0;
    case WM_NOTIFY:
      return OnNotify(panel, reinterpret_cast<NMHDR*>(lParam));
    case WM_CHAR:
      // GetKeyState sets the top bit of its short result while the key is down, which makes the
      // value negative.
      Hear("char " + std::to_string(wParam) + (GetKeyState(VK_CONTROL) < 0 ? " with ctrl" : ""));
      return 0;
  }
  return DefWindowProcA(panel, message, wParam, lParam);
}

HWND Child(HWND parent, const char* class_name, const char* text, DWORD style, int id, int y) {
  // For a child window the menu parameter carries the control id, which GetDlgItem and FindControl
  // look for later.
  return CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 0, y, 200, 20, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* label) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE;
  insert.item.pszText = const_cast<char*>(label);
  insert.item.iImage = 2;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Windows belong to the thread that creates them, so this has to run on the UiThread for the tests
// to cross threads. The common control classes are registered first, because the tree and the
// toolbar can't be created without them.
void BuildPanel() {
  RegisterToolbarClasses();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PanelProc;
  wc.lpszClassName = "AutomationTestPanel";
  RegisterClassExA(&wc);
  HWND panel = CreateWindowExA(0, "AutomationTestPanel", "Side Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  Child(panel, WC_BUTTONA, "Delete", BS_PUSHBUTTON, kDeleteButton, 0);
  Child(panel, WC_BUTTONA, "Menu", BS_PUSHBUTTON, kMenuButton, 20);
  HWND edit = Child(panel, WC_EDITA, "", ES_AUTOHSCROLL, kEdit, 40);
  // The limit holds for typed characters only; text set by a program may be longer.
  SendMessageA(edit, EM_LIMITTEXT, 8, 0);
  Child(panel, WC_BUTTONA, "Create Sub Directories", BS_AUTOCHECKBOX, kCheck, 60);
  HWND combo = Child(panel, WC_COMBOBOXA, "", CBS_DROPDOWNLIST, kCombo, 80);
  for (const char* line : {"One Page", "Two Pages", "Three Pages"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  // TVS_EDITLABELS is what lets EditTreeLabel open an edit at all; a tree without the style
  // refuses.
  HWND tree = Child(panel, WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_EDITLABELS, kTree, 100);
  // Child makes every control 20 high, too little for four items. At 120 the tree shows them all
  // for the mouse and still ends at 220, above the toolbar at 240.
  MoveWindow(tree, 0, 100, 200, 120, FALSE);
  HTREEITEM user = Insert(tree, TVI_ROOT, "Userdata");
  Insert(tree, user, "Bank");
  Insert(tree, user, "Home");
  // Expanding works only once the item has children, so this follows the inserts. It gives Bank
  // and Home rows that a click can hit.
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(user));
  Insert(tree, TVI_ROOT, "Forms");

  HWND toolbar = Child(panel, TOOLBARCLASSNAMEA, "", TBSTYLE_LIST | TBSTYLE_TOOLTIPS, kToolbar, 240);
  // The list ends with an empty string: the literal's own terminator follows the written one.
  // Login becomes string 0 and Fill string 1, the indexes in the last field of the buttons below.
  SendMessageA(toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Login\0Fill\0"));
  // Gives the drop-down button a separate arrow. A click on its body then sends a command and only
  // the arrow sends TBN_DROPDOWN; without this style the whole button would open the drop-down.
  SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TBBUTTON buttons[2] = {};
  buttons[0] = {1, 105, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, {}, 0, 0};
  // Starts checked, so the one click in the toolbar test leaves it with TBSTATE_ENABLED alone.
  buttons[1] = {2, 106, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK | BTNS_AUTOSIZE, {}, 0, 1};
  SendMessageA(toolbar, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));

  panel_menu = CreatePopupMenu();
  HMENU depth = CreatePopupMenu();
  AppendMenuA(depth, MF_STRING, 202, "One Page");
  AppendMenuA(depth, MF_STRING, 203, "Two Pages");
  AppendMenuA(panel_menu, MF_STRING, 228, "&Search This Page");
  // With MF_POPUP the id parameter holds the submenu's handle, and the submenu then belongs to
  // panel_menu.
  AppendMenuA(panel_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(depth), "Set Default Button Search Depth");
  AppendMenuA(panel_menu, MF_STRING | MF_GRAYED, 204, "Advanced Settings...");
}

// GoogleTest makes a new fixture for each test, so each gets a fresh panel and no control state
// carries over. `ui_` is declared first and so destroyed last, after the Automation that talks to
// its windows.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(heard_mutex);
      heard.clear();
    }
    // The panel is built on another thread, so this waits for it instead of expecting it to be
    // there. A fatal failure here skips the test body.
    panel_ = automation_.WaitForWindow("Side Panel", "AutomationTestPanel");
    ASSERT_NE(panel_, nullptr);
  }
  // Destroying the menu takes its submenu along. The next test's BuildPanel stores a new handle.
  void TearDown() override { DestroyMenu(panel_menu); }

  HWND Control(int id) { return automation_.FindControl(panel_, id); }

  UiThread ui_{BuildPanel};
  Automation automation_;
  HWND panel_ = nullptr;
};

TEST_F(AutomationTest, FindsWindowsAndControls) {
  EXPECT_EQ(automation_.FindTopLevel("Side Panel"), panel_);
  // Title and class must both fit: the title is right here, but the class is not.
  EXPECT_EQ(automation_.FindTopLevel("Side Panel", "Edit"), nullptr);
  EXPECT_EQ(automation_.FindControlByText(panel_, "Delete"), GetDlgItem(panel_, kDeleteButton));
  // The lower-case class name also checks that case is ignored, and the text picks Menu from
  // several controls of the class Button.
  EXPECT_EQ(automation_.FindControlByClass(panel_, "button", "Menu"), GetDlgItem(panel_, kMenuButton));
  EXPECT_EQ(automation_.FindControlByClass(panel_, "SysTreeView32"), GetDlgItem(panel_, kTree));
  EXPECT_EQ(automation_.FindControl(panel_, 999), nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(panel_, nullptr), ui_.id());
}

TEST_F(AutomationTest, TypesIntoAnEditWithinItsLimit) {
  HWND edit = Control(kEdit);
  // Type is held to the edit's limit, so only the first 8 of 11 characters arrive. SetText
  // replaces the whole text and gets all 17 characters in.
  ASSERT_TRUE(automation_.Type(edit, "Seattle, WA"));
  EXPECT_EQ(automation_.Text(edit), "Seattle,");  // the limit is 8
  ASSERT_TRUE(automation_.SetText(edit, "replaced entirely"));
  EXPECT_EQ(automation_.Text(edit), "replaced entirely");
  EXPECT_FALSE(automation_.Type(nullptr, "x"));
}

TEST_F(AutomationTest, ChecksPicksAndReads) {
  HWND check = Control(kCheck);
  EXPECT_FALSE(automation_.IsChecked(check));
  EXPECT_TRUE(automation_.SetChecked(check, true));
  // The box toggles by itself on a click, so a second click would clear it and the IsChecked below
  // would fail.
  EXPECT_TRUE(automation_.SetChecked(check, true));  // already so: no second click
  EXPECT_TRUE(automation_.IsChecked(check));

  HWND combo = Control(kCombo);
  EXPECT_EQ(automation_.ComboLines(combo), (std::vector<std::string>{"One Page", "Two Pages", "Three Pages"}));
  EXPECT_EQ(automation_.ComboSelection(combo), -1);
  EXPECT_TRUE(automation_.PickComboLine(combo, "Three Pages"));
  EXPECT_FALSE(automation_.PickComboLine(combo, "Four Pages"));
  // Index 3 is one past the last line. Neither failed pick may move the selection or notify the
  // panel, so "selchange 2" stays the only line heard.
  EXPECT_FALSE(automation_.PickComboLine(combo, 3));
  EXPECT_EQ(automation_.ComboSelection(combo), 2);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"selchange 2"}));

  EnableWindow(Control(kDeleteButton), FALSE);
  EXPECT_FALSE(automation_.IsEnabled(Control(kDeleteButton)));
  // Still one line heard means that no message box opened. No handlers are installed in this test,
  // so nothing here would answer one.
  EXPECT_FALSE(automation_.Click(Control(kDeleteButton)));
  EXPECT_TRUE(Heard().size() == 1);
}

TEST_F(AutomationTest, MessageBoxAnsweredByAHandler) {
  // The handlers must be in place before the click, as the click opens the box. Both match the
  // same title, so their order in the queue decides: the first box gets Yes, the second No.
  TestModalHandlers handlers;
  handlers.WhenTitled("Confirmation", [](const Automation& a, HWND box) {
    EXPECT_NE(RenderWindow(box).find("Are you sure you would like to delete this item?"), std::string::npos);
    EXPECT_TRUE(a.AnswerDialog(box, "&Yes"));
  });
  handlers.AnswerDialog("Confirmation", IDNO);
  ASSERT_TRUE(automation_.Click(Control(kDeleteButton)));
  ASSERT_TRUE(automation_.Click(Control(kDeleteButton)));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"answer 6", "answer 7"}));  // IDYES, IDNO
}

TEST_F(AutomationTest, KeysReachTheMessageBoxThroughItsLoop) {
  // Escape needs a Cancel button, which a Yes/No box lacks. Here it gives IDCANCEL, 2, and Return
  // presses the default button for IDOK, 1.
  message_box_type = MB_OKCANCEL;
  struct Case {
    int key;
    const char* answer;
  };
  const Case cases[] = {{VK_ESCAPE, "answer 2"}, {VK_RETURN, "answer 1"}};
  // Declared after `cases`, so it is destroyed first and no handler outlives the case it refers
  // to.
  TestModalHandlers handlers;
  for (const Case& c : cases) {
    handlers.WhenTitled("Confirmation", [&c](const Automation& a, HWND box) {
      EXPECT_TRUE(a.PressKey(box, c.key));
    });
    ASSERT_TRUE(automation_.Click(Control(kDeleteButton)));
    EXPECT_EQ(Heard().back(), c.answer);
  }
  // The type is global and outlives the fixture, so later tests need the usual value back.
  message_box_type = MB_YESNO | MB_ICONQUESTION;
}

TEST_F(AutomationTest, ControlCIsACharacterWithControlHeld) {
  ASSERT_TRUE(automation_.PressKey(panel_, 'C', true));
  ASSERT_TRUE(automation_.PressKey(panel_, 'C'));
  // Control turns a letter into its place in the alphabet, so C arrives as 3. Without Shift the
  // plain key gives the small letter, 99.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"char 3 with ctrl", "char 99"}));
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // released again
}

TEST_F(AutomationTest, MenusPickedByTheirText) {
  struct Case {
    std::vector<std::string> path;
    const char* heard;
  };
  const Case cases[] = {
      {{"Search This Page"}, "menu 228"},  // the "&" mark is not part of the text
      {{"Set Default Button Search Depth", "Two Pages"}, "menu 203"},
      {{"Advanced Settings..."}, "menu 0"},  // disabled: the handler dismisses the menu
      {{"No Such Item"}, "menu 0"},
  };
  TestModalHandlers handlers;
  for (const Case& c : cases) {
    // One handler per click. In the last two cases it can't pick the item and closes the menu
    // itself, so the window still counts as answered and no failure is added.
    handlers.PickMenu(c.path);
    ASSERT_TRUE(automation_.Click(Control(kMenuButton)));
    EXPECT_EQ(Heard().back(), c.heard);
  }
}

TEST_F(AutomationTest, TreeMouseAndLabelEditing) {
  HWND tree = Control(kTree);
  std::vector<TreeItemState> items = automation_.TreeItems(tree);
  // Display order puts children right after their parent: Userdata 0, Bank 1, Home 2, Forms 3. The
  // steps below use these indexes.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].label, "Userdata");
  EXPECT_TRUE(items[0].expanded);
  EXPECT_TRUE(items[0].has_children);
  EXPECT_EQ(items[2].label, "Home");
  EXPECT_EQ(items[2].depth, 1);
  EXPECT_EQ(items[2].image, 2);
  EXPECT_EQ(automation_.FindTreeItem(tree, {"Userdata", "Home"}), items[2].item);
  EXPECT_EQ(automation_.FindTreeItem(tree, {"Forms"}), items[3].item);
  EXPECT_EQ(automation_.FindTreeItem(tree, {"Home"}), nullptr);  // not at the top

  ASSERT_TRUE(automation_.RightClickTreeItem(tree, items[2].item));
  // Bank has no children, so the tree's own reaction to a double click can't collapse anything and
  // the rows stay where they are for the next clicks.
  ASSERT_TRUE(automation_.DoubleClickTreeItem(tree, items[1].item));
  // The panel records no line for a selection change, so the result is read from the tree instead.
  ASSERT_TRUE(automation_.ClickTreeItem(tree, items[3].item));
  EXPECT_TRUE(automation_.TreeItems(tree)[3].selected);
  ASSERT_TRUE(automation_.EditTreeLabel(tree, items[3].item, "Web Forms"));
  // The last argument ends the edit without keeping the text. The panel hears a null text, and the
  // label is still "Web Forms" at the end.
  ASSERT_TRUE(automation_.EditTreeLabel(tree, items[3].item, "Ignored", false));
  ASSERT_TRUE(automation_.StartDrag(tree, items[1].item));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"right click Home", "double click Bank",
                                               "label Web Forms", "label <cancelled>", "drag Bank"}));
  EXPECT_EQ(automation_.TreeItems(tree)[3].label, "Web Forms");
}

TEST_F(AutomationTest, ToolbarButtonsClickedReadAndHovered) {
  HWND toolbar = Control(kToolbar);
  std::optional<ToolbarButtonState> fill = automation_.ToolbarButton(toolbar, 106);
  ASSERT_TRUE(fill.has_value());
  EXPECT_EQ(fill->label, "Fill");
  EXPECT_EQ(fill->image, 2);
  EXPECT_EQ(fill->state, TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_FALSE(automation_.ToolbarButton(toolbar, 999).has_value());
  EXPECT_EQ(automation_.ToolbarToolTip(toolbar, 105), "Tip 105");

  ASSERT_TRUE(automation_.ClickToolbarButton(toolbar, 105));
  ASSERT_TRUE(automation_.ClickToolbarDropDown(toolbar, 105));
  // Only button 105 has the drop-down style. The failed call must not fall back to clicking the
  // button, or "command 106" would be heard twice.
  EXPECT_FALSE(automation_.ClickToolbarDropDown(toolbar, 106));  // no arrow
  ASSERT_TRUE(automation_.ClickToolbarButton(toolbar, 106));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"command 105", "drop-down 105", "command 106"}));
  EXPECT_EQ(automation_.ToolbarButton(toolbar, 106)->state, TBSTATE_ENABLED);  // a check button toggles
}

// Windows whose text forms are known, to show how RenderWindow puts them together.
LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Adds two lines to the caller's string, so the test can see that RenderWindow indents every
  // line of a child's text and not just the first.
  if (message == WM_TK_RENDERTEXT) {
    char text[32];
    GetWindowTextA(window, text, sizeof(text));
    *reinterpret_cast<std::string*>(lParam) += std::string("box ") + text + "\nsecond line\n";
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(RenderWindowTest, ChildrenIndentedInOrderHiddenOnesLeftOut) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = BoxProc;
  wc.lpszClassName = "RenderTestBox";
  RegisterClassExA(&wc);
  // Without a parent this makes a plain top-level window, otherwise a box that renders itself.
  // `visible` is either WS_VISIBLE or 0.
  auto box = [](const char* text, HWND parent, DWORD visible) {
    return CreateWindowExA(0, parent ? "RenderTestBox" : "RenderTestPlain", text,
                           (parent ? WS_CHILD : WS_OVERLAPPED) | visible, 0, 0, 10, 10, parent,
                           nullptr, nullptr, nullptr);
  };
  WNDCLASSEXA plain = wc;
  plain.lpfnWndProc = DefWindowProcA;
  plain.lpszClassName = "RenderTestPlain";
  RegisterClassExA(&plain);
  HWND top = box("Top", nullptr, 0);  // hidden itself: still rendered when asked for
  HWND a = box("A", top, WS_VISIBLE);
  box("A1", a, WS_VISIBLE);
  HWND hidden = box("Hidden", top, 0);
  // Visible by its own style but inside a hidden window: leaving out a window must leave out
  // everything below it.
  box("Under hidden", hidden, WS_VISIBLE);
  box("B", top, WS_VISIBLE);
  // Each level adds two spaces, so A1, two levels down, gets four. Top's class has no text form of
  // its own and shows its class name and title.
  EXPECT_EQ(RenderWindow(top),
            "RenderTestPlain \"Top\"\n"
            "  box A\n"
            "  second line\n"
            "    box A1\n"
            "    second line\n"
            "  box B\n"
            "  second line\n");
  // Destroys the children too. A handle that is no longer a window renders as nothing.
  DestroyWindow(top);
  EXPECT_EQ(RenderWindow(top), "");
}

}  // namespace
