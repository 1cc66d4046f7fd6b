// The side panel's commands over a real TKDBSvr: the user right-clicks nodes, picks
// menu entries, answers the dialogs and message boxes through the modal handlers and
// edits labels; another client reads back what reached the database.
#include <gtest/gtest.h>

#include "extension/dbclient/dialog_user_test_support.h"
#include "extension/resources/database_dialogs.h"
#include "extension/resources/side_panel_dialogs.h"
#include "extension/settings/settings_table.h"
#include "extension/sidepanel/side_panel_test_support.h"
#include "extension/sidepanel/value_transfer.h"
#include "platform/base/clock.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/automation/window_thread.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/menus/menu.h"

namespace {

using Path = std::vector<std::string>;

const Path kPersonal = {"Family", "My Personal Data"};
const Path kBank = {"Family", "My Personal Data", "My Bank"};
const Path kAccount = {"Family", "My Personal Data", "My Bank", "Account"};
const Path kCards = {"Family", "My Personal Data", "My Bank", "Cards"};

Path Below(Path path, const std::string& label) {
  path.push_back(label);
  return path;
}

class SidePanelCommandsTest : public SidePanelTreeTest {
 protected:
  void SetUp() override {
    SidePanelTreeTest::SetUp();
    if (HasFatalFailure()) return;
    RawSetNumber(kDBEnableDisplayValues, 0);
    LogIn(true);
    ASSERT_NE(MakePanel(), nullptr);
    ASSERT_NE(DatabaseItem(), nullptr);
  }

  // Lets the panel's thread handle what is due (timers on the manual clock included).
  static void Settle() { ServeMessagesUntil([] { return true; }); }

  // Opens every folder above `path`, so that its item can be clicked; its item.
  HTREEITEM Reveal(const Path& path) {
    for (size_t depth = 1; depth < path.size(); ++depth)
      SendMessageA(tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item(Path(path.begin(), path.begin() + depth))));
    return Item(path);
  }
  // The user right-clicks `path` and picks `entry` of the menu.
  void Choose(const Path& path, const std::string& entry) {
    HTREEITEM item = Reveal(path);
    ASSERT_NE(item, nullptr) << Shown();
    handlers_.PickMenu({entry});
    ASSERT_TRUE(automation_.RightClickTreeItem(tree(), item));
  }
  // Shows value nodes with their values from a rebuild on.
  void DisplayValues(ScopedManualClock& clock) {
    RawSetNumber(kDBEnableDisplayValues, 1);
    panel_->RequestRebuild();
    clock->AdvanceMilliseconds(SidePanelTree::kRebuildDelay);
    HTREEITEM before = DatabaseItem();
    ASSERT_TRUE(ServeMessagesUntil([&] { return DatabaseItem() != before; }));
  }
  // The user answers the next "Create a New Item" dialog: notes what its fields show
  // and whether the name is read-only, types `name` (when editable) and `value` over
  // the fields, and presses OK (or Cancel when `accept` is false).
  void AnswerItemDialog(const std::string& name, const std::string& value, bool accept = true) {
    handlers_.WhenTitled("Create a New Item", [this, name, value, accept](const Automation& a, HWND dialog) {
      HWND name_edit = a.FindControl(dialog, kItemNameId);
      HWND value_edit = a.FindControl(dialog, kItemValueId);
      const bool read_only = (GetWindowLongPtrA(name_edit, GWL_STYLE) & ES_READONLY) != 0;
      transcript_.Add("item dialog: " + a.Text(name_edit) + (read_only ? " (read-only)" : "") + " | " +
                      a.Text(value_edit));
      if (!read_only) a.SetText(name_edit, name);
      a.SetText(value_edit, value);
      a.Click(a.FindControl(dialog, accept ? IDOK : IDCANCEL));
    });
  }
  // The user answers the next "Folder Notes" dialog with `notes` typed over the text.
  void AnswerNotesDialog(const std::string& notes) {
    handlers_.WhenTitled("Folder Notes", [this, notes](const Automation& a, HWND dialog) {
      HWND text = a.FindControl(dialog, kNotesTextId);
      transcript_.Add("notes dialog: " + a.Text(text));
      a.SetText(text, notes);
      a.Click(a.FindControl(dialog, IDOK));
    });
  }
  // The user answers the next message box captioned `caption` with `button`.
  void AnswerBox(const std::string& caption, int button) {
    handlers_.WhenTitled(caption, [this, button](const Automation& a, HWND box) {
      transcript_.Add(a.Text(a.FindControl(box, kMessageBoxTextId)));
      a.AnswerDialog(box, button);
    });
  }
  std::string Label(HTREEITEM item) const {
    const TreeNode* node = panel_->NodeOf(item);
    return node != nullptr ? node->label : "no node";
  }
  HTREEITEM Selected() const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  // The labels of the items right below `path`, in the tree's order.
  std::vector<std::string> Children(const Path& path) const {
    std::vector<std::string> labels;
    auto child = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(Item(path))));
    for (; child != nullptr; child = reinterpret_cast<HTREEITEM>(SendMessageA(
                                 tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
      labels.push_back(ItemText(child));
    return labels;
  }
  // The text that the tree shows for `item`.
  std::string ItemText(HTREEITEM item) const {
    char text[260] = "";
    TVITEMA state{};
    state.mask = TVIF_TEXT;
    state.hItem = item;
    state.pszText = text;
    state.cchTextMax = sizeof text;
    SendMessageA(tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&state));
    return text;
  }
  // Whether the tree was rebuilt since `built` was its database item, once the rebuild
  // delay has passed several times over.
  bool RebuiltSince(HTREEITEM built, ScopedManualClock& clock) {
    clock->AdvanceMilliseconds(5 * SidePanelTree::kRebuildDelay);
    Settle();
    return DatabaseItem() != built;
  }

  Transcript transcript_;
  TestModalHandlers handlers_;
};

