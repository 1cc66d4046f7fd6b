/*
 * Finds a node by hashing its item handle, but an item by scanning the nodes for its key path.
 */
#include "extension/sidepanel/tree_node.h"

const TreeNode* NodeTable::Find(HTREEITEM item) const {
  auto found = nodes_.find(item);
  return found == nodes_.end() ? nullptr : &found->second;
}

HTREEITEM NodeTable::FindByKeyPath(const std::string& key_path) const {
  for (const auto& [item, node] : nodes_)
    if (node.key_path == key_path) return item;
  return nullptr;
}
