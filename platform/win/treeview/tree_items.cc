/*
 * Keeps a tree in two structures that must change together: items_ owns each item under its
 * handle, while top_ and the children lists hold plain pointers in display order. Insert and
 * Remove update both; the queries climb the parent links or walk down the lists. Nothing about
 * exposure is cached, so a change to an item's state counts at the next call. An Item pointer is
 * good only until its removal, whereas a handle can be checked again with Find.
 */
#include "platform/win/treeview/tree_items.h"

#include <algorithm>

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive order of labels: ASCII letters folded, other bytes as they are.
bool SortsAfter(const std::string& a, const std::string& b) {
  // The ranges are swapped to ask whether b is less than a, so labels that differ only in case,
  // such as "Apple" and "apple", give false both ways.
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                      [](char x, char y) {
                                        // Compared as unsigned, bytes from 0x80 up sort after
                                        // ASCII even where char is signed.
                                        return static_cast<unsigned char>(FoldAscii(x)) <
                                               static_cast<unsigned char>(FoldAscii(y));
                                      });
}

}  // namespace

// Comparing two keys with < gives the same order as SortsAfter, as std::string also compares its
// bytes as unsigned.
std::string TreeView_LabelSortKey(std::string_view label) {
  std::string key(label);
  for (char& c : key) c = FoldAscii(c);
  return key;
}

TreeItems::Item* TreeItems::Find(HTREEITEM handle) const {
  auto it = items_.find(handle);
  return it == items_.end() ? nullptr : it->second.get();
}

TreeItems::Item* TreeItems::Insert(Item* parent, HTREEITEM after, std::string text) {
  std::vector<Item*>& siblings = ChildrenOf(parent);
  size_t position = siblings.size();
  if (after == TVI_FIRST) {
    position = 0;
  } else if (after == TVI_SORT) {
    // Before the first sibling that sorts after the new label, so equal labels keep
    // the order in which they came.
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const Item* s) { return SortsAfter(s->text, text); });
    // With siblings "Apple" and "cherry", a new "Banana" stops at "cherry" and gets position 1.
    // This gives a sorted list only if the siblings were in order already.
    position = static_cast<size_t>(it - siblings.begin());
  } else if (after != TVI_LAST && after != nullptr) {
    Item* previous = Find(after);
    // Leaves before anything is changed, so a failed insert has no effect and uses up no handle.
    if (!previous) return nullptr;
    auto it = std::find(siblings.begin(), siblings.end(), previous);
    if (it != siblings.end()) position = static_cast<size_t>(it - siblings.begin()) + 1;
  }
  auto item = std::make_unique<Item>();
  // The handle is a counter value, not an address, so it must go through Find and never be
  // dereferenced.
  item->handle = reinterpret_cast<HTREEITEM>(next_id_++);
  item->parent = parent;
  item->text = std::move(text);
  Item* raw = item.get();
  items_.emplace(raw->handle, std::move(item));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), raw);
  return raw;
}

void TreeItems::CollectPostOrder(Item* item, std::vector<Item*>& out) const {
  for (Item* child : item->children) CollectPostOrder(child, out);
  out.push_back(item);
}

std::vector<TreeItems::Item*> TreeItems::DeletionOrder(Item* item) const {
  std::vector<Item*> out;
  if (item) {
    CollectPostOrder(item, out);
  } else {
    for (Item* top : top_) CollectPostOrder(top, out);
  }
  return out;
}

void TreeItems::Remove(Item* item) {
  // Both containers are emptied together, or top_ would point at freed items. next_id_ carries on,
  // which keeps old handles stale.
  if (!item) {
    items_.clear();
    top_.clear();
    return;
  }
  // The item is unlinked while it and its parent link still exist.
  std::vector<Item*>& siblings = ChildrenOf(item->parent);
  siblings.erase(std::find(siblings.begin(), siblings.end(), item));
  // The whole list is collected before the first erase, because erasing an item also destroys its
  // children list.
  for (Item* gone : DeletionOrder(item)) items_.erase(gone->handle);
}

const std::vector<TreeItems::Item*>& TreeItems::Children(const Item* parent) const {
  return parent ? parent->children : top_;
}

// The item must still be in the tree, since the step past the search result relies on finding it;
// the cost grows with the number of siblings.
TreeItems::Item* TreeItems::NextSibling(const Item* item) const {
  const std::vector<Item*>& siblings = Children(item->parent);
  auto it = std::find(siblings.begin(), siblings.end(), item);
  return it + 1 < siblings.end() ? *(it + 1) : nullptr;
}

TreeItems::Item* TreeItems::PreviousSibling(const Item* item) const {
  const std::vector<Item*>& siblings = Children(item->parent);
  auto it = std::find(siblings.begin(), siblings.end(), item);
  return it != siblings.begin() ? *(it - 1) : nullptr;
}

bool TreeItems::HasChildren(const Item* item) {
  // A nonzero flag gives true even with no children held, and 0 gives false even with some.
  return item->children_flag == kChildrenAuto ? !item->children.empty()
                                              : item->children_flag != 0;
}

int TreeItems::Level(const Item* item) {
  int level = 0;
  for (const Item* p = item->parent; p; p = p->parent) ++level;
  return level;
}

// The item's own expanded bit plays no part, so a top-level item is always exposed.
bool TreeItems::IsExposed(const Item* item) {
  for (const Item* p = item->parent; p; p = p->parent) {
    if (!(p->state & TVIS_EXPANDED)) return false;
  }
  return true;
}

// An item lies in its own subtree; a null root matches nothing, as the loop ends before comparing
// null.
bool TreeItems::IsInSubtree(const Item* item, const Item* root) {
  for (const Item* p = item; p; p = p->parent) {
    if (p == root) return true;
  }
  return false;
}

// A collapsed item is listed but not entered, whatever the state of the items below it. If A is
// expanded and holds B (collapsed, holding C) and D, the result is A, B, D.
void TreeItems::AppendExposed(const std::vector<Item*>& level, std::vector<Item*>& out) const {
  for (Item* item : level) {
    out.push_back(item);
    if (item->state & TVIS_EXPANDED) AppendExposed(item->children, out);
  }
}

std::vector<TreeItems::Item*> TreeItems::ExposedItems() const {
  std::vector<Item*> out;
  AppendExposed(top_, out);
  return out;
}

int TreeItems::ExposedIndex(const Item* item) const {
  // Spares building the list for a hidden item. In the example above D has index 2 and C gives -1.
  if (!item || !IsExposed(item)) return -1;
  std::vector<Item*> exposed = ExposedItems();
  auto it = std::find(exposed.begin(), exposed.end(), item);
  return it == exposed.end() ? -1 : static_cast<int>(it - exposed.begin());
}
