/*
 * Stores a form's pairs in numbered slots, with a list of slot numbers per name for lookup. A
 * replacement empties one slot and appends another, so the numbers held for other pairs stay
 * valid. The next read by index drops the empty slots and renumbers the lists.
 */
#include "extension/forms/form_record.h"

void FormRecord::AddPair(std::string_view name, std::string_view value) {
  auto found = by_name_.find(name);
  if (found == by_name_.end()) found = by_name_.emplace(std::string(name), Slots{}).first;
  found->second.at.push_back(slots_.size());
  slots_.push_back(FormPair{std::string(name), std::string(value)});
}

void FormRecord::ReplacePair(std::string_view name, std::string_view value) {
  auto found = by_name_.find(name);
  if (found == by_name_.end() || found->second.first == found->second.at.size()) return;
  Slots& slots = found->second;
  // With at = {0, 2} and first = 0, this empties slot 0 and makes slot 2 the name's first.
  slots_[slots.at[slots.first++]].reset();
  ++removed_;
  slots.at.push_back(slots_.size());
  slots_.push_back(FormPair{std::string(name), std::string(value)});
}

std::optional<std::string> FormRecord::FindPair(std::string_view name) const {
  auto found = by_name_.find(name);
  if (found == by_name_.end() || found->second.first == found->second.at.size()) return std::nullopt;
  return slots_[found->second.at[found->second.first]]->value;
}

const FormPair& FormRecord::pair(size_t index) const {
  CloseGaps();
  return *slots_[index];
}

void FormRecord::CloseGaps() const {
  if (removed_ == 0) return;
  std::erase_if(slots_, [](const std::optional<FormPair>& slot) { return !slot; });
  removed_ = 0;
  for (auto& [name, slots] : by_name_) {
    slots.at.clear();
    slots.first = 0;
  }
  // Ascending order keeps each name's list in page order.
  for (size_t i = 0; i < slots_.size(); ++i) by_name_.find(slots_[i]->name)->second.at.push_back(i);
}
