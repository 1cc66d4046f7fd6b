/*
 * Maps element names to the first child element bearing them, in an open-addressed hash table per
 * parent, and keeps those tables by parent node. Lookup, insertion and removal all go through one
 * probe that yields either the name's slot or the empty slot where it would go. The tables hold
 * raw node pointers, so appends must be reported after linking, and removals before unlinking.
 */
#include "platform/xml/child_index.h"

#include <cstring>
#include <functional>

namespace {

// Must be a power of two: sizes only double from here, and probes wrap with `size - 1` as a mask.
constexpr size_t kMinSlots = 16;

uint32_t HashOf(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>{}(name)); }

// At most four fifths of the slots are used: short probe runs at a modest size.
bool FitsIn(size_t used, size_t slots) { return used * 5 <= slots * 4; }

}  // namespace

// Counts first, so the inserts need no growth. Duplicates count too, making this an upper bound:
// 33 elements give 64 slots, as 33 * 5 = 165 exceeds 32 * 4 = 128.
ChildIndex::ChildIndex(pugi::xml_node parent) {
  size_t elements = 0;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    elements += child.type() == pugi::node_element;
  size_t slots = kMinSlots;
  while (!FitsIn(elements, slots)) slots *= 2;
  slots_.resize(slots);
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) Insert(child);
}

void ChildIndex::Fill(Slot& slot, pugi::xml_node node, uint32_t hash) {
  std::string_view name = node.name();
  slot.node = node.internal_object();
  slot.hash = hash;
  slot.size = static_cast<uint32_t>(name.size());
  if (name.size() <= kInlineName)
    std::memcpy(slot.text, name.data(), name.size());
  else
    slot.name = name.data();
}

bool ChildIndex::Matches(const Slot& slot, std::string_view name, uint32_t hash) {
  if (slot.hash != hash || slot.size != name.size()) return false;
  return std::memcmp(slot.size <= kInlineName ? slot.text : slot.name, name.data(), name.size()) == 0;
}

// Ends only because the load limit leaves at least one slot empty.
size_t ChildIndex::SlotOf(std::string_view name, uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask)
    if (!slots_[i].node || Matches(slots_[i], name, hash)) return i;
}

pugi::xml_node ChildIndex::Find(std::string_view name) const {
  return pugi::xml_node(slots_[SlotOf(name, HashOf(name))].node);
}

void ChildIndex::Insert(pugi::xml_node child) {
  uint32_t hash = HashOf(child.name());
  Slot& slot = slots_[SlotOf(child.name(), hash)];
  if (slot.node) {
    has_duplicates_ = true;  // the earlier child stays first
    return;
  }
  Fill(slot, child, hash);
  ++used_;
}

void ChildIndex::Appended(pugi::xml_node child) {
  // With 16 slots the thirteenth name triggers growth: 13 * 5 = 65 exceeds 64.
  if (!FitsIn(used_ + 1, slots_.size())) Grow();
  Insert(child);
}

void ChildIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.node) continue;
    // Stored names are distinct, so the saved hash is enough and no name is compared.
    size_t i = slot.hash & mask;
    while (slots_[i].node) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void ChildIndex::Removing(pugi::xml_node child) {
  size_t i = SlotOf(child.name(), HashOf(child.name()));
  if (slots_[i].node != child.internal_object()) return;  // not the first of its name
  if (has_duplicates_) {
    for (pugi::xml_node next = child.next_sibling(); next; next = next.next_sibling()) {
      if (next.type() == pugi::node_element && NameEquals(next.name(), child.name())) {
        // Same name, same slot, so `used_` stands; refilling also repoints a long name to the
        // successor's copy before the removed node's goes away.
        Fill(slots_[i], next, slots_[i].hash);
        return;
      }
    }
  }
  EraseSlot(i);
  --used_;
}

// Backward-shift deletion: later slots of the probe run move up into the gap so that
// every entry stays reachable from its home slot without tombstones.
void ChildIndex::EraseSlot(size_t i) {
  size_t mask = slots_.size() - 1;
  for (size_t j = (i + 1) & mask; slots_[j].node; j = (j + 1) & mask) {
    size_t home = slots_[j].hash & mask;
    // The entry at j may fill the gap unless its home lies after the gap, up to j.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      // With the gap at 3, an entry at 5 moves if its home is 3 (2 >= 2) but stays if it is 4 (1 <
      // 2).
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
}

ChildIndex* ChildIndexes::Find(pugi::xml_node parent) {
  if (by_parent_.empty()) return nullptr;
  const pugi::xml_node_struct* key = parent.internal_object();
  if (key == last_parent_) return last_index_;
  auto it = by_parent_.find(key);
  if (it == by_parent_.end()) return nullptr;
  last_parent_ = key;
  // Stays valid when the map rehashes, since unordered_map elements do not move.
  last_index_ = &it->second;
  return last_index_;
}

ChildIndex& ChildIndexes::Build(pugi::xml_node parent) {
  // Constructs the index only if the parent has none; an existing one is returned as it is.
  auto [it, added] = by_parent_.try_emplace(parent.internal_object(), parent);
  return it->second;
}

void ChildIndexes::Erase(pugi::xml_node parent) {
  if (by_parent_.empty()) return;
  const pugi::xml_node_struct* key = parent.internal_object();
  // Otherwise a new node at the same address would hit a destroyed index.
  if (key == last_parent_) last_parent_ = nullptr, last_index_ = nullptr;
  by_parent_.erase(key);
}

void ChildIndexes::Clear() {
  by_parent_.clear();
  last_parent_ = nullptr;
  last_index_ = nullptr;
}
