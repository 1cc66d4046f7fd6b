// Conformance tests of the tree view: what the parent is told, in which order and
// with which items, compared with what a recording parent window saw.
#include "platform/win/treeview/tree_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

// One WM_NOTIFY the parent received.
struct Note {
  UINT code = 0;
  UINT action = 0;
  // Both handles stay null for clicks and keys; label edits fill in new_item alone.
  HTREEITEM old_item = nullptr;
  HTREEITEM new_item = nullptr;
  LPARAM param = 0;        // itemOld.lParam of TVN_DELETEITEMA
  // Tells a cancelled edit, which passes a null pszText, from one that ends with an empty label.
  bool has_text = false;   // label edits: pszText given
  std::string text;
  POINT pt{};
  WORD key = 0;
};

// What the parent window (of the recording class) makes of the notifications of its
// tree: it records them and answers them from a table (0 unless told otherwise), or
// through a hook.
class RecordingParent {
 public:
  // An empty result means the message was not answered here, as opposed to an answer of 0.
  std::optional<LRESULT> OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY) return OnNotify(reinterpret_cast<NMHDR*>(lp));
    if (msg == WM_CONTEXTMENU) {
      context_menus.push_back(reinterpret_cast<HWND>(wp));
      return 0;
    }
    return std::nullopt;
  }

  // The code decides which structure the header is cast to. Clicks carry a bare NMHDR and so must
  // not reach the default branch, which reads NMTREEVIEWA fields; a new code with another
  // structure needs its own case.
  LRESULT OnNotify(NMHDR* header) {
    Note note;
    note.code = header->code;
    switch (header->code) {
      case TVN_BEGINLABELEDITA:
      case TVN_ENDLABELEDITA: {
        auto* nm = reinterpret_cast<NMTVDISPINFOA*>(header);
        note.new_item = nm->item.hItem;
        note.has_text = nm->item.pszText != nullptr;
        // Copied into a string, so the note does not depend on the sender's buffer after the
        // notification returns.
        if (note.has_text) note.text = nm->item.pszText;
        break;
      }
      case TVN_KEYDOWN:
        note.key = reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey;
        break;
      case NM_CLICK:
      case NM_DBLCLK:
      case NM_RCLICK:
        break;
      default: {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(header);
        note.action = nm->action;
        note.old_item = nm->itemOld.hItem;
        note.new_item = nm->itemNew.hItem;
        note.param = nm->itemOld.lParam;
        note.pt = nm->ptDrag;
        break;
      }
    }
    // Recorded before the hook runs: whatever the hook provokes in the tree is then noted after
    // its cause, and Codes() gives the order of sending.
    notes.push_back(note);
    // A hook replaces the table altogether; one that wants an entry of `answers` has to read it
    // itself.
    if (hook) return hook(header);
    auto it = answers.find(header->code);
    return it == answers.end() ? 0 : it->second;
  }

  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Note& n : notes) codes.push_back(n.code);
    return codes;
  }

  std::vector<Note> notes;
  // Clearing `notes` leaves these answers in force, so a test that goes on after a refusal clears
  // them separately.
  std::map<UINT, LRESULT> answers;
  // Can still be called from TearDown for TVN_DELETEITEMA, when the locals a test's lambda
  // captured by reference are gone. A hook therefore checks the code before it touches any of
  // them.
  std::function<LRESULT(NMHDR*)> hook;
  std::vector<HWND> context_menus;
};

// DefWindowProcA stores the window text, which is what the label tests set and read through
// SetWindowTextA and GetWindowTextA.
LRESULT StandInEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

constexpr int kTreeId = 100;
constexpr int kWidth = 200;
// The tree is made exactly this many rows high, so no partly visible row blurs the visible count
// or the scroll positions.
constexpr int kRows = 5;

class TreeViewTest : public ::testing::Test {
 protected:
  // Window classes belong to the process, so they are registered once for the suite and not for
  // each test.
  static void SetUpTestSuite() {
    ASSERT_TRUE(RegisterTreeViewClass());
    // The label editor is the "Edit" class of the dialogs library; this test does not
    // link it, so a plain window that keeps its text stands in when it is absent.
    WNDCLASSEXA edit{};
    edit.cbSize = sizeof(edit);
    if (!GetClassInfoExA(nullptr, "Edit", &edit)) {
      edit.lpfnWndProc = &StandInEditProc;
      edit.lpszClassName = "Edit";
      RegisterClassExA(&edit);
    }
  }

  // Installed before SetUp creates the parent, so that no notification of a tree goes unrecorded.
  TreeViewTest() {
    recorder_.SetHandler([this](HWND, UINT msg, WPARAM wp, LPARAM lp) { return rec_.OnMessage(msg, wp, lp); });
  }

