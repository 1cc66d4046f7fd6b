// What each item of the side panel's tree stands for: its kind, the database key it
// shows and its label, kept by item handle for exactly as long as the item exists.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/win/treeview/tree_view.h"

// The kinds of node; the numbers are fixed, since the panel's commands choose their
// menus by them.
enum class NodeKind : uint32_t {
  kLoggedOut = 1,       // "Currently not logged in to a database."
  kDatabase = 2,        // the database's name
  kInformation = 3,     // "Database Information"
  kPersonalBranch = 4,  // "My Personal Data", key "Userdata"
  kWebFormBranch = 5,   // "Web Forms", key "Webforms"
  kOwner = 7,           // "Owner: ..."
  kLastAccessed = 8,    // "Last Accessed: ..."
  kLastModified = 9,    // "Last Modified: ..."
  kLocation = 10,       // "Location: ..."
  kWebFormEntry = 11,   // a key right below "Webforms"
  kWebFormFolder = 12,  // a deeper web-form key with children (or without a value)
  kWebFormValue = 13,   // a deeper web-form key with a value and no children
  kPersonalFolder = 15,
  kPersonalItem = 16,
  kFolderNotes = 17,  // "Folder Notes": a folder's "~DETAILS~" key
};

// The image index (in the panel's image list) of each picture.
enum TreeImage : int {
  kImageDatabase = 0,
  kImageWebForms = 1,
  kImageFolder = 2,
  kImageUnused = 3,
  kImageInformationLine = 4,
  kImageFolderNotes = 5,
  kImageWebFormEntry = 6,
  kImageWebFormValue = 7,
  kImagePersonalData = 8,
  kImageInformation = 9,
  kImagePersonalItem = 10,
};

struct TreeNode {
  NodeKind kind;
  std::string key_path;  // empty for nodes without a key
  std::string label;     // exactly as shown
};

// The nodes of one tree by item handle. Not thread-safe: the panel's thread only.
class NodeTable {
 public:
  void Add(HTREEITEM item, TreeNode node) { nodes_[item] = std::move(node); }
  // The node of `item`, or null for an item the table does not know.
  const TreeNode* Find(HTREEITEM item) const;
  // The item whose node has `key_path`, or null; the first found when several have it.
  HTREEITEM FindByKeyPath(const std::string& key_path) const;
  // Forgets `item`'s node; nothing for an unknown item.
  void Remove(HTREEITEM item) { nodes_.erase(item); }
  void Clear() { nodes_.clear(); }
  size_t size() const { return nodes_.size(); }

 private:
  std::unordered_map<HTREEITEM, TreeNode> nodes_;
};
