// For tests: the extension's settings written and read through RegistryKey, as the
// extension itself stores and reads them, so that a test arranges what the code under
// test will find and sees what it stored. Each call opens the settings key for itself.
#pragma once

#include <string>
#include <string_view>

#include "extension/settings/registry_value.h"

// Whether the settings key exists (with `sub_key`, that key below it).
bool SettingsKeyExists(std::string_view sub_key = "");

// Stores `value` under the settings key, creating the key where missing; a failure
// fails the test.
void WriteSetting(const RegistryValue& value);
// A Number setting, stored as WriteSetting does.
void WriteNumberSetting(std::string_view name, DWORD number);
// A Text setting, stored as WriteSetting does.
void WriteTextSetting(std::string_view name, const std::string& text);

// The setting as RegistryKey reads it; of kind None when the key or the value is
// missing or cannot be read.
RegistryValue ReadSetting(std::string_view name);

// Every first-run setting reads as the first run writes it for `data_folder` (kind,
// number and text), but the one named `kept`, which reads as the number `kept_number`.
void ExpectFirstRunSettings(const std::string& data_folder, std::string_view kept = "", DWORD kept_number = 0);