  // TVS_LINESATROOT gives top-level items a button column, which OnLabel and OnButton count on;
  // TVS_EDITLABELS lets a click on the selected label start an edit.
  void SetUp() override { CreateTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS); }

  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
  }

  // May be called again inside a test to get a tree of another style: the old parent goes first
  // and takes its tree with it. Handles from the old tree are useless afterwards.
  void CreateTree(DWORD style) {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    parent_ = recorder_.Create("parent", WS_OVERLAPPEDWINDOW, nullptr, 0, 0, {0, 0, 400, 400});
    tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, kWidth,
                            kRows * kTreeItemHeight, parent_,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kTreeId)), nullptr,
                            nullptr);
    ASSERT_NE(tree_, nullptr);
    // Drops what creation, or the destruction of an earlier tree, has reported, so each test
    // starts from an empty record.
    rec_.notes.clear();
  }

  LRESULT Send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(tree_, msg, wp, lp); }

  // Gives the item the same normal and selected image; a test that needs them to differ sets the
  // selected one afterwards with TVM_SETITEMA.
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const char* text, int image = 0,
                   LPARAM param = 0) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The structure wants a writable pointer, but the control copies the label into its own string
    // and does not write through it.
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  // The item may be left out for codes that need no starting point, such as TVGN_ROOT, TVGN_CARET
  // and TVGN_FIRSTVISIBLE.
  HTREEITEM Next(UINT code, HTREEITEM item = nullptr) {
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }

  // A failed TVM_GETITEMA becomes "<stale>", so tests can check that a handle is dead by comparing
  // text. Labels longer than 63 characters would be cut.
  std::string Text(HTREEITEM item) {
    char buffer[64] = "<none>";
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = sizeof(buffer);
    if (!Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return "<stale>";
    return buffer;
  }

  UINT State(HTREEITEM item) {
    TVITEMA tv{};
    tv.mask = TVIF_STATE;
    tv.hItem = item;
    // The control returns just the state bits named here, so all the low ones are asked for. For a
    // stale handle the request fails and the result stays 0.
    tv.stateMask = 0xFFFF;
    Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.state;
  }

  // Labels of the children of `parent` (TVI_ROOT: the top level), in order.
  std::vector<std::string> Labels(HTREEITEM parent) {
    std::vector<std::string> labels;
    // TVGN_CHILD accepts TVI_ROOT and then yields the first top-level item, so one loop serves
    // every level.
    for (HTREEITEM it = Next(TVGN_CHILD, parent); it; it = Next(TVGN_NEXT, it)) {
      labels.push_back(Text(it));
    }
    return labels;
  }

  std::string Render() {
    std::string out;
    // The lParam is a pointer to the string itself, which works because sender and window share
    // one process.
    Send(WM_TK_RENDERTEXT, 0, reinterpret_cast<LPARAM>(&out));
    return out;
  }

  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  // The middle of the label of the item on visible row `row` at `level` (with lines
  // at the root and no image list).
  static LPARAM OnLabel(int row, int level) {
    // One column more than the level, since with lines at the root even level 0 has a button
    // column before its label. Row 1 at level 0 gives x = indent + 4 and y = item height + 8.
    return At((level + 1) * kTreeDefaultIndent + 4, row * kTreeItemHeight + 8);
  }
  static LPARAM OnButton(int row, int level) {
    // The button sits in the column of the item's own level, one column left of its label.
    return At(level * kTreeDefaultIndent + 5, row * kTreeItemHeight + 8);
  }
  // Sent directly, two of these in a row do not turn into a double click; tests that want one send
  // WM_LBUTTONDBLCLK themselves.
  void Click(LPARAM at) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Send(WM_LBUTTONUP, 0, at);
  }

  HWND parent_ = nullptr;
  HWND tree_ = nullptr;
  RecordingParent rec_;
  // Declared after `rec_` and therefore destroyed before it, as the handler installed in the
  // constructor uses `rec_`.
  win_test::MessageRecorder recorder_{std::set<UINT>{WM_NOTIFY, WM_CONTEXTMENU}};
};

// ---- Insertion ----

struct SortCase {
  const char* name;
  std::vector<const char*> existing;
  const char* added;
  std::vector<std::string> expected;
  // The position is checked by handle as well, because among equal labels the list of texts cannot
  // show which item is the new one.
  int added_at;
};

// A sorted insert goes before the first label that compares later, ignoring case. Adding "b" to
// "b", "B", "c" passes both equals and stops at "c", position 2; adding "b" to "d", "a" stops at
// "d" at once, position 0.
TEST_F(TreeViewTest, SortedInsertionIgnoresCaseAndKeepsEqualLabelsInArrivalOrder) {
  const SortCase cases[] = {
      {"between, other case", {"apple", "Cherry"}, "banana", {"apple", "banana", "Cherry"}, 1},
      {"upper before lower", {"b", "c"}, "A", {"A", "b", "c"}, 0},
      {"equal label goes after its equals", {"b", "B", "c"}, "b", {"b", "B", "b", "c"}, 2},
      {"prefix first", {"ab"}, "a", {"a", "ab"}, 0},
      {"last", {"a", "b"}, "Z", {"a", "b", "Z"}, 2},
      {"empty label first", {"a"}, "", {"", "a"}, 0},
      // Sorting looks only for the first later label; an unsorted list stays as it is.
      {"unsorted siblings", {"d", "a"}, "b", {"b", "d", "a"}, 0},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // TVI_LAST keeps the order of the table, which the case with unsorted siblings needs.
    for (const char* label : c.existing) Insert(TVI_ROOT, TVI_LAST, label);
    HTREEITEM added = Insert(TVI_ROOT, TVI_SORT, c.added);
    EXPECT_EQ(Labels(TVI_ROOT), c.expected);
    HTREEITEM at = Next(TVGN_ROOT);
    for (int i = 0; i < c.added_at; ++i) at = Next(TVGN_NEXT, at);
    EXPECT_EQ(at, added);
  }
}

// The place may be a special value or a sibling's handle. A live item from elsewhere falls back to
// the end, whereas a stale handle makes the insert fail.
TEST_F(TreeViewTest, InsertionPlacesFirstLastOrAfterAnItem) {
  HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, "folder");
  HTREEITEM other = Insert(TVI_ROOT, TVI_LAST, "other");
  HTREEITEM one = Insert(folder, TVI_LAST, "one");
  Insert(folder, TVI_LAST, "two");
  Insert(folder, TVI_FIRST, "first");
  Insert(folder, one, "after one");
  // An item that is not a sibling places the new one last.
  Insert(folder, other, "not a sibling");
  EXPECT_EQ(Labels(folder),
            (std::vector<std::string>{"first", "one", "after one", "two", "not a sibling"}));
  EXPECT_EQ(Send(TVM_GETCOUNT, 0, 0), 7);

  // Stale handles as parent or as the place fail without inserting.
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(other));
  EXPECT_EQ(Insert(other, TVI_LAST, "x"), nullptr);
  EXPECT_EQ(Insert(folder, other, "x"), nullptr);
  EXPECT_EQ(Send(TVM_INSERTITEMA, 0, 0), 0);
  // One less than before: deleting "other" removed a leaf, and none of the three failed inserts
  // left anything behind.
  EXPECT_EQ(Send(TVM_GETCOUNT, 0, 0), 6);
}

