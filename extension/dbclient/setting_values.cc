/*
 * Reads single settings by opening the key read-only for each call; both public functions go
 * through ReadSetting and differ only in the kind they accept.
 */
#include "extension/dbclient/setting_values.h"

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"

namespace {

// The value named `name` of the settings key; cleared when it cannot be read.
RegistryValue ReadSetting(std::string_view name) {
  RegistryValue value{std::string(name)};
  RegistryKey key;
  // Neither failure is reported here: callers recognise a successful read by the value's kind.
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false)) key.Read(value);
  return value;
}

}  // namespace

std::optional<DWORD> ReadNumberSetting(std::string_view name) {
  RegistryValue value = ReadSetting(name);
  if (value.kind() != RegistryValue::Kind::Number) return std::nullopt;
  return value.number();
}

std::optional<std::string> ReadTextSetting(std::string_view name) {
  RegistryValue value = ReadSetting(name);
  if (value.kind() != RegistryValue::Kind::Text) return std::nullopt;
  return value.text();
}
