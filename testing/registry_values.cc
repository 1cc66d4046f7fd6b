/*
 * Sets up and inspects registry keys and values for tests. Each call opens the key and closes it
 * again, so no handle outlives a call. Writers report trouble as gtest failures, while readers
 * answer with false or nothing, so a test can also check that something is absent. Text and
 * numbers pass through the raw form, which keeps type and bytes as they are.
 */
#include "testing/registry_values.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Opens the key with `access`; null when it cannot be opened.
HKEY Open(HKEY root, const std::string& path, REGSAM access) {
  // The caller must close a key that is not null.
  HKEY key = nullptr;
  return RegOpenKeyExA(root, path.c_str(), 0, access, &key) == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = Open(root, path, KEY_READ);
  if (key == nullptr) return false;
  RegCloseKey(key);
  return true;
}

bool ValueExists(HKEY root, const std::string& path, const char* name) {
  HKEY key = Open(root, path, KEY_READ);
  if (key == nullptr) return false;
  // Asks for neither type nor data, so a value of any type counts. A null name means the key's
  // default value.
  const bool found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

void CreateKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  // Opens the key if it already exists and creates missing parents, so repeating the call does no
  // harm. On failure ASSERT leaves only this function; the calling test goes on unless it checks
  // for the failure.
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS)
      << path;
  RegCloseKey(key);
}

void SetRawValue(HKEY root, const std::string& path, const char* name, DWORD type, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS)
      << path;
  // The size is that of `data` and no terminator is added, so text without one can be stored too.
  // EXPECT, unlike ASSERT, goes on to close the key.
  EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS)
      << path << " " << (name != nullptr ? name : "(default)");
  RegCloseKey(key);
}

void SetTextValue(HKEY root, const std::string& path, const char* name, const std::string& text) {
  // Counts the terminating null as data, as REG_SZ expects: "ab" is stored as 3 bytes.
  SetRawValue(root, path, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

void SetNumberValue(HKEY root, const std::string& path, const char* name, DWORD number) {
  // Copies the number's bytes in memory order: 1 becomes 01 00 00 00 on little-endian Windows.
  SetRawValue(root, path, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number));
}

void DeleteValue(HKEY root, const std::string& path, const char* name) {
  HKEY key = Open(root, path, KEY_ALL_ACCESS);
  // The key must exist, but a value that is already absent causes no failure.
  ASSERT_NE(key, nullptr) << path;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

std::optional<RawRegistryValue> RawValueOf(HKEY root, const std::string& path, const char* name) {
  HKEY key = Open(root, path, KEY_READ);
  if (key == nullptr) return std::nullopt;
  RawRegistryValue value;
  DWORD size = 0;
  // The first query only learns the size, the second fetches the data. The last resize cuts the
  // buffer to the size that the second one reported.
  LSTATUS status = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(value.data.data()), &size);
    value.data.resize(size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::optional<std::string> TextValueOf(HKEY root, const std::string& path, const char* name) {
  std::optional<RawRegistryValue> value = RawValueOf(root, path, name);
  // Accepts only REG_SZ that ends in a null, and removes just that one. Empty text, stored as a
  // single null, gives "", while a missing value gives nothing.
  if (!value || value->type != REG_SZ || value->data.empty() || value->data.back() != '\0') return std::nullopt;
  value->data.pop_back();
  return value->data;
}

std::optional<DWORD> NumberValueOf(HKEY root, const std::string& path, const char* name) {
  std::optional<RawRegistryValue> value = RawValueOf(root, path, name);
  // The size check comes before the copy because a REG_DWORD can be stored with any number of
  // bytes, and memcpy reads exactly four.
  if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}
