// Opening keys by their full text path with the settings wrapper, and the raw reads
// that tkreg needs on an open handle. Failures come back as one line of text that
// says what went wrong, for the user.
#pragma once

#include <string>
#include <string_view>

#include "extension/settings/registry_key.h"
#include "platform/registry/registry.h"

// Opens `path` into `key` as RegistryKey::Open does. On failure `*error` says why:
// an unknown root name, the registry's reason (missing, access denied, bad path), or
// a damaged hive file named with the words "nothing was changed".
bool OpenKey(std::string_view path, RegistryKey::Mode mode, bool create, RegistryKey* key,
             std::string* error);

// The path of an open key for display: its root name in upper case and the other
// components as given.
std::string KeyPath(const RegistryKey& key);

// Text for a failed registry call on `what` ("key 'X'", "value 'Y' of key 'X'"); a
// damaged hive is named through RegistryDamagedHiveFile().
std::string Explain(LSTATUS status, const std::string& what);

struct Value {
  std::string name;
  DWORD type = 0;
  std::string data;
};

// The value `name` of `key`, whatever its size.
LSTATUS QueryValue(HKEY key, const std::string& name, Value* value);

// The index-th value of `key`; ERROR_NO_MORE_ITEMS past the last.
LSTATUS EnumValue(HKEY key, DWORD index, Value* value);

// The index-th sub-key name of `key`; ERROR_NO_MORE_ITEMS past the last.
LSTATUS EnumKey(HKEY key, DWORD index, std::string* name);
