// Indexes of child elements by name, so that finding the first child element of a
// given name below an element with many children costs about as much as below one
// with few.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

// True when the node name `text` is `name`. Reads `text` only up to the first
// difference; a name holding a NUL matches nothing, as no node name holds one.
inline bool NameEquals(const char* text, std::string_view name) {
  for (char c : name) {
    if (c == '\0' || *text != c) return false;
    ++text;
  }
  return *text == '\0';
}

// One element's child elements by name: each name maps to the first child element of
// that name in document order. Long names are kept as pointers to pugixml's copy, which
// lives as long as the node does; element names never change.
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
  // Open addressing with linear probing; an empty slot has no node. A slot holds part
  // of the hash and, when short, the name itself, so that a probe reads one cache line
  // and seldom the name in the document. (Names are far below 4 GiB: files are at most
  // 1 GiB.)
  static constexpr size_t kInlineName = 16;
  struct alignas(32) Slot {
    pugi::xml_node_struct* node = nullptr;
    uint32_t hash = 0;
    uint32_t size = 0;
    union {
      char text[kInlineName] = {};  // when size <= kInlineName
      const char* name;        // otherwise: pugixml's copy
    };
  };

  static void Fill(Slot& slot, pugi::xml_node node, uint32_t hash);
  static bool Matches(const Slot& slot, std::string_view name, uint32_t hash);
  size_t SlotOf(std::string_view name, uint32_t hash) const;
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
