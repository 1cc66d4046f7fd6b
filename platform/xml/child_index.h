// Indexes of child elements by name, so that finding the first child element of a
// given name below an element with many children costs about as much as below one
// with few.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

// One element's child elements by name: each name maps to the first child element of
// that name in document order. The keys point into pugixml's name storage, which lives
// as long as the node does; element names never change.
class ChildIndex {
 public:
  // Indexes every child element of `parent`.
  explicit ChildIndex(pugi::xml_node parent);

  // The first child element named `name`, or null.
  pugi::xml_node Find(std::string_view name) const;
  // Records `child`, just appended as the last child of the indexed element.
  void Appended(pugi::xml_node child);
  // Call while `child`, a child element of the indexed element, is still linked and
  // about to be removed: the next element of the same name takes its place.
  void Removing(pugi::xml_node child);

 private:
  // Open addressing with linear probing; an empty slot has no node. The full hash is
  // kept so that probes rarely touch the name itself.
  struct Slot {
    const char* name = nullptr;
    pugi::xml_node_struct* node = nullptr;
    size_t hash = 0;
  };

  size_t SlotOf(std::string_view name, size_t hash) const;
  void Insert(pugi::xml_node child);
  void Grow();
  void EraseSlot(size_t i);

  std::vector<Slot> slots_;  // size is a power of two
  size_t used_ = 0;
  // Set once two children share a name; until then a removed child has no successor
  // to look for.
  bool has_duplicates_ = false;
};

// The child indexes of one document, by element.
class ChildIndexes {
 public:
  // The index of `parent`, or null when it has none.
  ChildIndex* Find(pugi::xml_node parent);
  ChildIndex& Build(pugi::xml_node parent);
  void Erase(pugi::xml_node parent);
  void Clear();

 private:
  std::unordered_map<const pugi::xml_node_struct*, ChildIndex> by_parent_;
  // The last index found: lookups tend to repeat below the same element.
  const pugi::xml_node_struct* last_parent_ = nullptr;
  ChildIndex* last_index_ = nullptr;
};