TEST_F(TreeViewTest, GetAndSetItemFollowTheMask) {
  HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, "a label", 3, 77);
  TVITEMA set{};
  // TVIF_IMAGE is left out on purpose, so the image must still be 3 afterwards even though iImage
  // holds 99.
  set.mask = TVIF_HANDLE | TVIF_STATE | TVIF_SELECTEDIMAGE;
  set.hItem = item;
  set.state = TVIS_BOLD;
  set.stateMask = TVIS_BOLD;
  set.iSelectedImage = 4;
  set.iImage = 99;  // not in the mask
  ASSERT_TRUE(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));

  // Room for three characters and the terminator, less than the label needs.
  char small[4];
  TVITEMA get{};
  get.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  get.hItem = item;
  get.pszText = small;
  get.cchTextMax = sizeof(small);
  // TVIS_EXPANDED is asked for too, so the exact comparison below also shows that setting one bit
  // did not disturb the other.
  get.stateMask = TVIS_BOLD | TVIS_EXPANDED;
  ASSERT_TRUE(Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_STREQ(small, "a l");  // cut to the buffer, terminated
  EXPECT_EQ(get.iImage, 3);
  EXPECT_EQ(get.iSelectedImage, 4);
  EXPECT_EQ(get.lParam, 77);
  EXPECT_EQ(get.state, TVIS_BOLD);
  // No child flag was given at the insert, so the answer is worked out from the actual children,
  // of which there are none.
  EXPECT_EQ(get.cChildren, 0);

  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_FALSE(Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_FALSE(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
}

// ---- Deletion ----

TEST_F(TreeViewTest, DeletionTellsTheParentChildrenFirstAndStalesTheHandles) {
  // Each item gets its own lParam, so the notifications can be checked for the parent's data as
  // well as for the handle.
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a", 0, 1);
  HTREEITEM a1 = Insert(a, TVI_LAST, "a1", 0, 2);
  HTREEITEM a1x = Insert(a1, TVI_LAST, "a1x", 0, 3);
  HTREEITEM a2 = Insert(a, TVI_LAST, "a2", 0, 4);
  HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b", 0, 5);
  rec_.notes.clear();

  ASSERT_TRUE(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  std::vector<std::pair<HTREEITEM, LPARAM>> told;
  for (const Note& n : rec_.notes) {
    EXPECT_EQ(n.code, TVN_DELETEITEMA);
    told.emplace_back(n.old_item, n.param);
  }
  // Children come before their parent and siblings in order: a1x, then a1 that held it, then a2,
  // and a last. A parent program can thus free an item's data once everything below it is gone.
  EXPECT_EQ(told, (std::vector<std::pair<HTREEITEM, LPARAM>>{{a1x, 3}, {a1, 2}, {a2, 4}, {a, 1}}));
  for (HTREEITEM gone : {a, a1, a1x, a2}) EXPECT_EQ(Text(gone), "<stale>");
  EXPECT_FALSE(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(Labels(TVI_ROOT), std::vector<std::string>{"b"});

  rec_.notes.clear();
  // TVI_ROOT stands for the whole tree; only "b" is left, so there is a single notification.
  ASSERT_TRUE(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  ASSERT_EQ(rec_.notes.size(), 1u);
  EXPECT_EQ(rec_.notes[0].old_item, b);
  EXPECT_EQ(Send(TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(TVGN_ROOT), nullptr);
}

TEST_F(TreeViewTest, DeletingTheSelectionSelectsNextThenPreviousThenParent) {
  struct Case {
    const char* name;
    int deleted;   // index into items: parent, c1, c2, c3
    int selected;  // what is selected before
    int expected;  // -1: nothing
  };
  // The successor is sought around the deleted item, not around the selection. With c1 deleted it
  // is c2; with c3 deleted there is no next sibling, so c2 again; the top-level parent has neither
  // sibling nor parent, so nothing is selected.
  const Case cases[] = {
      {"next sibling", 1, 1, 2},
      {"previous sibling when last", 3, 3, 2},
      {"deleting an ancestor of the selection", 0, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    HTREEITEM items[4];
    items[0] = Insert(TVI_ROOT, TVI_LAST, "parent");
    for (int i = 1; i <= 3; ++i) items[i] = Insert(items[0], TVI_LAST, "child");
    Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[c.selected]));
    // Selecting a child first expands its parent, which also notifies; those notes are dropped
    // here.
    rec_.notes.clear();
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[c.deleted]));
    HTREEITEM expected = c.expected < 0 ? nullptr : items[c.expected];
    EXPECT_EQ(Next(TVGN_CARET), expected);
    if (expected) {
      // The new selection is made after the items are removed, so its notification follows all the
      // TVN_DELETEITEMA ones.
      ASSERT_EQ(rec_.notes.back().code, TVN_SELCHANGEDA);
      EXPECT_EQ(rec_.notes.back().new_item, expected);
      EXPECT_EQ(rec_.notes.back().action, TVC_UNKNOWN);
      EXPECT_TRUE(State(expected) & TVIS_SELECTED);
    } else {
      // Without a successor the selection is cleared silently, which leaves the deletion as the
      // last thing told.
      EXPECT_EQ(rec_.notes.back().code, TVN_DELETEITEMA);
    }
  }
  // The only child's parent takes the selection.
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  HTREEITEM parent = Insert(TVI_ROOT, TVI_LAST, "parent");
  HTREEITEM only = Insert(parent, TVI_LAST, "only");
  Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(only));
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(only));
  EXPECT_EQ(Next(TVGN_CARET), parent);
}

TEST_F(TreeViewTest, DestroyingTheWindowDeletesEveryItemWithNotifications) {
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a");
  HTREEITEM b = Insert(a, TVI_LAST, "b");
  rec_.notes.clear();
  // Only the tree is destroyed; the parent stays alive to receive the notifications.
  DestroyWindow(tree_);
  ASSERT_EQ(rec_.Codes(), (std::vector<UINT>{TVN_DELETEITEMA, TVN_DELETEITEMA}));
  EXPECT_EQ(rec_.notes[0].old_item, b);
  EXPECT_EQ(rec_.notes[1].old_item, a);
}

// ---- Navigation ----

TEST_F(TreeViewTest, NavigationWalksSiblingsParentsAndTheExposedOrder) {
  // a (expanded): a1 (collapsed): a1x; a2.  b.
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a");
  HTREEITEM a1 = Insert(a, TVI_LAST, "a1");
  HTREEITEM a1x = Insert(a1, TVI_LAST, "a1x");
  HTREEITEM a2 = Insert(a, TVI_LAST, "a2");
  HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b");
  // a1 stays collapsed, so the exposed order is a, a1, a2, b and a1x is left out of it.
  Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
  HTREEITEM stale = Insert(TVI_ROOT, TVI_LAST, "gone");
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(stale));

  struct Case {
    UINT code;
    HTREEITEM from;
    HTREEITEM expected;
  };
  // The "visible" codes follow the exposed order, the others the tree structure. From a1 the next
  // visible item is a2, since a1x is hidden; starting at the hidden a1x, or at a deleted item,
  // gives null.
  const Case cases[] = {
      {TVGN_ROOT, nullptr, a},          {TVGN_NEXT, a, b},
      {TVGN_NEXT, b, nullptr},          {TVGN_PREVIOUS, a2, a1},
      {TVGN_PREVIOUS, a1, nullptr},     {TVGN_PARENT, a1x, a1},
      {TVGN_PARENT, a, nullptr},        {TVGN_CHILD, a, a1},
      {TVGN_CHILD, a2, nullptr},        {TVGN_CHILD, TVI_ROOT, a},
      {TVGN_NEXTVISIBLE, a, a1},        {TVGN_NEXTVISIBLE, a1, a2},  // a1x is hidden
      {TVGN_NEXTVISIBLE, a2, b},        {TVGN_NEXTVISIBLE, b, nullptr},
      {TVGN_NEXTVISIBLE, a1x, nullptr}, {TVGN_PREVIOUSVISIBLE, b, a2},
      {TVGN_PREVIOUSVISIBLE, a, nullptr}, {TVGN_FIRSTVISIBLE, nullptr, a},
      {TVGN_LASTVISIBLE, nullptr, b},   {TVGN_NEXT, stale, nullptr},
      {TVGN_CARET, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << Text(c.from));
    EXPECT_EQ(Next(c.code, c.from), c.expected);
  }
}

