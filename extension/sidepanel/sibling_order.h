// Where a run of inserts into an empty list of tree siblings leaves them, each insert
// sorted (TVI_SORT) or first (TVI_FIRST). A sorted insert scans the siblings before it
// from the first, so a folder of n items built that way costs n * n / 2 comparisons;
// the panel computes the same order here in n log n and inserts each item last.
// Pure computation; any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct SiblingInsert {
  std::string_view label;
  bool first = false;  // TVI_FIRST; otherwise TVI_SORT
};

// The indices of `inserts`, in the order the tree view shows the siblings after making
// them one by one in the given order into a parent without children. Sorted inserts
// follow the tree view's label order (TreeView_LabelSortKey), so this is exactly
// the order those inserts give. The labels are read during the call only.
std::vector<size_t> FinalSiblingOrder(const std::vector<SiblingInsert>& inserts);
