// The process's open key handles. A handle names a key of a hive file by id and
// carries the rights it was opened with; it is valid on every thread until closed.
// Handle values are not reused while the process runs, so a closed handle stays
// invalid.
#pragma once

#include <optional>
#include <string>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

struct OpenKey {
  std::string hive;  // the hive file
  std::string root;  // the predefined root the key is below, e.g. "HKEY_CURRENT_USER"
  KeyId key = 0;
  REGSAM access = 0;
  HiveFile file;     // the hive file as it was when the key was opened
};

HKEY AddHandle(OpenKey key);
std::optional<OpenKey> FindHandle(HKEY handle);
// False when `handle` was not open.
bool RemoveHandle(HKEY handle);