// ---- Expanding ----

TEST_F(TreeViewTest, ExpandNotifiesUntilExpandedOnceAndHonoursARefusal) {
  struct Step {
    const char* name;
    UINT action;
    LRESULT answer;  // to TVN_ITEMEXPANDINGA
    BOOL result;
    std::vector<UINT> codes;
    // The direction actually taken, never TVE_TOGGLE; 0 where the step sends nothing.
    UINT notified_action;
    bool expanded_after;
  };
  const std::vector<UINT> both = {TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA};
  // The steps share one folder and must run in this order. The refusal leaves the item not yet
  // expanded once, so the second step still notifies; from then on TVM_EXPAND is silent. Expanding
  // an open item succeeds, but collapsing a closed one returns FALSE.
  const Step steps[] = {
      {"refused", TVE_EXPAND, TRUE, FALSE, {TVN_ITEMEXPANDINGA}, TVE_EXPAND, false},
      {"first expand", TVE_EXPAND, 0, TRUE, both, TVE_EXPAND, true},
      {"expand again", TVE_EXPAND, 0, TRUE, {}, 0, true},
      {"collapse after once", TVE_COLLAPSE, 0, TRUE, {}, 0, false},
      {"collapse again", TVE_COLLAPSE, 0, FALSE, {}, 0, false},
      {"toggle", TVE_TOGGLE, 0, TRUE, {}, 0, true},
  };
  HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, "folder");
  Insert(folder, TVI_LAST, "child");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    rec_.notes.clear();
    rec_.answers[TVN_ITEMEXPANDINGA] = s.answer;
    EXPECT_EQ(Send(TVM_EXPAND, s.action, reinterpret_cast<LPARAM>(folder)), s.result);
    EXPECT_EQ(rec_.Codes(), s.codes);
    for (const Note& n : rec_.notes) {
      EXPECT_EQ(n.action, s.notified_action);
      EXPECT_EQ(n.new_item, folder);
    }
    EXPECT_EQ((State(folder) & TVIS_EXPANDED) != 0, s.expanded_after);
  }
  // The user's click on the button always tells the parent.
  rec_.answers.clear();
  rec_.notes.clear();
  Click(OnButton(0, 0));
  // The button works on the press and NM_CLICK is sent on the release, so the click comes last.
  // The toggle step left the folder open, hence a collapse.
  EXPECT_EQ(rec_.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, NM_CLICK}));
  EXPECT_EQ(rec_.notes[0].action, TVE_COLLAPSE);
  EXPECT_EQ(Next(TVGN_CARET), nullptr);  // the button does not select

  HTREEITEM leaf = Insert(TVI_ROOT, TVI_LAST, "leaf");
  // An item with neither children nor a child flag cannot be expanded.
  EXPECT_FALSE(Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(leaf)));
}

