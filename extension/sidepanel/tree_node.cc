#include "extension/sidepanel/tree_node.h"

const TreeNode* NodeTable::Find(HTREEITEM item) const {
  auto found = nodes_.find(item);
  return found == nodes_.end() ? nullptr : &found->second;
}
