/*
 * Stores and reads settings under kSettingsKeyPath, with a RegistryKey local to each call. The two
 * typed writers build a RegistryValue and pass it to WriteSetting, while ExpectFirstRunSettings
 * compares what ReadSetting finds with what FirstRunValue builds for each table entry.
 */
#include "extension/settings/settings_test_support.h"

#include <gtest/gtest.h>

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"

bool SettingsKeyExists(std::string_view sub_key) {
  std::string path(kSettingsKeyPath);
  // The separator comes only with a sub-key: "Toolbar" adds "\Toolbar" to the path.
  if (!sub_key.empty()) path += "\\" + std::string(sub_key);
  RegistryKey key;
  return key.Open(path, RegistryKey::Mode::ReadOnly, false);
}

void WriteSetting(const RegistryValue& value) {
  RegistryKey key;
  // A fatal failure returns from this function only; the calling test runs on unless it checks for
  // it.
  ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
  ASSERT_TRUE(key.Write(value)) << value.name();
}

void WriteNumberSetting(std::string_view name, DWORD number) {
  RegistryValue value{std::string(name)};
  value.SetNumber(number);
  WriteSetting(value);
}

void WriteTextSetting(std::string_view name, const std::string& text) {
  RegistryValue value{std::string(name)};
  value.SetText(text);
  WriteSetting(value);
}

RegistryValue ReadSetting(std::string_view name) {
  RegistryKey key;
  RegistryValue value{std::string(name)};
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false)) key.Read(value);
  return value;
}

void ExpectFirstRunSettings(const std::string& data_folder, std::string_view kept, DWORD kept_number) {
  for (const FirstRunSetting& setting : kFirstRunSettings) {
    RegistryValue expected = FirstRunValue(setting, data_folder);
    // Replaces the table's default in the expectation, so the kept setting goes through the same
    // three checks.
    if (setting.name == kept) expected.SetNumber(kept_number);
    RegistryValue read = ReadSetting(setting.name);
    EXPECT_EQ(read.kind(), expected.kind()) << setting.name;
    EXPECT_EQ(read.number(), expected.number()) << setting.name;
    EXPECT_EQ(read.text(), expected.text()) << setting.name;
  }
}