TEST_F(TreeViewTest, AnItemMarkedWithChildrenIsFilledByTheParentWhileExpanding) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  insert.item.pszText = const_cast<char*>("lazy");
  // Claims children that do not exist yet, which is enough for the plus mark and for the expansion
  // to go ahead.
  insert.item.cChildren = 1;
  auto lazy = reinterpret_cast<HTREEITEM>(
      Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  EXPECT_EQ(Render(), "+ lazy [image=0]\n");
  rec_.hook = [&](NMHDR* header) -> LRESULT {
    // Filling it during TVN_ITEMEXPANDINGA is in time, because Expand looks the item up again and
    // marks it open after this returns.
    if (header->code == TVN_ITEMEXPANDINGA) Insert(lazy, TVI_LAST, "filled");
    return 0;
  };
  ASSERT_TRUE(Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
  EXPECT_EQ(Render(), "- lazy [image=0]\n    filled [image=0]\n");
}

TEST_F(TreeViewTest, CollapsingMovesAHiddenSelectionToTheCollapsedItem) {
  HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, "folder");
  HTREEITEM child = Insert(folder, TVI_LAST, "child");
  // Selecting the hidden child opens the folder and so uses up its first expansion. The collapse
  // below is therefore silent, and just the moved selection is reported.
  Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
  rec_.notes.clear();
  Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(folder));
  EXPECT_EQ(Next(TVGN_CARET), folder);
  EXPECT_EQ(rec_.Codes(), (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
}

// ---- Selection ----

TEST_F(TreeViewTest, SelectionChangesTellTheCauseAndCanBeRefused) {
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a");
  HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b");

  ASSERT_TRUE(Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
  // Both items are at the top level, so bringing one into view expands nothing and adds no notes
  // of its own.
  ASSERT_EQ(rec_.Codes(), (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  for (const Note& n : rec_.notes) {
    EXPECT_EQ(n.action, TVC_UNKNOWN);
    EXPECT_EQ(n.old_item, nullptr);
    EXPECT_EQ(n.new_item, a);
  }
  EXPECT_TRUE(State(a) & TVIS_SELECTED);

  rec_.notes.clear();
  EXPECT_TRUE(Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
  EXPECT_TRUE(rec_.notes.empty()) << "selecting the selected item tells nothing";

  rec_.notes.clear();
  Click(OnLabel(1, 0));
  // The parent hears of the click before the control acts on it, which is what lets it prevent the
  // selection by answering nonzero.
  ASSERT_EQ(rec_.Codes(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  EXPECT_EQ(rec_.notes[2].action, TVC_BYMOUSE);
  EXPECT_EQ(rec_.notes[2].old_item, a);
  EXPECT_EQ(rec_.notes[2].new_item, b);
  EXPECT_FALSE(State(a) & TVIS_SELECTED);

  rec_.notes.clear();
  Send(WM_KEYDOWN, VK_UP, 0);
  ASSERT_EQ(rec_.Codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  EXPECT_EQ(rec_.notes[0].key, VK_UP);
  EXPECT_EQ(rec_.notes[2].action, TVC_BYKEYBOARD);
  EXPECT_EQ(Next(TVGN_CARET), a);

  // A nonzero answer to TVN_SELCHANGINGA refuses the change: the message returns FALSE, no
  // TVN_SELCHANGEDA follows and the old selection stays.
  rec_.answers[TVN_SELCHANGINGA] = TRUE;
  rec_.notes.clear();
  EXPECT_FALSE(Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
  EXPECT_EQ(rec_.Codes(), std::vector<UINT>{TVN_SELCHANGINGA});
  EXPECT_EQ(Next(TVGN_CARET), a);
  // Needed before the next step, as clearing the selection asks the parent too and would also be
  // refused.
  rec_.answers.clear();

  EXPECT_TRUE(Send(TVM_SELECTITEM, TVGN_CARET, 0));
  EXPECT_EQ(Next(TVGN_CARET), nullptr);
  EXPECT_FALSE(State(a) & TVIS_SELECTED);
}

TEST_F(TreeViewTest, ArrowKeysMoveOpenAndCloseAsTheUserExpects) {
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a");
  HTREEITEM a1 = Insert(a, TVI_LAST, "a1");
  HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b");
  struct Step {
    int key;
    HTREEITEM selected;
    bool a_expanded;
  };
  // Each step starts from the state the one before left. Right first opens "a" and then enters it;
  // Left on the leaf a1 goes up to "a", and only the next Left closes it.
  const Step steps[] = {
      {VK_DOWN, a, false},   // nothing selected: the first item
      {VK_DOWN, b, false},   // a1 is hidden
      {VK_UP, a, false},     {VK_RIGHT, a, true},  // opens
      {VK_RIGHT, a1, true},  // goes into it
      {VK_LEFT, a, true},    // back to the parent
      {VK_LEFT, a, false},   // closes
      {VK_END, b, false},    {VK_HOME, a, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.key);
    Send(WM_KEYDOWN, s.key, 0);
    EXPECT_EQ(Next(TVGN_CARET), s.selected);
    EXPECT_EQ((State(a) & TVIS_EXPANDED) != 0, s.a_expanded);
  }
}

// ---- Scrolling into view ----

TEST_F(TreeViewTest, EnsureVisibleExpandsAncestorsAndScrolls) {
  HTREEITEM top = Insert(TVI_ROOT, TVI_LAST, "top");
  HTREEITEM mid = Insert(top, TVI_LAST, "mid");
  HTREEITEM deep = Insert(mid, TVI_LAST, "deep");
  std::vector<HTREEITEM> rows;
  // Twice the height of the view, so the last row cannot be in sight without scrolling.
  for (int i = 0; i < 2 * kRows; ++i) rows.push_back(Insert(TVI_ROOT, TVI_LAST, "row"));
  EXPECT_EQ(Send(TVM_GETVISIBLECOUNT, 0, 0), kRows);

  // Expanding shows the item without scrolling: 0.
  EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep)), 0);
  EXPECT_TRUE(State(top) & TVIS_EXPANDED);
  EXPECT_TRUE(State(mid) & TVIS_EXPANDED);
  // "deep" is now the third exposed row of five in view, so opening its ancestors was enough.
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), top);

  // Exposed rows: top mid deep row0..row9; the last row needs a scroll.
  EXPECT_NE(Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(rows.back())), 0);
  // The view scrolls just far enough to put the item on the bottom row. With 13 exposed rows the
  // last is index 12, so the first in view is 12 - 4 = 8, which is row5, or rows[10 - 5].
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), rows[rows.size() - kRows]);
  RECT rect{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, rows.back(), &rect, FALSE));
  EXPECT_EQ(rect.top, (kRows - 1) * kTreeItemHeight);
  ASSERT_TRUE(TreeView_GetItemRect(tree_, top, &rect, FALSE));
  EXPECT_LT(rect.top, 0) << "a row scrolled off keeps its place above the view";

  // The item is already in view: no scroll, so 0 again.
  EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(rows.back())), 0);
  EXPECT_NE(Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(top)), 0);
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), top);

  // Deleting the last rows keeps the view filled: the first row moves back.
  Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(rows.back()));
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(rows.back()));
  Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(rows[rows.size() - 2]));
  // Eleven exposed rows remain, so the first row can be at most 11 - 5 = 6. Three rows precede
  // row0, which makes that row3, or rows[10 - 2 - 5].
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), rows[rows.size() - 2 - kRows]);
}

