// What the form manager remembers of one form of the page: its form key and the fields
// met in it, in page order. Names need not be unique: a form may hold several fields of
// one name (a radio group, two text fields called alike).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  size_t size() const { return pairs_.size(); }
  const FormPair& pair(size_t index) const { return pairs_[index]; }

 private:
  std::string key_;
  std::vector<FormPair> pairs_;
};
