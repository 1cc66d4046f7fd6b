/*
 * Carries out registration tables against the registry. Registering makes two passes, one that
 * clears old trees and one that writes; unregistering makes one pass from the last entry to the
 * first and picks the kind of removal by each key's role. The helpers pass raw LSTATUS codes among
 * themselves and treat something already gone as success, and the conversion to HRESULT happens
 * only on the way out.
 */
#include "extension/module/registry_script.h"

#include <ranges>

namespace {

// ERROR_SUCCESS comes out as S_OK, so the result of a whole run can pass through here too.
HRESULT FromStatus(LSTATUS status) { return HRESULT_FROM_WIN32(static_cast<DWORD>(status)); }

bool Missing(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED; }

// Deletes `path` below `root` with everything below it, deepest keys first. A key that
// does not exist is not an error.
LSTATUS DeleteTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
  if (Missing(status)) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  std::vector<std::string> children;
  char name[256];
  // The names are collected before anything is deleted, because removing a sub-key during the
  // enumeration would shift the indexes and skip others.
  for (DWORD i = 0;; ++i) {
    // The call overwrites the length with that of the name found, so it is set back to the
    // buffer's size on each turn.
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, length);
  }
  RegCloseKey(key);
  for (const std::string& child : children) {
    if ((status = DeleteTree(root, path + "\\" + child)) != ERROR_SUCCESS) return status;
  }
  // RegDeleteKeyA refuses a key that still has sub-keys, which is why the children went first.
  status = RegDeleteKeyA(root, path.c_str());
  return Missing(status) ? ERROR_SUCCESS : status;
}

LSTATUS WriteKey(const ScriptKey& entry) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(entry.root, entry.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                   nullptr, &key, nullptr);
  for (const ScriptValue& value : entry.values) {
    if (status != ERROR_SUCCESS) break;
    // Text counts its terminating zero, so "ours" is stored as 5 bytes; empty binary data is 0
    // bytes and passes a null pointer.
    DWORD size = static_cast<DWORD>(value.data.size() + (value.type == REG_SZ ? 1 : 0));
    status = RegSetValueExA(key, value.name.c_str(), 0, value.type,
                            size ? reinterpret_cast<const BYTE*>(value.data.c_str()) : nullptr, size);
  }
  if (key != nullptr) RegCloseKey(key);
  return status;
}

LSTATUS DeleteValues(const ScriptKey& entry) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(entry.root, entry.path.c_str(), 0, KEY_SET_VALUE, &key);
  if (Missing(status)) return ERROR_SUCCESS;
  for (const ScriptValue& value : entry.values) {
    if (status != ERROR_SUCCESS) break;
    status = RegDeleteValueA(key, value.name.c_str());
    if (Missing(status)) status = ERROR_SUCCESS;
  }
  if (key != nullptr) RegCloseKey(key);
  return status;
}

LSTATUS RemoveKey(const ScriptKey& entry) {
  switch (entry.role) {
    case KeyRole::kReplaced:
    case KeyRole::kOwned:
      return DeleteTree(entry.root, entry.path);
    case KeyRole::kWritten: {
      // A key that still has sub-keys answers ERROR_ACCESS_DENIED: they are someone
      // else's, so the key stays with them, without our values.
      LSTATUS status = RegDeleteKeyA(entry.root, entry.path.c_str());
      if (status == ERROR_ACCESS_DENIED) return DeleteValues(entry);
      return Missing(status) ? ERROR_SUCCESS : status;
    }
    case KeyRole::kShared:
      return DeleteValues(entry);
  }
  return ERROR_SUCCESS;
}

}  // namespace

ScriptValue TextValue(std::string name, std::string text) { return {std::move(name), REG_SZ, std::move(text)}; }

ScriptValue EmptyBinaryValue(std::string name) { return {std::move(name), REG_BINARY, {}}; }

HRESULT RunRegistryScript(std::span<const ScriptKey> script, ScriptMode mode) {
  if (mode == ScriptMode::kRegister) {
    // Clearing is a pass of its own: done entry by entry, a replaced key later in the table could
    // wipe out keys already written below it.
    for (const ScriptKey& entry : script) {
      if (entry.role != KeyRole::kReplaced) continue;
      if (LSTATUS status = DeleteTree(entry.root, entry.path); status != ERROR_SUCCESS) return FromStatus(status);
    }
    for (const ScriptKey& entry : script) {
      if (LSTATUS status = WriteKey(entry); status != ERROR_SUCCESS) return FromStatus(status);
    }
    return S_OK;
  }
  LSTATUS first_failure = ERROR_SUCCESS;
  // Going backwards removes a child entry before its parent; otherwise the parent would still have
  // a sub-key and be kept as if someone else used it.
  for (const ScriptKey& entry : std::views::reverse(script)) {
    LSTATUS status = RemoveKey(entry);
    if (first_failure == ERROR_SUCCESS) first_failure = status;
  }
  return FromStatus(first_failure);
}