// ---- Geometry ----

TEST_F(TreeViewTest, HitTestsAndRectanglesFollowTheRows) {
  // Rows: 0 "folder" (level 0, expanded), 1 "child" (level 1).
  HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, "folder");
  HTREEITEM child = Insert(folder, TVI_LAST, "child");
  Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
  const int indent = kTreeDefaultIndent;
  // Level 1 comes after two columns: the one all top-level items have for the button, and the
  // child's own.
  const int child_label = 2 * indent;
  // The width of the five letters of "child" plus a margin on both sides.
  const int child_label_end = child_label + 2 * kTreeLabelMargin + 5 * kTreeCharWidth;

  struct Case {
    const char* name;
    int x, y;
    UINT flags;
    HTREEITEM item;
  };
  // y of 8 falls in the folder's row, 24 in the child's and 40 in the empty space below. Edges are
  // half open: the pixel before child_label_end is still label, the one at it is to the right. The
  // child's own button column counts as indent because it has no children.
  const Case cases[] = {
      {"button of the folder", 3, 8, TVHT_ONITEMBUTTON, folder},
      {"indent of the child", 3, 24, TVHT_ONITEMINDENT, child},
      {"child has no button", indent + 3, 24, TVHT_ONITEMINDENT, child},
      {"label of the child", child_label + 1, 24, TVHT_ONITEMLABEL, child},
      {"last pixel of the label", child_label_end - 1, 31, TVHT_ONITEMLABEL, child},
      {"right of the label", child_label_end, 24, TVHT_ONITEMRIGHT, child},
      {"below the last item", 40, 40, TVHT_NOWHERE, nullptr},
      {"above", 40, -1, TVHT_ABOVE, nullptr},
      {"below the window", 40, kRows * kTreeItemHeight, TVHT_BELOW, nullptr},
      {"right of the window", kWidth, 8, TVHT_TORIGHT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVHITTESTINFO hit{{c.x, c.y}, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              c.item);
    EXPECT_EQ(hit.flags, c.flags);
    EXPECT_EQ(hit.hItem, c.item);
  }

  RECT rect{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, child, &rect, TRUE));
  EXPECT_EQ(rect.left, child_label);
  EXPECT_EQ(rect.right, child_label_end);
  EXPECT_EQ(rect.top, kTreeItemHeight);
  EXPECT_EQ(rect.bottom, 2 * kTreeItemHeight);
  ASSERT_TRUE(TreeView_GetItemRect(tree_, child, &rect, FALSE));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, kWidth);

  // An image list adds the icon before the label; a wider indent moves it all.
  const auto images = reinterpret_cast<HIMAGELIST>(uintptr_t{0x1234});  // only stored
  // Setting a list returns the previous one, and there was none.
  EXPECT_EQ(Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(Send(TVM_GETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(images));
  Send(TVM_SETINDENT, 30, 0);
  EXPECT_EQ(Send(TVM_GETINDENT, 0, 0), 30);
  // Two columns of 30 put the icon at x = 60; the label follows directly at 60 + kTreeIconWidth.
  TVHITTESTINFO hit{{60 + 3, 24}, 0, nullptr};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, TVHT_ONITEMICON);
  hit = {{60 + kTreeIconWidth, 24}, 0, nullptr};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);

  // A hidden item has no rectangle.
  Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(folder));
  EXPECT_FALSE(TreeView_GetItemRect(tree_, child, &rect, TRUE));
}

TEST_F(TreeViewTest, WithoutLinesAtRootTopLevelItemsHaveNoButton) {
  // Replaces the tree made by SetUp with one that lacks TVS_LINESATROOT.
  CreateTree(TVS_HASBUTTONS | TVS_HASLINES);
  HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, "folder");
  HTREEITEM sub = Insert(folder, TVI_LAST, "sub");
  // Gives "sub" a child, without which it would show no button to hit.
  Insert(sub, TVI_LAST, "leaf");
  Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
  TVHITTESTINFO hit{{2, 8}, 0, nullptr};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // With no column before the top level, x = 2 is already the folder's label; one row down the
  // same x is the button of "sub".
  EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
  hit = {{2, 24}, 0, nullptr};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
  EXPECT_EQ(hit.hItem, sub);
}

// ---- Label editing ----

TEST_F(TreeViewTest, LabelEditEndsAsAcceptedRefusedOrCancelled) {
  enum End { kEnter, kEscape, kEndNow, kCancelNow, kFocusLost };
  struct Case {
    const char* name;
    End end;
    LRESULT answer;  // to TVN_ENDLABELEDITA
    bool text_given;
    const char* label_after;
  };
  // Here a nonzero answer accepts the new label, unlike the notifications where it refuses. The
  // cancelling cases answer TRUE as well, to show that without a text the label stays as it was.
  const Case cases[] = {
      {"enter, accepted", kEnter, TRUE, true, "renamed"},
      {"enter, refused", kEnter, FALSE, true, "old"},
      {"escape", kEscape, TRUE, false, "old"},
      {"end now", kEndNow, TRUE, true, "renamed"},
      {"cancel now", kCancelNow, TRUE, false, "old"},
      {"focus lost", kFocusLost, TRUE, true, "renamed"},
  };
  // Somewhere for the focus to go in the "focus lost" case; it belongs to the parent and is
  // destroyed with it.
  HWND elsewhere = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 10, 10, parent_, nullptr,
                                   nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, "old");
    rec_.notes.clear();
    rec_.answers[TVN_ENDLABELEDITA] = c.answer;

    auto edit = reinterpret_cast<HWND>(Send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(Send(TVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetParent(edit), tree_);
    char class_name[16];
    GetClassNameA(edit, class_name, sizeof(class_name));
    EXPECT_STREQ(class_name, "Edit");
    EXPECT_EQ(GetFocus(), edit);
    char text[16];
    GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ(text, "old");
    // Typed in every case, so that "old" afterwards proves the text was discarded and not merely
    // left unchanged.
    SetWindowTextA(edit, "renamed");

    switch (c.end) {
      case kEnter: SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0); break;
      case kEscape: SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0); break;
      case kEndNow: Send(TVM_ENDEDITLABELNOW, FALSE, 0); break;
      case kCancelNow: Send(TVM_ENDEDITLABELNOW, TRUE, 0); break;
      case kFocusLost: SetFocus(elsewhere); break;
    }
    // Exactly one end is expected. Destroying the editor can take the focus from it, and that must
    // not report a second end.
    ASSERT_EQ(rec_.Codes(), (std::vector<UINT>{TVN_BEGINLABELEDITA, TVN_ENDLABELEDITA}));
    EXPECT_EQ(rec_.notes[0].text, "old");
    EXPECT_EQ(rec_.notes[1].new_item, item);
    EXPECT_EQ(rec_.notes[1].has_text, c.text_given);
    if (c.text_given) {
      EXPECT_EQ(rec_.notes[1].text, "renamed");
    }
    EXPECT_EQ(Text(item), c.label_after);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(Send(TVM_GETEDITCONTROL, 0, 0), 0);
  }
}

