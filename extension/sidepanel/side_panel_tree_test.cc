// The side panel's tree over a real TKDBSvr, registered in the test's own home: the
// panel lives on the test's thread in a parent window that reflects notifications, as
// the band's reflector does; changes come from another client on another thread.
#include "extension/sidepanel/side_panel_tree.h"

#include <set>

#include <gtest/gtest.h>

#include "extension/settings/settings_table.h"
#include "extension/sidepanel/side_panel_test_support.h"
#include "extension/sidepanel/value_transfer.h"
#include "platform/base/clock.h"
#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/drag_drop.h"
#include "platform/win/shell/gdi.h"
#include "platform/win/shell/global_memory.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "testing/picture_probes.h"

namespace {

// A window that accepts drops and keeps the text dropped on it.
class TextDropTarget final : public ComObject<IDropTarget> {
 public:
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) == S_OK) {
      dropped = static_cast<const char*>(GlobalLock(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  std::string dropped;
};

TEST_F(SidePanelTreeTest, LoggedOutShowsOneLine) {
  ASSERT_NE(MakePanel(), nullptr);
  EXPECT_EQ(Shown(), "Currently not logged in to a database. [0] 1\n");
  EXPECT_EQ(panel_->node_count(), 1u);
  EXPECT_EQ(panel_->session().connection(), nullptr);
}

TEST_F(SidePanelTreeTest, TheWindowAndItsImageListAreThePanels) {
  ASSERT_NE(MakePanel(), nullptr);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(tree(), GWL_STYLE));
  const DWORD wanted = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS | TVS_HASLINES |
                       TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;
  EXPECT_EQ(style & (wanted | TVS_LINESATROOT), wanted);
  EXPECT_EQ(GetWindowLongPtrA(tree(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetParent(tree()), parent_);
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(tree(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  ASSERT_EQ(images, panel_->images());
  EXPECT_EQ(ImageList_GetImageCount(images), 11);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(ImageListFlags(images), ILC_COLOR32);  // the system reports version 5.1
  // A second tree of the same panel (after the band closed the first) keeps the list.
  panel_->DestroyTree();
  EXPECT_EQ(panel_->node_count(), 0u);
  ASSERT_NE(panel_->Create(parent_), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(panel_->images()), 11);
}

// Each row of the painted tree shows its own icon of the artwork, and no other.
TEST_F(SidePanelTreeTest, EachRowShowsItsIcon) {
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  MoveWindow(tree(), 0, 0, 300, 400, FALSE);
  SendMessageA(tree(), TVM_SELECTITEM, TVGN_CARET, 0);  // a selected row's icon is tinted
  WindowPicture picture;
  ASSERT_TRUE(PaintWindow(tree(), &picture));
  const int count = ImageList_GetImageCount(panel_->images());
  std::set<int> shown;
  for (const TreeItemState& item : automation_.TreeItems(tree())) {
    RECT row{};
    *reinterpret_cast<HTREEITEM*>(&row) = item.item;
    if (!SendMessageA(tree(), TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row))) continue;  // not shown
    SCOPED_TRACE(item.label);
    const COLORREF ground = GetSysColor(COLOR_WINDOW);
    EXPECT_TRUE(picture_probes::ShowsImage(picture, row, panel_->images(), item.image, ground)) << item.image;
    EXPECT_FALSE(picture_probes::ShowsImage(picture, row, panel_->images(), (item.image + 1) % count, ground));
    shown.insert(item.image);
  }
  EXPECT_GE(shown.size(), 4u) << "rows of several kinds";
}

// Both branches with their kinds, images and order; the owner line first; Web Forms
// collapsed; keys right below a tree's root are folders whatever they hold.
TEST_F(SidePanelTreeTest, BuildShowsTheDatabaseWithBothBranches) {
  RawSetNumber(kDBEnableDisplayValues, 0);
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  ASSERT_NE(panel_->session().connection(), nullptr);
  std::string shown = Shown();
  // Dates change from run to run: only their captions are compared.
  for (const char* caption : {"Last Accessed: ", "Last Modified: "}) {
    size_t at = shown.find(caption);
    ASSERT_NE(at, std::string::npos) << shown;
    shown.erase(at + std::string(caption).size(), shown.find(" [", at) - at - std::string(caption).size());
  }
  EXPECT_EQ(shown,
            "Family [0] 2 open\n"
            "  Database Information [9] 3\n"
            "    Owner: Ann [4] 7\n"
            "    Last Accessed:  [4] 8\n"
            "    Last Modified:  [4] 9\n"
            "    Location: " + db_path_ + " [4] 10\n"
            "  My Personal Data [8] 4 open\n"
            "    My Bank [2] 15\n"
            "      Folder Notes [5] 17\n"
            "      Account [10] 16\n"
            "      Cards [2] 15\n"
            "        Visa [10] 16\n"
            "    Top [2] 15\n"
            "    ~DETAILS~ [2] 15\n"
            "  Web Forms [1] 5\n"
            "    shop.example [6] 11\n"
            "      order.html [2] 12\n"
            "        order [2] 12\n"
            "          email [7] 13\n");
  EXPECT_EQ(panel_->node_count(), static_cast<size_t>(SendMessageA(tree(), TVM_GETCOUNT, 0, 0)));
  const TreeNode* notes = panel_->NodeOf(Item({"Family", "My Personal Data", "My Bank", "Folder Notes"}));
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->key_path, "Userdata/My Bank/~DETAILS~");
  const TreeNode* visa = panel_->NodeOf(Item({"Family", "My Personal Data", "My Bank", "Cards", "Visa"}));
  ASSERT_NE(visa, nullptr);
  EXPECT_EQ(visa->key_path, "Userdata/My Bank/Cards/Visa");
  EXPECT_EQ(visa->label, "Visa");
  EXPECT_EQ(panel_->NodeOf(Item({"Family", "Web Forms"}))->key_path, "Webforms");
}

// DBEnableDisplayValues labels value nodes with their values; a setting that cannot be
// read keeps the flag of the build before.
TEST_F(SidePanelTreeTest, DisplayValuesLabelsValueNodesWithTheirValues) {
  struct Case {
    const char* name;
    std::optional<DWORD> setting;  // nullopt: the value is removed
    bool shown;
  } cases[] = {{"on", 1, true}, {"missing keeps on", std::nullopt, true}, {"off", 0, false},
               {"missing keeps off", std::nullopt, false}, {"any nonzero", 7, true}};
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  ScopedManualClock clock(1'700'000'000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting) {
      RawSetNumber(kDBEnableDisplayValues, *c.setting);
    } else {
      RawDelete(kDBEnableDisplayValues);
    }
    panel_->RequestRebuild();
    clock->AdvanceMilliseconds(SidePanelTree::kRebuildDelay);
    HTREEITEM before = DatabaseItem();
    ASSERT_TRUE(ServeMessagesUntil([&] { return DatabaseItem() != before; }));
    EXPECT_EQ(panel_->display_values(), c.shown);
    const std::vector<std::string> account = {"Family", "My Personal Data", "My Bank",
                                              c.shown ? "Account - 12345" : "Account"};
    EXPECT_NE(Item(account), nullptr) << Shown();
    const std::vector<std::string> email = {"Family", "Web Forms", "shop.example", "order.html", "order",
                                            c.shown ? "email - ann@example.invalid" : "email"};
    EXPECT_NE(Item(email), nullptr) << Shown();
    EXPECT_NE(Item({"Family", "My Personal Data", "My Bank", "Folder Notes"}), nullptr);
    EXPECT_NE(Item({"Family", "My Personal Data", "Top"}), nullptr);
  }
}

// A change from another client rebuilds the tree one second later; a second change
// within that second moves the rebuild on, so there is one; a change while
// suppress_refresh is set rebuilds nothing.
TEST_F(SidePanelTreeTest, ChangesElsewhereRebuildOnceASecondLater) {
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  ScopedManualClock clock(1'700'000'000);
  auto settle = [] { ServeMessagesUntil([] { return true; }); };
  const std::vector<std::string> first = {"Family", "My Personal Data", "First"};
  const std::vector<std::string> second = {"Family", "My Personal Data", "Second"};

  HTREEITEM built = DatabaseItem();
  ChangeElsewhere("Userdata/First/a", "1");
  clock->AdvanceMilliseconds(600);
  settle();
  ChangeElsewhere("Userdata/Second/b", "2");
  clock->AdvanceMilliseconds(999);
  settle();
  EXPECT_EQ(DatabaseItem(), built) << "no rebuild within a second of the last change";
  EXPECT_EQ(Item(first), nullptr);
  clock->AdvanceMilliseconds(1);
  ASSERT_TRUE(ServeMessagesUntil([&] { return DatabaseItem() != built; }));
  EXPECT_NE(Item(first), nullptr);
  EXPECT_NE(Item(second), nullptr);
  HTREEITEM rebuilt = DatabaseItem();
  clock->AdvanceMilliseconds(5000);
  settle();
  EXPECT_EQ(DatabaseItem(), rebuilt) << "the two changes gave one rebuild";

  panel_->set_suppress_refresh(true);
  ChangeElsewhere("Userdata/Third/c", "3");
  clock->AdvanceMilliseconds(5000);
  settle();
  EXPECT_EQ(DatabaseItem(), rebuilt);
  EXPECT_EQ(Item({"Family", "My Personal Data", "Third"}), nullptr);
}

// A rebuild that comes due while a label is being edited waits for the edit to end.
TEST_F(SidePanelTreeTest, ARebuildWaitsForTheLabelEditToEnd) {
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  ScopedManualClock clock(1'700'000'000);
  HTREEITEM bank = Item({"Family", "My Personal Data", "My Bank"});
  ASSERT_NE(SendMessageA(tree(), TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(bank)), 0);
  HTREEITEM built = DatabaseItem();
  ChangeElsewhere("Userdata/Later", "1");
  clock->AdvanceMilliseconds(3000);
  ServeMessagesUntil([] { return true; });
  EXPECT_EQ(DatabaseItem(), built);
  EXPECT_NE(SendMessageA(tree(), TVM_GETEDITCONTROL, 0, 0), 0) << "the edit is still open";
  SendMessageA(tree(), TVM_ENDEDITLABELNOW, TRUE, 0);
  clock->AdvanceMilliseconds(USER_TIMER_MINIMUM);  // the shortest a timer waits
  ASSERT_TRUE(ServeMessagesUntil([&] { return DatabaseItem() != built; }));
  EXPECT_NE(Item({"Family", "My Personal Data", "Later"}), nullptr);
}

// Login and logout broadcasts move the panel between the two states; deleting items
// frees exactly their nodes.
TEST_F(SidePanelTreeTest, LoginAndLogoutSwitchTheTreeAndNodesGoWithTheirItems) {
  ASSERT_NE(MakePanel(), nullptr);
  LogIn(true);
  ASSERT_TRUE(ServeMessagesUntil([&] { return Item({"Family"}) != nullptr; }));
  EXPECT_NE(panel_->session().connection(), nullptr);

  HTREEITEM bank = Item({"Family", "My Personal Data", "My Bank"});
  const size_t before = panel_->node_count();
  SendMessageA(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bank));
  EXPECT_EQ(panel_->node_count(), before - 5);  // the folder, its notes, Account, Cards, Visa
  EXPECT_EQ(panel_->NodeOf(bank), nullptr);
  EXPECT_EQ(panel_->node_count(), static_cast<size_t>(SendMessageA(tree(), TVM_GETCOUNT, 0, 0)));

  LogOut(login_);
  ASSERT_TRUE(ServeMessagesUntil([&] { return Item({"Family"}) == nullptr; }));
  EXPECT_EQ(Shown(), "Currently not logged in to a database. [0] 1\n");
  EXPECT_EQ(panel_->session().connection(), nullptr);
  EXPECT_EQ(panel_->node_count(), 1u);
}

// A build that cannot connect (no remembered password) shows the logged-out line.
TEST_F(SidePanelTreeTest, ABuildThatCannotConnectShowsLoggedOut) {
  LogIn(true);
  ForgetRememberedPassword();
  ASSERT_NE(MakePanel(), nullptr);
  EXPECT_EQ(Shown(), "Currently not logged in to a database. [0] 1\n");
}

// A click on Folder Notes shows its lines 24 pixels below the mouse for four seconds;
// a click on another node hides them.
TEST_F(SidePanelTreeTest, NotesPopupShowsTheLinesBelowTheClick) {
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  ScopedManualClock clock(1'700'000'000);
  SendMessageA(tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item({"Family", "My Personal Data", "My Bank"})));
  HTREEITEM notes = Item({"Family", "My Personal Data", "My Bank", "Folder Notes"});
  ASSERT_TRUE(automation_.ClickTreeItem(tree(), notes));
  HWND popup = panel_->note_tip().window();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup));
  EXPECT_EQ(panel_->note_tip().lines(), (std::vector<std::string>{"line one", "line two"}));
  EXPECT_EQ(RenderWindow(popup), "line one\nline two\n");
  EXPECT_EQ(GetWindowLongPtrA(popup, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
            WS_EX_TOPMOST | WS_EX_TOOLWINDOW);

  LOGFONTA description{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof description, &description, 0));
  HFONT font = CreateFontIndirectA(&description);
  SIZE one = MeasureText(font, "line one");
  SIZE two = MeasureText(font, "line two");
  DeleteObject(font);
  RECT box{};
  GetWindowRect(popup, &box);
  EXPECT_EQ(box.bottom - box.top, one.cy + two.cy + 4);
  EXPECT_EQ(box.right - box.left, std::max(one.cx, two.cx) + 2 + 5);
  DWORD click = GetMessagePos();
  EXPECT_EQ(box.left, GET_X_LPARAM(click));
  EXPECT_EQ(box.top, GET_Y_LPARAM(click) + 24);

  clock->AdvanceMilliseconds(3999);
  ServeMessagesUntil([] { return true; });
  EXPECT_TRUE(IsWindowVisible(popup));
  clock->AdvanceMilliseconds(1);
  EXPECT_TRUE(ServeMessagesUntil([&] { return !IsWindowVisible(popup); }));

  ASSERT_TRUE(automation_.ClickTreeItem(tree(), notes));
  EXPECT_TRUE(IsWindowVisible(popup));
  ASSERT_TRUE(automation_.ClickTreeItem(tree(), Item({"Family", "My Personal Data", "Top"})));
  EXPECT_FALSE(IsWindowVisible(popup));
}

// Ctrl+C copies the value of a selected value node and nothing for other nodes;
// dragging a value node drops its value, dragging anything else starts no drag.
TEST_F(SidePanelTreeTest, ValuesLeaveByTheCopyKeyAndByDragging) {
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  struct Case {
    std::vector<std::string> path;
    std::optional<std::string> value;  // nullopt: neither copied nor dragged
  } cases[] = {
      {{"Family", "My Personal Data", "My Bank", "Account"}, "12345"},
      {{"Family", "Web Forms", "shop.example", "order.html", "order", "email"}, "ann@example.invalid"},
      {{"Family", "My Personal Data", "My Bank"}, std::nullopt},
      {{"Family", "My Personal Data", "My Bank", "Folder Notes"}, std::nullopt},
  };
  HWND target = CreateReflectingParent();
  auto drop = MakeComObject<TextDropTarget>();
  ASSERT_EQ(RegisterDragDrop(target, drop.Get()), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.back());
    HTREEITEM item = Item(c.path);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(CopyTextToClipboard(nullptr, "before"));
    SendMessageA(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ASSERT_TRUE(automation_.PressKey(tree(), 'C', true));
    EXPECT_EQ(ClipboardText(), c.value.value_or("before"));

    drop->dropped = "nothing";
    int drags = 0;
    SetModalHook([&](HWND modal) {
      char name[64] = "";
      GetClassNameA(modal, name, sizeof name);
      if (std::string(name) == kDragWindowClass) {
        ++drags;
        FinishDrag(target);
      }
    });
    ASSERT_TRUE(automation_.StartDrag(tree(), item));
    SetModalHook({});
    EXPECT_EQ(drags, c.value ? 1 : 0);
    EXPECT_EQ(drop->dropped, c.value.value_or("nothing"));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)), item);
  }
  RevokeDragDrop(target);
  DestroyWindow(target);
}

}  // namespace
