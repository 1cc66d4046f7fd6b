/*
 * Opens registry keys, reads values and names from open handles, and words the errors. OpenKey
 * tries the settings wrapper first; only when that fails does ExplainOpenFailure repeat the open
 * with plain registry calls to obtain a status code. Explain turns such a code into text, putting
 * a damaged registry file before any other reason. QueryValue and EnumValue share a retry loop
 * that enlarges the data buffer, while EnumKey manages with a fixed one. These three return the
 * bare status, so their callers can tell the end of a list from a failure before they ask Explain
 * for words.
 */
#include "tools/tkreg/key_access.h"

#include <algorithm>
#include <vector>

namespace {

// Key names have at most 255 bytes and value names 16,383, each with a terminator.
constexpr DWORD kKeyNameBuffer = 256;
constexpr DWORD kValueNameBuffer = 16384;

// ERROR_BADDB has no case because Explain deals with it before calling here. A code outside the
// list is still reported, by its number.
std::string Reason(LSTATUS status) {
  switch (static_cast<DWORD>(status)) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_BAD_PATHNAME: return "bad key path (a key name between backslashes is empty)";
    case ERROR_INVALID_PARAMETER: return "invalid name (too long)";
    case ERROR_KEY_DELETED: return "the key was deleted meanwhile";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_REGISTRY_IO_FAILED: return "the registry file could not be read or written";
    default: return "registry error " + std::to_string(status);
  }
}

// The text of the path that the wrapper takes as the root name, and the sub-key path
// after it (the wrapper drops one backslash at either end).
void SplitRoot(std::string_view path, std::string* root, std::string* sub_key) {
  // Only one backslash goes at each end: "\HKEY_USERS\A\" gives root "HKEY_USERS" and sub-key "A".
  // Doubled ones stay in the path, so that the registry can refuse them.
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  size_t end = path.find('\\');
  *root = std::string(path.substr(0, end));
  *sub_key = end == std::string_view::npos ? "" : std::string(path.substr(end + 1));
}

// The wrapper keeps no error code, so a failed open is repeated below the root with
// the Reg* functions to learn the reason.
std::string ExplainOpenFailure(std::string_view path, RegistryKey::Mode mode, bool create) {
  std::string what = "key '" + std::string(path) + "'";
  // Damage is looked for here and again after the root fails to open. Without the second look,
  // damage first noticed by that open would be reported as an unknown root name.
  if (!RegistryDamagedHiveFile().empty()) return Explain(ERROR_BADDB, what);
  std::string root_name, sub_key;
  SplitRoot(path, &root_name, &sub_key);
  RegistryKey root;
  if (!root.Open(root_name, mode, false)) {
    if (!RegistryDamagedHiveFile().empty()) return Explain(ERROR_BADDB, what);
    return "unknown root '" + root_name + "' in " + what +
           ": use HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS or "
           "HKEY_CURRENT_CONFIG";
  }
  REGSAM access = mode == RegistryKey::Mode::ReadWrite ? KEY_READ | KEY_WRITE : KEY_READ;
  HKEY key = nullptr;
  // Creating and opening can fail for different reasons, so the repeat follows the caller's
  // `create` flag and asks for the access that matches its mode.
  LSTATUS status = create ? RegCreateKeyExA(root.handle(), sub_key.c_str(), 0, nullptr,
                                            REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr)
                          : RegOpenKeyExA(root.handle(), sub_key.c_str(), 0, access, &key);
  // The repeat worked where the wrapper failed, so there is no code to explain. The handle served
  // only as a probe and is closed at once.
  if (status == ERROR_SUCCESS) {
    RegCloseKey(key);
    return "cannot open " + what;
  }
  return Explain(status, what);
}

// Calls `read(buffer, &size)` with a buffer that grows until the data fits.
template <typename Read>
LSTATUS ReadGrowing(std::string* data, Read read) {
  // Starts at 256 bytes and takes the larger of the reported size and twice the old one: a report
  // of 300 gives 512, one of 5000 gives 5000. Doubling makes each retry progress even if the
  // reported size does not grow.
  std::vector<BYTE> buffer(256);
  for (;;) {
    // Set anew in each round, because the call overwrites it with the size it found.
    DWORD size = static_cast<DWORD>(buffer.size());
    LSTATUS status = read(buffer.data(), &size);
    if (status == ERROR_MORE_DATA) {
      buffer.resize(std::max<size_t>(size, buffer.size() * 2));
      continue;
    }
    // The length comes from the call, so zero bytes inside the data survive. On failure `data`
    // keeps its earlier content.
    if (status == ERROR_SUCCESS) data->assign(reinterpret_cast<const char*>(buffer.data()), size);
    return status;
  }
}

}  // namespace

bool OpenKey(std::string_view path, RegistryKey::Mode mode, bool create, RegistryKey* key,
             std::string* error) {
  if (key->Open(path, mode, create)) return true;
  *error = ExplainOpenFailure(path, mode, create);
  return false;
}

std::string KeyPath(const RegistryKey& key) {
  std::string path;
  for (const std::string& component : key.components()) {
    // Skipping empty components avoids a doubled or leading backslash in the shown path.
    if (component.empty()) continue;
    if (!path.empty()) path.push_back('\\');
    path += component;
  }
  return path;
}

std::string Explain(LSTATUS status, const std::string& what) {
  if (static_cast<DWORD>(status) == ERROR_BADDB) {
    return "the registry file '" + RegistryDamagedHiveFile() + "' is damaged (" + what +
           "); nothing was changed";
  }
  return what + ": " + Reason(status);
}

LSTATUS QueryValue(HKEY key, const std::string& name, Value* value) {
  value->name = name;
  return ReadGrowing(&value->data, [&](BYTE* buffer, DWORD* size) {
    return RegQueryValueExA(key, name.c_str(), nullptr, &value->type, buffer, size);
  });
}

LSTATUS EnumValue(HKEY key, DWORD index, Value* value) {
  std::vector<char> name(kValueNameBuffer);
  LSTATUS status = ReadGrowing(&value->data, [&](BYTE* buffer, DWORD* size) {
    // Reset for each attempt, since the registry call replaces the capacity with the length of the
    // name; a retry would otherwise offer too little room.
    DWORD name_size = kValueNameBuffer;
    LSTATUS result = RegEnumValueA(key, index, name.data(), &name_size, nullptr, &value->type,
                                   buffer, size);
    if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) value->name.assign(name.data(), name_size);
    return result;
  });
  return status;
}

LSTATUS EnumKey(HKEY key, DWORD index, std::string* name) {
  char buffer[kKeyNameBuffer];
  DWORD size = kKeyNameBuffer;
  LSTATUS status = RegEnumKeyExA(key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) name->assign(buffer, size);
  return status;
}