TEST_F(TreeViewTest, ARefusedBeginLeavesNoEditor) {
  HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, "fixed");
  rec_.answers[TVN_BEGINLABELEDITA] = TRUE;
  EXPECT_EQ(Send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)), 0);
  EXPECT_EQ(GetWindow(tree_, GW_CHILD), nullptr);
  // With no edit in progress there is nothing to end, and the parent is not told anything either.
  EXPECT_EQ(Send(TVM_ENDEDITLABELNOW, FALSE, 0), FALSE);
  EXPECT_EQ(rec_.Codes(), std::vector<UINT>{TVN_BEGINLABELEDITA});
}

TEST_F(TreeViewTest, TheParentMayReplaceTheEditedItemWhileTheEditEnds) {
  // As a new folder is named: the temporary item is removed and a real one inserted.
  HTREEITEM temporary = Insert(TVI_ROOT, TVI_LAST, "New Folder");
  HTREEITEM replacement = nullptr;
  rec_.hook = [&](NMHDR* header) -> LRESULT {
    if (header->code != TVN_ENDLABELEDITA) return 0;
    auto* nm = reinterpret_cast<NMTVDISPINFOA*>(header);
    // DeleteItem normally cancels an edit of the item it removes; it leaves this one alone because
    // its end is already being told to the parent.
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(nm->item.hItem));
    // The text is read after the edited item is gone, so it must not live in that item.
    replacement = Insert(TVI_ROOT, TVI_SORT, nm->item.pszText);
    return TRUE;
  };
  auto edit = reinterpret_cast<HWND>(Send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(temporary)));
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "Banking");
  SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(Text(temporary), "<stale>");
  EXPECT_EQ(Text(replacement), "Banking");
  EXPECT_FALSE(IsWindow(edit));
  // The accepted label has no item left to go to; the replacement is the one item that remains.
  EXPECT_EQ(Send(TVM_GETCOUNT, 0, 0), 1);
}

TEST_F(TreeViewTest, AClickOnTheSelectedLabelStartsEditingAfterTheDoubleClickTime) {
  // Time stands still except where the test advances it, so the delay can be checked to the
  // millisecond.
  ScopedManualClock clock;
  HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, "item");
  // The timer reaches the tree through the message queue, so advancing the clock has no effect
  // until the queue is emptied.
  auto pump = [] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  };
  Click(OnLabel(0, 0));  // selects
  ASSERT_EQ(Next(TVGN_CARET), item);

  // A double click on the selected label opens no editor.
  Click(OnLabel(0, 0));
  // The click before this set the edit timer, and the double click has to stop it. The release
  // that follows belongs to no press and does nothing.
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, OnLabel(0, 0));
  Send(WM_LBUTTONUP, 0, OnLabel(0, 0));
  clock->AdvanceMilliseconds(kTreeEditDelay);
  pump();
  EXPECT_EQ(Send(TVM_GETEDITCONTROL, 0, 0), 0);

  rec_.notes.clear();
  Click(OnLabel(0, 0));
  // One millisecond short of the delay: the editor must not be open yet.
  clock->AdvanceMilliseconds(kTreeEditDelay - 1);
  pump();
  EXPECT_EQ(Send(TVM_GETEDITCONTROL, 0, 0), 0);
  clock->AdvanceMilliseconds(1);
  pump();
  EXPECT_NE(Send(TVM_GETEDITCONTROL, 0, 0), 0);
  // The item was already selected, so the click brings no selection notifications, just the click
  // and the begin of the edit.
  EXPECT_EQ(rec_.Codes(), (std::vector<UINT>{NM_CLICK, TVN_BEGINLABELEDITA}));
}

// ---- Clicks and dragging ----

