// The computed order of siblings against the tree view itself: the same inserts made
// one by one into a real tree view control, sorted or first, read back in order.
#include "extension/sidepanel/sibling_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"
#include "testing/test_window.h"

namespace {

struct Insert {
  std::string label;
  bool first = false;
};

class SiblingOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTreeViewClass();
    parent_ = CreateTestWindow();
    tree_ = CreateWindowExA(0, WC_TREEVIEWA, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, parent_, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }

  // The indices of `inserts` in the order the tree view shows them after inserting
  // each, in order, below the root.
  std::vector<size_t> TreeViewOrder(const std::vector<Insert>& inserts) {
    SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (size_t i = 0; i < inserts.size(); ++i) {
      std::string label = inserts[i].label;
      TVINSERTSTRUCTA insert{};
      insert.hParent = TVI_ROOT;
      insert.hInsertAfter = inserts[i].first ? TVI_FIRST : TVI_SORT;
      insert.item.mask = TVIF_TEXT | TVIF_PARAM;
      insert.item.pszText = label.data();
      insert.item.lParam = static_cast<LPARAM>(i);
      EXPECT_NE(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)), 0);
    }
    std::vector<size_t> order;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      TVITEMA read{};
      read.mask = TVIF_PARAM | TVIF_HANDLE;
      read.hItem = item;
      SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
      order.push_back(static_cast<size_t>(read.lParam));
    }
    return order;
  }

  static std::vector<size_t> Computed(const std::vector<Insert>& inserts) {
    std::vector<SiblingInsert> views;
    for (const Insert& insert : inserts) views.push_back({insert.label, insert.first});
    return FinalSiblingOrder(views);
  }

  HWND parent_ = nullptr;
  HWND tree_ = nullptr;
};

TEST_F(SiblingOrderTest, MatchesTheTreeViewsInserts) {
  struct Case {
    const char* name;
    std::vector<Insert> inserts;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"one", {{"a"}}},
      {"case folded, equal labels in the order they came", {{"b"}, {"A"}, {"a"}, {"B"}, {"c"}, {"b"}}},
      {"prefixes, empty labels and bytes above ASCII",
       {{"Item 1"}, {""}, {"Item"}, {"\xC3\xA9lan"}, {"~DETAILS~"}, {"item"}, {""}, {"Z"}}},
      {"first alone", {{"x", true}}},
      {"first before any sorted", {{"Notes", true}, {"b"}, {"a"}, {"z"}}},
      {"first after every sorted", {{"b"}, {"a"}, {"z"}, {"Notes", true}}},
      // Labels sorting before the first insert that came before them go in front of it;
      // the others go among the siblings behind it.
      {"first in the middle", {{"Zeta"}, {"Folder Notes", true}, {"Alpha"}, {"Golf"}, {"fold"}, {"folder notes"}}},
      {"two firsts", {{"m"}, {"k", true}, {"c"}, {"t"}, {"f", true}, {"a"}, {"g"}, {"z"}, {"k"}}},
      {"equal to the first", {{"b"}, {"b", true}, {"b"}, {"B"}, {"a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Computed(c.inserts), TreeViewOrder(c.inserts));
  }
  // The notes case by hand: "Alpha" and "fold" go before "Folder Notes", which sorts
  // after them; its case-equal goes behind it.
  EXPECT_EQ(Computed(cases[7].inserts), (std::vector<size_t>{2, 4, 1, 5, 3, 0}));
}

// Many short labels of few letters (so that equal and case-equal labels abound), a few
// of them first, in a scattered order.
TEST_F(SiblingOrderTest, MatchesTheTreeViewOnManyInserts) {
  const std::string letters = "aAbB~ ";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<Insert> inserts;
    for (int i = 0; i < 200; ++i) {
      std::string label;
      for (uint32_t n = next() % 4; n > 0; --n) label += letters[next() % letters.size()];
      inserts.push_back({label, next() % 25 == 0});
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(Computed(inserts), TreeViewOrder(inserts));
  }
}

}  // namespace
