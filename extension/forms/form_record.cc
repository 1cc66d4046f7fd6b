#include "extension/forms/form_record.h"

#include <algorithm>

void FormRecord::AddPair(std::string_view name, std::string_view value) {
  pairs_.push_back({std::string(name), std::string(value)});
}

void FormRecord::ReplacePair(std::string_view name, std::string_view value) {
  auto found = std::find_if(pairs_.begin(), pairs_.end(), [&](const FormPair& p) { return p.name == name; });
  if (found == pairs_.end()) return;
  pairs_.erase(found);
  AddPair(name, value);
}

std::optional<std::string> FormRecord::FindPair(std::string_view name) const {
  for (const FormPair& p : pairs_) {
    if (p.name == name) return p.value;
  }
  return std::nullopt;
}