TEST_F(TreeViewTest, ClicksNotifyThenActUnlessTheParentHandledThem) {
  HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, "folder");
  Insert(folder, TVI_LAST, "child");
  // Nonzero means the parent dealt with the click itself, so the control leaves the selection
  // alone.
  rec_.answers[NM_CLICK] = TRUE;
  Click(OnLabel(0, 0));
  EXPECT_EQ(rec_.Codes(), std::vector<UINT>{NM_CLICK});
  EXPECT_EQ(Next(TVGN_CARET), nullptr);

  rec_.notes.clear();
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, OnLabel(0, 0));
  EXPECT_EQ(rec_.Codes(), (std::vector<UINT>{NM_DBLCLK, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  EXPECT_TRUE(State(folder) & TVIS_EXPANDED);

  rec_.notes.clear();
  rec_.answers[NM_DBLCLK] = TRUE;
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, OnLabel(0, 0));
  EXPECT_EQ(rec_.Codes(), std::vector<UINT>{NM_DBLCLK});
  // Still open: had the handled double click reached the control's own toggle, the folder would be
  // closed now.
  EXPECT_TRUE(State(folder) & TVIS_EXPANDED);
}

TEST_F(TreeViewTest, RightClickHighlightsTheItemWhileTheParentFindsItAtTheMessagePosition) {
  Insert(TVI_ROOT, TVI_LAST, "first");
  HTREEITEM second = Insert(TVI_ROOT, TVI_LAST, "second");
  HTREEITEM highlighted = nullptr;
  HTREEITEM found = nullptr;
  rec_.hook = [&](NMHDR* header) -> LRESULT {
    if (header->code != NM_RCLICK) return 0;
    // Asked during the notification because the highlight lasts only from the press until the
    // parent has answered.
    highlighted = Next(TVGN_DROPHILITE);
    // As a parent does: the point of the current message, in the tree's coordinates.
    DWORD pos = GetMessagePos();
    TVHITTESTINFO hit{{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)}, 0, nullptr};
    ScreenToClient(tree_, &hit.pt);
    found = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The table is not consulted while a hook is set, so its answer is fetched here; a missing
    // entry counts as 0, not handled.
    return rec_.answers[NM_RCLICK];
  };
  // The user's right click arrives posted, with the cursor over the item.
  POINT screen{GET_X_LPARAM(OnLabel(1, 0)), GET_Y_LPARAM(OnLabel(1, 0))};
  ClientToScreen(tree_, &screen);
  // GetMessagePos reports where the cursor was for the message last taken from the queue. That is
  // why the cursor is placed first and the click is posted and dispatched, not sent.
  SetCursorPos(screen.x, screen.y);
  PostMessageA(tree_, WM_RBUTTONDOWN, MK_RBUTTON, OnLabel(1, 0));
  PostMessageA(tree_, WM_RBUTTONUP, 0, OnLabel(1, 0));
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  EXPECT_EQ(rec_.Codes(), std::vector<UINT>{NM_RCLICK});
  EXPECT_EQ(highlighted, second);
  EXPECT_EQ(found, second);
  // There was no highlight before the press, so that is what the release restores.
  EXPECT_EQ(Next(TVGN_DROPHILITE), nullptr);
  EXPECT_FALSE(State(second) & TVIS_DROPHILITED);
  EXPECT_EQ(Next(TVGN_CARET), nullptr) << "a right click does not select";
  // Unhandled, the click goes on as a context menu request to the parent.
  EXPECT_EQ(rec_.context_menus, std::vector<HWND>{tree_});

  rec_.answers[NM_RCLICK] = TRUE;
  // The answer set above says the click is handled, and then no context menu request may reach the
  // parent.
  rec_.context_menus.clear();
  Send(WM_RBUTTONDOWN, MK_RBUTTON, At(40, 70));  // empty space
  Send(WM_RBUTTONUP, 0, At(40, 70));
  EXPECT_EQ(highlighted, nullptr);
  EXPECT_TRUE(rec_.context_menus.empty());
}

TEST_F(TreeViewTest, DraggingPastTheThresholdBeginsADragInsteadOfAClick) {
  HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, "item");
  const LPARAM press = OnLabel(0, 0);
  const int x = GET_X_LPARAM(press);
  const int y = GET_Y_LPARAM(press);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, press);
  // Exactly at the threshold on both axes, the largest move that still counts as a click.
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(x + kTreeDragThreshold, y - kTreeDragThreshold));
  EXPECT_TRUE(rec_.notes.empty()) << "within the threshold";
  // Far enough, but without MK_LBUTTON. The move is ignored and the press stays pending, so the
  // next one can still begin the drag.
  Send(WM_MOUSEMOVE, 0, At(x + 10, y));
  EXPECT_TRUE(rec_.notes.empty()) << "the button is not held";
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(x, y + kTreeDragThreshold + 1));
  ASSERT_EQ(rec_.Codes(), std::vector<UINT>{TVN_BEGINDRAGA});
  EXPECT_EQ(rec_.notes[0].new_item, item);
  // The drag reports where the button went down, not where the mouse was when the threshold was
  // passed.
  EXPECT_EQ(rec_.notes[0].pt.x, x);
  EXPECT_EQ(rec_.notes[0].pt.y, y);
  // The drag used up the press, so neither further moves nor the release produce anything.
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(x + 20, y + 20));
  Send(WM_LBUTTONUP, 0, At(x + 20, y + 20));
  EXPECT_EQ(rec_.Codes(), std::vector<UINT>{TVN_BEGINDRAGA}) << "one drag, no click";

  // Empty space, or a tree that disables dragging, never begins one.
  rec_.notes.clear();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 60));
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(80, 60));
  EXPECT_TRUE(rec_.notes.empty());
  // A new tree also drops the press still pending in the old one.
  CreateTree(TVS_DISABLEDRAGDROP);
  Insert(TVI_ROOT, TVI_LAST, "item");
  // Without lines at the root the label starts at the left edge, so this point is on the item and
  // the style alone prevents the drag.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 8));
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(40, 8));
  EXPECT_TRUE(rec_.notes.empty());
}

// ---- Rendering ----

TEST_F(TreeViewTest, RenderingShowsExposedItemsWithTheirMarks) {
  HTREEITEM db = Insert(TVI_ROOT, TVI_LAST, "My Database", 0);
  HTREEITEM info = Insert(db, TVI_LAST, "Database Information", 9);
  Insert(info, TVI_LAST, "Owner: Ann", 4);
  HTREEITEM personal = Insert(db, TVI_LAST, "My Personal Data", 8);
  HTREEITEM bank = Insert(personal, TVI_LAST, "Bank", 2);
  Insert(bank, TVI_LAST, "PIN", 10);
  Insert(db, TVI_LAST, "Empty", 1);
  Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(db));
  Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(personal));
  TVITEMA sel{};
  sel.mask = TVIF_SELECTEDIMAGE;
  sel.hItem = bank;
  // Differs from the normal image 2, so the rendering shows which of the two is used for the
  // selected item.
  sel.iSelectedImage = 3;
  Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sel));
  Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bank));
  // Two spaces per level, then the mark or two blanks, which is why "Empty" lines up with the
  // label of its sibling and not with its plus sign. Bank is selected but still closed: selecting
  // opens the ancestors, not the item itself, so "PIN" does not appear.
  EXPECT_EQ(Render(),
            "- My Database [image=0]\n"
            "  + Database Information [image=9]\n"
            "  - My Personal Data [image=8]\n"
            "    + Bank [image=3] *\n"
            "    Empty [image=1]\n");
}

}  // namespace
