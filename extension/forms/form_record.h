// What the form manager remembers of one form of the page: its form key and the fields
// met in it, in page order. Names need not be unique: a form may hold several fields of
// one name (a radio group, two text fields called alike).
//
// Adding, replacing and finding a pair cost the same however many pairs the form has;
// reading the pairs by index after replacements costs one pass over them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text_map.h"

struct FormPair {
  std::string name;
  std::string value;
};

class FormRecord {
 public:
  explicit FormRecord(std::string key) : key_(std::move(key)) {}

  const std::string& key() const { return key_; }

  // Appends the pair.
  void AddPair(std::string_view name, std::string_view value);
  // Removes the first pair of that name and appends (name, value) at the end; without
  // a pair of that name nothing changes. Refreshing every field of a form in page order
  // so leaves the pairs in page order with the page's current values.
  void ReplacePair(std::string_view name, std::string_view value);
  // The value of the first pair of that name, or nothing.
  std::optional<std::string> FindPair(std::string_view name) const;

  size_t size() const { return slots_.size() - removed_; }
  const FormPair& pair(size_t index) const;

 private:
  // The slots of one name's pairs, in order; those before `first` were removed.
  struct Slots {
    std::vector<size_t> at;
    size_t first = 0;
  };

  // Closes the gaps that replacements left, so that slots are indexes again.
  void CloseGaps() const;

  std::string key_;
  // The pairs in order, with a gap where one was removed; closed by the next read by
  // index, which is why a const read may change them.
  mutable std::vector<std::optional<FormPair>> slots_;
  mutable TextMap<Slots> by_name_;
  mutable size_t removed_ = 0;
};
