// The items of one tree view: their structure, fields and handles. No windows and no
// notifications here; the control (tree_view_control.h) drives this model and tells
// the parent about each change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/treeview/tree_view.h"

class TreeItems {
 public:
  // cChildren as the caller never set it: an item has children when it holds some.
  static constexpr int kChildrenAuto = -2;

  struct Item {
    HTREEITEM handle = nullptr;
    Item* parent = nullptr;  // nullptr for a top-level item
    std::vector<Item*> children;
    std::string text;
    int image = 0;
    int selected_image = 0;
    uint32_t state = 0;
    intptr_t param = 0;
    int children_flag = kChildrenAuto;
  };

  // The item of a handle; nullptr for a handle of a deleted item or one never given.
  Item* Find(HTREEITEM handle) const;

  // Inserts a new item with `text` among the children of `parent` (nullptr: top
  // level). `after` is TVI_FIRST, TVI_LAST (or nullptr), TVI_SORT or a child of
  // `parent`; another live item places the new one last. Returns nullptr when
  // `after` is a stale handle.
  Item* Insert(Item* parent, HTREEITEM after, std::string text);

  // `item` and its subtree, children before their parent, siblings first to last:
  // the order in which they are deleted. nullptr: every item.
  std::vector<Item*> DeletionOrder(Item* item) const;
  // Removes `item` with its subtree (nullptr: every item). Their handles go stale.
  void Remove(Item* item);

  // Children of `parent` (nullptr: the top-level items), first to last.
  const std::vector<Item*>& Children(const Item* parent) const;
  Item* NextSibling(const Item* item) const;
  Item* PreviousSibling(const Item* item) const;

  // Whether the item shows a button: the children it holds, or cChildren as set.
  static bool HasChildren(const Item* item);
  static int Level(const Item* item);
  // True when every ancestor is expanded.
  static bool IsExposed(const Item* item);
  static bool IsInSubtree(const Item* item, const Item* root);

  // The exposed items in display order.
  std::vector<Item*> ExposedItems() const;
  // Position of `item` in ExposedItems(); -1 when it is not exposed.
  int ExposedIndex(const Item* item) const;

  size_t Count() const { return items_.size(); }

 private:
  std::vector<Item*>& ChildrenOf(Item* parent) { return parent ? parent->children : top_; }
  void CollectPostOrder(Item* item, std::vector<Item*>& out) const;
  void AppendExposed(const std::vector<Item*>& level, std::vector<Item*>& out) const;

  std::unordered_map<HTREEITEM, std::unique_ptr<Item>> items_;
  std::vector<Item*> top_;
  // Handles are never reused, so a stale one is recognised.
  uintptr_t next_id_ = 1;
};
