// For tests: registry keys and values set up and read with the Reg* functions
// directly, so that a test arranges what the code under test will find and sees what
// it stored as stored. Paths are sub-key paths below a root such as HKEY_CURRENT_USER;
// a null value name is the key's default value.
#pragma once

#include <optional>
#include <string>

#include "platform/registry/registry.h"

struct RawRegistryValue {
  DWORD type = REG_NONE;
  std::string data;  // the stored bytes, a text's terminator included
};

// Whether the key exists.
bool KeyExists(HKEY root, const std::string& path);
// Whether the key exists and has that value.
bool ValueExists(HKEY root, const std::string& path, const char* name);

// Creates the key and those above it where missing; a failure fails the test.
void CreateKey(HKEY root, const std::string& path);
// Stores `data` as value `name` of `type`, creating the key where missing; a failure
// fails the test.
void SetRawValue(HKEY root, const std::string& path, const char* name, DWORD type, const std::string& data);
// A REG_SZ value: `text` and its terminator.
void SetTextValue(HKEY root, const std::string& path, const char* name, const std::string& text);
// A REG_DWORD value.
void SetNumberValue(HKEY root, const std::string& path, const char* name, DWORD number);
// Deletes the value where it exists; a key that cannot be opened fails the test.
void DeleteValue(HKEY root, const std::string& path, const char* name);

// The value's type and bytes, however long; nothing when the key or value is missing.
std::optional<RawRegistryValue> RawValueOf(HKEY root, const std::string& path, const char* name);
// A REG_SZ value's text without its terminator; nothing when the key or value is
// missing, of another type or not terminated.
std::optional<std::string> TextValueOf(HKEY root, const std::string& path, const char* name);
// A REG_DWORD value; nothing when the key or value is missing or of another type or size.
std::optional<DWORD> NumberValueOf(HKEY root, const std::string& path, const char* name);
