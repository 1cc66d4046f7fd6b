// A registration script: a table of registry keys and values that one function both
// writes (registration) and removes again (unregistration). Each key says what it
// belongs to, which decides what registering replaces and what unregistering removes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/registry/registry.h"

enum class KeyRole {
  // Ours as a whole: its tree is deleted before it is written, so registering again
  // leaves no stale keys below it, and deleted with everything below at removal.
  kReplaced,
  // Ours, but what the browser keeps below it survives registration; its tree is
  // deleted at removal.
  kOwned,
  // Written; removed at removal, unless someone else has left sub-keys in it: then
  // only the values the script names are deleted.
  kWritten,
  // Someone else's key (a well-known parent): created when missing and never
  // removed; removal deletes only the values the script names.
  kShared,
};

struct ScriptValue {
  std::string name;  // "" is the key's default value
  DWORD type;        // REG_SZ (stored with its terminating zero) or REG_BINARY
  std::string data;
};

struct ScriptKey {
  HKEY root;
  std::string path;  // below root, "\"-separated
  KeyRole role;
  std::vector<ScriptValue> values;
};

ScriptValue TextValue(std::string name, std::string text);
// A REG_BINARY value with no data.
ScriptValue EmptyBinaryValue(std::string name);

enum class ScriptMode { kRegister, kUnregister };

// kRegister: deletes the trees of the kReplaced keys, then creates every key in table
// order and sets its values; stops at the first failure, leaving what it wrote.
// kUnregister: walks the table backwards (leaves before their branches) removing each
// key as its role says; keys and values that are missing already are passed over,
// and a failure does not stop the others.
// The result is S_OK or the first failing registry call's status (HRESULT_FROM_WIN32).
HRESULT RunRegistryScript(std::span<const ScriptKey> script, ScriptMode mode);