// Each kind of node opens its own menu, or none; a right click on empty space opens
// nothing; kinds without a menu are only selected.
TEST_F(SidePanelCommandsTest, ARightClickOpensTheMenuOfTheNodesKind) {
  const Path web_entry = {"Family", "Web Forms", "shop.example"};
  const Path web_value = {"Family", "Web Forms", "shop.example", "order.html", "order", "email"};
  const struct {
    Path path;
    const char* entries;  // null: no menu, the node is selected
  } cases[] = {
      {{"Family"},
       "Rename Database|Change Database Password|-|Close Database|Open Different Database|Create New Database"},
      {kPersonal, "New Folder|New Item"},
      {kBank, "Edit Folder Notes|Delete Folder|-|New Folder|New Item"},
      {kAccount, "Copy Item's Name to Clipboard|Copy Item's Value to Clipboard|-|Edit Item|Delete Item"},
      {Below(kBank, "Folder Notes"), "Edit Notes|Delete Notes"},
      {web_entry, "Navigate To Site|-|Delete"},
      {Below(web_entry, "order.html"), "Navigate To Site|-|Delete"},
      {web_value, "Delete|Copy Value"},
      {{"Family", "Database Information"}, nullptr},
      {{"Family", "Web Forms"}, nullptr},
      {{"Family", "Database Information", "Owner: Ann"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.back());
    HTREEITEM item = Reveal(c.path);
    ASSERT_NE(item, nullptr) << Shown();
    SendMessageA(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Item({"Family"})));
    std::string seen;
    int menus = 0;
    if (c.entries != nullptr) {
      handlers_.WhenClass(kMenuWindowClass, [&](const Automation& a, HWND menu) {
        ++menus;
        seen = RenderWindow(menu);
        a.DismissMenu(menu);
      });
    }
    ASSERT_TRUE(automation_.RightClickTreeItem(tree(), item));
    if (c.entries == nullptr) {
      EXPECT_EQ(Selected(), item);
      continue;
    }
    EXPECT_EQ(menus, 1);
    std::string entries = c.entries;
    for (size_t bar = 0, start = 0; bar != std::string::npos; start = bar + 1) {
      bar = entries.find('|', start);
      const std::string entry = entries.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (entry != "-") {
        EXPECT_NE(seen.find(entry), std::string::npos) << entry << " in\n" << seen;
      }
    }
  }
  // Empty space below the last item: no node, no menu (a menu would be unanswered).
  RECT client{};
  GetClientRect(tree(), &client);
  POINT below{5, client.bottom - 2};
  ClientToScreen(tree(), &below);
  SetCursorPos(below.x, below.y);
  SendMessageA(tree(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, client.bottom - 2));
  SendMessageA(tree(), WM_RBUTTONUP, 0, MAKELPARAM(5, client.bottom - 2));
}

