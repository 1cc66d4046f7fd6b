/*
 * Keeps kind_ in step with the typed fields: each setter fills one field and then marks it as
 * current.
 */
#include "extension/settings/registry_value.h"

void RegistryValue::SetText(std::string text) {
  text_ = std::move(text);
  kind_ = Kind::Text;
}

void RegistryValue::SetNumber(DWORD number) {
  number_ = number;
  kind_ = Kind::Number;
}

void RegistryValue::SetBinary(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Null data with size 0 forms an empty range, so the buffer is emptied.
  binary_.assign(bytes, bytes + size);
  kind_ = Kind::Binary;
}

void RegistryValue::Clear() {
  kind_ = Kind::None;
  number_ = 0;
  text_.clear();
  binary_.clear();
}
