// One named registry value with typed data, as the settings wrapper reads and writes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/hresult.h"

class RegistryValue {
 public:
  // Which data field is valid. None after construction and after a failed read.
  enum class Kind { None, Text, Number, Binary };

  RegistryValue() = default;
  explicit RegistryValue(std::string name) : name_(std::move(name)) {}

  Kind kind() const { return kind_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Each setter makes its kind the value's kind; the other fields are kept.
  const std::string& text() const { return text_; }
  void SetText(std::string text);

  DWORD number() const { return number_; }
  void SetNumber(DWORD number);

  // Binary data is copied into a buffer the value owns; it may be empty.
  const std::vector<unsigned char>& binary() const { return binary_; }
  void SetBinary(const void* data, size_t size);

  // Kind None, number 0, empty text and no binary data; the name is kept.
  void Clear();

 private:
  Kind kind_ = Kind::None;
  std::string name_;
  std::string text_;
  DWORD number_ = 0;
  std::vector<unsigned char> binary_;
};