// New Folder: a "New Folder" item being named; the name typed (with its slash made a
// hyphen) becomes a folder key right below the clicked folder and a folder node, with no
// rebuild. An empty name and a cancelled edit leave tree and database as they were.
TEST_F(SidePanelCommandsTest, NewFolderIsNamedByEditingItsLabel) {
  ScopedManualClock clock(1'700'000'000);
  const HTREEITEM built = DatabaseItem();
  const size_t nodes = panel_->node_count();
  const struct {
    const char* typed;
    bool accept;
  } refused[] = {{"", true}, {"Abandoned", false}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    Choose(kBank, "New Folder");
    HWND edit = reinterpret_cast<HWND>(SendMessageA(tree(), TVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr) << "the new folder's label is being edited";
    EXPECT_EQ(automation_.Text(edit), "New Folder");
    EXPECT_EQ(Label(Selected()), "no node") << "the temporary item is selected and has no node";
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
    ASSERT_TRUE(automation_.PressKey(edit, c.accept ? VK_RETURN : VK_ESCAPE));
    EXPECT_EQ(Item(Below(kBank, "New Folder")), nullptr);
    EXPECT_EQ(Item(Below(kBank, c.typed)), nullptr);
    EXPECT_EQ(panel_->node_count(), nodes);
    EXPECT_EQ(StoredValue("Userdata/My Bank/Abandoned"), std::nullopt);
  }

  Choose(kBank, "New Folder");
  HWND edit = reinterpret_cast<HWND>(SendMessageA(tree(), TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Bills 2024/25"));
  ASSERT_TRUE(automation_.PressKey(edit, VK_RETURN));
  HTREEITEM folder = Item(Below(kBank, "Bills 2024-25"));
  ASSERT_NE(folder, nullptr) << Shown();
  const TreeNode* node = panel_->NodeOf(folder);
  EXPECT_EQ(node->kind, NodeKind::kPersonalFolder);
  EXPECT_EQ(node->key_path, "Userdata/My Bank/Bills 2024-25");
  EXPECT_EQ(Item(Below(kBank, "New Folder")), nullptr);
  EXPECT_EQ(panel_->node_count(), nodes + 1);
  EXPECT_EQ(StoredValue("Userdata/My Bank/Bills 2024-25"), "");
  EXPECT_FALSE(RebuiltSince(built, clock)) << "the panel's own write rebuilds nothing";

  // The branch itself takes new folders too, and its label cannot be edited otherwise.
  EXPECT_EQ(SendMessageA(tree(), TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Item(kPersonal))), 0);
  Choose(kPersonal, "New Folder");
  edit = reinterpret_cast<HWND>(SendMessageA(tree(), TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Travel"));
  ASSERT_TRUE(automation_.PressKey(edit, VK_RETURN));
  EXPECT_NE(Item(Below(kPersonal, "Travel")), nullptr) << Shown();
  EXPECT_EQ(StoredValue("Userdata/Travel"), "");
}

// New Item: the name's slash becomes a hyphen, so the key is right below the clicked
// folder; the node is shown sorted, selected, with its value when values are shown; a
// cancelled dialog writes nothing.
TEST_F(SidePanelCommandsTest, NewItemMakesAKeyRightBelowTheFolder) {
  ScopedManualClock clock(1'700'000'000);
  DisplayValues(clock);
  const HTREEITEM built = DatabaseItem();

  AnswerItemDialog("Ignored", "nothing", false);
  Choose(kBank, "New Item");
  AnswerItemDialog("PIN 01/27\\b", "4321");
  Choose(kBank, "New Item");
  EXPECT_EQ(transcript_.Lines(), (std::vector<std::string>{"item dialog:  | ", "item dialog:  | "}));
  EXPECT_EQ(StoredValue("Userdata/My Bank/Ignored"), std::nullopt);
  EXPECT_EQ(StoredValue("Userdata/My Bank/PIN 01-27-b"), "4321");
  EXPECT_EQ(StoredValue("Userdata/My Bank/PIN 01"), std::nullopt);
  HTREEITEM added = Item(Below(kBank, "PIN 01-27-b - 4321"));
  ASSERT_NE(added, nullptr) << Shown();
  EXPECT_EQ(Selected(), added);
  EXPECT_EQ(panel_->NodeOf(added)->kind, NodeKind::kPersonalItem);
  EXPECT_EQ(panel_->NodeOf(added)->key_path, "Userdata/My Bank/PIN 01-27-b");
  EXPECT_EQ(Children(kBank), (std::vector<std::string>{"Folder Notes", "Account - 12345", "Cards", "PIN 01-27-b - 4321"}));
  EXPECT_FALSE(RebuiltSince(built, clock));
}

// Edit Item: the dialog shows the label read-only and the stored value; the new value
// is stored and the node gets the label a rebuild would give it, in the same place.
TEST_F(SidePanelCommandsTest, EditItemStoresTheNewValueAndRelabels) {
  ScopedManualClock clock(1'700'000'000);
  DisplayValues(clock);
  const HTREEITEM built = DatabaseItem();
  const Path account = Below(kBank, "Account - 12345");

  AnswerItemDialog("", "unused", false);
  Choose(account, "Edit Item");
  EXPECT_EQ(StoredValue("Userdata/My Bank/Account"), "12345");
  AnswerItemDialog("", "98765");
  Choose(account, "Edit Item");
  EXPECT_EQ(transcript_.Lines(), (std::vector<std::string>{"item dialog: Account - 12345 (read-only) | 12345",
                                                           "item dialog: Account - 12345 (read-only) | 12345"}));
  EXPECT_EQ(StoredValue("Userdata/My Bank/Account"), "98765");
  EXPECT_EQ(Children(kBank), (std::vector<std::string>{"Folder Notes", "Account - 98765", "Cards"}));
  HTREEITEM edited = Item(Below(kBank, "Account - 98765"));
  EXPECT_EQ(Selected(), edited);
  EXPECT_EQ(panel_->NodeOf(edited)->key_path, "Userdata/My Bank/Account");
  EXPECT_EQ(panel_->node_count(), static_cast<size_t>(SendMessageA(tree(), TVM_GETCOUNT, 0, 0)));
  EXPECT_FALSE(RebuiltSince(built, clock));
}

// Delete asks first: No keeps the key, Yes deletes it with its subtree and removes the
// item; a key that went meanwhile gives the error message with the status.
TEST_F(SidePanelCommandsTest, DeleteAsksAndReportsAFailure) {
  ScopedManualClock clock(1'700'000'000);
  AnswerBox("Confirmation", IDNO);
  Choose(kAccount, "Delete Item");
  EXPECT_EQ(StoredValue("Userdata/My Bank/Account"), "12345");
  EXPECT_NE(Item(kAccount), nullptr);

  AnswerBox("Confirmation", IDYES);
  Choose(kAccount, "Delete Item");
  EXPECT_EQ(StoredValue("Userdata/My Bank/Account"), std::nullopt);
  EXPECT_EQ(Item(kAccount), nullptr);
  // An item's delete is followed by the rebuild of its change notification.
  EXPECT_TRUE(RebuiltSince(DatabaseItem(), clock));

  const HTREEITEM built = DatabaseItem();
  AnswerBox("Confirmation", IDYES);
  Choose(kCards, "Delete Folder");
  EXPECT_EQ(StoredValue("Userdata/My Bank/Cards/Visa"), std::nullopt);
  EXPECT_EQ(Item(kCards), nullptr);
  EXPECT_FALSE(RebuiltSince(built, clock)) << "deleting a folder is the panel's own write";

  // The folder went from another client; the panel has not rebuilt yet (the clock stands).
  ASSERT_EQ(Elsewhere([](IDBConnection* db) {
              return db->DeleteKey(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8("Userdata/Top").Get());
            }),
            S_OK);
  AnswerBox("Confirmation", IDYES);
  AnswerBox("Tavisko Error", IDOK);
  Choose({"Family", "My Personal Data", "Top"}, "Delete Folder");
  ASSERT_EQ(transcript_.Lines().size(), 5u);
  EXPECT_EQ(transcript_.Lines()[0], "Are you sure you would like to delete this item?");
  EXPECT_EQ(transcript_.Lines()[4].rfind("An error has occured while deleting the key. Error code 0x8", 0), 0u)
      << transcript_.Lines()[4];
  EXPECT_NE(Item({"Family", "My Personal Data", "Top"}), nullptr);
}

// Folder notes: Edit Folder Notes stores the typed notes with blank lines collapsed and
// adds one "Folder Notes" node first under the folder, however often it is used; Edit
// Notes shows the stored lines; Delete Notes removes key and node without asking.
TEST_F(SidePanelCommandsTest, FolderNotesAreWrittenOnceAndDeleted) {
  ScopedManualClock clock(1'700'000'000);
  const HTREEITEM built = DatabaseItem();
  for (const char* notes : {"first\r\n\r\nsecond", "changed"}) {
    AnswerNotesDialog(notes);
    Choose(kCards, "Edit Folder Notes");
  }
  EXPECT_EQ(transcript_.Lines(), (std::vector<std::string>{"notes dialog: ", "notes dialog: first\r\nsecond"}));
  EXPECT_EQ(StoredValue("Userdata/My Bank/Cards/~DETAILS~"), "changed");
  EXPECT_EQ(Children(kCards), (std::vector<std::string>{"Folder Notes", "Visa"}));
  HTREEITEM notes = Item(Below(kCards, "Folder Notes"));
  EXPECT_EQ(Selected(), notes);
  EXPECT_EQ(panel_->NodeOf(notes)->kind, NodeKind::kFolderNotes);
  EXPECT_EQ(panel_->NodeOf(notes)->key_path, "Userdata/My Bank/Cards/~DETAILS~");

  transcript_.Clear();
  AnswerNotesDialog("one\r\ntwo");
  Choose(Below(kBank, "Folder Notes"), "Edit Notes");
  EXPECT_EQ(transcript_.Lines(), (std::vector<std::string>{"notes dialog: line one\r\nline two"}));
  EXPECT_EQ(StoredValue("Userdata/My Bank/~DETAILS~"), "one\ntwo");
  EXPECT_EQ(Children(kBank), (std::vector<std::string>{"Folder Notes", "Account", "Cards"}));

  Choose(Below(kBank, "Folder Notes"), "Delete Notes");
  EXPECT_EQ(StoredValue("Userdata/My Bank/~DETAILS~"), std::nullopt);
  EXPECT_EQ(Children(kBank), (std::vector<std::string>{"Account", "Cards"}));
  EXPECT_FALSE(RebuiltSince(built, clock));
}

// Copy Name puts the label as shown on the clipboard, Copy Value the stored value.
TEST_F(SidePanelCommandsTest, CopyNameAndValueFillTheClipboard) {
  const Path email = {"Family", "Web Forms", "shop.example", "order.html", "order", "email"};
  const struct {
    Path path;
    const char* entry;
    const char* copied;
  } cases[] = {
      {kAccount, "Copy Item's Name to Clipboard", "Account"},
      {kAccount, "Copy Item's Value to Clipboard", "12345"},
      {Below(kCards, "Visa"), "Copy Item's Value to Clipboard", "4111"},
      {email, "Copy Value", "ann@example.invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(CopyTextToClipboard(nullptr, "before"));
    Choose(c.path, c.entry);
    EXPECT_EQ(automation_.ClipboardText(), c.copied);
  }
}

// Renaming the database and editing the owner line write through the session and keep
// the new labels; the owner is the name without the line's caption; other labels
// revert and an empty one is refused.
TEST_F(SidePanelCommandsTest, LabelEditsRenameTheDatabaseAndChangeTheOwner) {
  ScopedManualClock clock(1'700'000'000);
  const HTREEITEM built = DatabaseItem();
  auto read = [&](HRESULT (IDBConnection::*getter)(BSTR*)) {
    BStr text;
    EXPECT_EQ(Elsewhere([&](IDBConnection* db) { return (db->*getter)(text.Receive()); }), S_OK);
    return Utf16ToUtf8(text.View());
  };
  Choose({"Family"}, "Rename Database");
  HWND edit = reinterpret_cast<HWND>(SendMessageA(tree(), TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr) << "Rename Database edits the database's label";
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Household"));
  ASSERT_TRUE(automation_.PressKey(edit, VK_RETURN));
  EXPECT_EQ(read(&IDBConnection::GetDBName), "Household");
  EXPECT_EQ(Label(DatabaseItem()), "Household");
  EXPECT_EQ(ItemText(DatabaseItem()), "Household");
  EXPECT_TRUE(automation_.EditTreeLabel(tree(), DatabaseItem(), ""));
  EXPECT_EQ(read(&IDBConnection::GetDBName), "Household");
  EXPECT_EQ(ItemText(DatabaseItem()), "Household");

  const Path information = {"Household", "Database Information"};
  const struct {
    const char* typed;
    const char* owner;  // stored afterwards
    const char* line;   // shown afterwards
  } owners[] = {
      {"Owner: Bob", "Bob", "Owner: Bob"},
      {"Carol", "Carol", "Owner: Carol"},
      {"Owner: ", "Carol", "Owner: Carol"},
      {"", "Carol", "Owner: Carol"},
  };
  for (const auto& c : owners) {
    SCOPED_TRACE(c.typed);
    HTREEITEM line = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(Item(information))));
    ASSERT_TRUE(automation_.EditTreeLabel(tree(), line, c.typed));
    EXPECT_EQ(read(&IDBConnection::GetOwner), c.owner);
    EXPECT_EQ(Children(information).front(), c.line);
    EXPECT_EQ(Label(line), c.line);
  }

  const Path bank = {"Household", "My Personal Data", "My Bank"};
  ASSERT_TRUE(automation_.EditTreeLabel(tree(), Item(bank), "Renamed"));
  EXPECT_NE(Item(bank), nullptr) << "a folder's label reverts";
  EXPECT_EQ(StoredValue("Userdata/Renamed"), std::nullopt);
  EXPECT_FALSE(RebuiltSince(built, clock));
}

// A double click on the logged-out line logs in (here with the remembered login, so no
// dialog) and the tree is built; Close Database logs out again.
TEST_F(SidePanelCommandsTest, DoubleClickLogsInAndCloseDatabaseLogsOut) {
  Choose({"Family"}, "Close Database");
  ASSERT_TRUE(ServeMessagesUntil([&] { return Item({"Family"}) == nullptr; }));
  EXPECT_FALSE(login_.IsLoggedIn());
  SaveRememberedLogin(db_path_, kPassword);
  ASSERT_TRUE(automation_.DoubleClickTreeItem(tree(), Item({kLoggedOutLine})));
  EXPECT_TRUE(login_.IsLoggedIn());
  EXPECT_TRUE(ServeMessagesUntil([&] { return Item({"Family"}) != nullptr; })) << Shown();
}

// The login entries of the database node and the logged-out line: each logs out first
// where it says so, then opens its dialog (cancelled here) or logs in with the
// remembered login; Create New Database logs out, then opens the wizard.
TEST_F(SidePanelCommandsTest, LoginEntriesLogOutAndInAgain) {
  const struct {
    bool from_database;  // else from the logged-out line
    const char* entry;
    const char* dialog;  // cancelled when it opens; null: none opens
    int cancel;          // the id of its Cancel button
    bool logged_in;      // afterwards
  } cases[] = {
      {true, "Change Database Password", "Change Password", kChangeCancelId, true},
      {true, "Open Different Database", "Database Login", IDCANCEL, false},
      {true, "Create New Database", "Create Database Wizard", IDCANCEL, false},
      {false, "Open Default Database", nullptr, 0, true},
      {false, "Open Database", "Database Login", IDCANCEL, false},
      {false, "Create New Database", "Create Database Wizard", IDCANCEL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    SaveRememberedLogin(db_path_, kPassword);
    if (c.from_database) {
      LogIn(true);
      ASSERT_TRUE(ServeMessagesUntil([&] { return Item({"Family"}) != nullptr; }));
    } else {
      LogOut(login_);
      SaveRememberedLogin(db_path_, kPassword);
      ASSERT_TRUE(ServeMessagesUntil([&] { return Item({kLoggedOutLine}) != nullptr; }));
    }
    if (c.dialog != nullptr) {
      handlers_.WhenTitled(c.dialog, [this, cancel = c.cancel](const Automation& a, HWND dialog) {
        transcript_.Add(a.Text(dialog));
        a.Click(a.FindControl(dialog, cancel));
      });
    }
    transcript_.Clear();
    Choose({c.from_database ? "Family" : kLoggedOutLine}, c.entry);
    EXPECT_EQ(transcript_.Lines(), c.dialog ? std::vector<std::string>{c.dialog} : std::vector<std::string>{});
    EXPECT_EQ(login_.IsLoggedIn(), c.logged_in);
    const Path shown = {c.logged_in ? "Family" : kLoggedOutLine};
    EXPECT_TRUE(ServeMessagesUntil([&] { return Item(shown) != nullptr; })) << Shown();
  }
}

// A change from another client while a dialog of the panel is open rebuilds nothing
// until the dialog has ended: the command's node stays and gets its new value.
TEST_F(SidePanelCommandsTest, ARebuildWaitsForTheDialogToEnd) {
  ScopedManualClock clock(1'700'000'000);
  const HTREEITEM built = DatabaseItem();
  HTREEITEM seen_during = nullptr;
  handlers_.WhenTitled("Create a New Item", [&](const Automation& a, HWND dialog) {
    HRESULT changed = Elsewhere([](IDBConnection* db) {
      return db->CreateKey(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8("Userdata/Later").Get(),
                           BStr::FromUtf8("1").Get());
    });
    EXPECT_EQ(changed, S_OK);
    clock->AdvanceMilliseconds(5 * SidePanelTree::kRebuildDelay);
    // Two passes of the panel thread's loop, so that a due timer has been handled.
    for (int pass = 0; pass < 2; ++pass) RunOnWindowThread(tree(), [] {}, a.timeout());
    seen_during = DatabaseItem();
    a.SetText(a.FindControl(dialog, kItemValueId), "777");
    a.Click(a.FindControl(dialog, IDOK));
  });
  Choose(kAccount, "Edit Item");
  EXPECT_EQ(seen_during, built) << "no rebuild while the dialog was open";
  EXPECT_EQ(StoredValue("Userdata/My Bank/Account"), "777");
  clock->AdvanceMilliseconds(USER_TIMER_MINIMUM);
  EXPECT_TRUE(ServeMessagesUntil([&] { return DatabaseItem() != built; }));
  EXPECT_NE(Item({"Family", "My Personal Data", "Later"}), nullptr);
}

}  // namespace
