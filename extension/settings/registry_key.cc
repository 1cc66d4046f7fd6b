/*
 * Gives access to one registry key at a time through a handle that the object owns. Open splits a
 * textual path, matches its first component to a root key and opens or creates the rest below it.
 * Reads, writes and deletions then work relative to that handle and return false while none is
 * held. Open closes the previous key first, and the destructor closes the last one. Win32 error
 * codes are reduced to true or false.
 */
#include "extension/settings/registry_key.h"

#include <algorithm>
#include <cstring>

#include "platform/base/text.h"

namespace {

// Reads use a fixed buffer: longer data fails with ERROR_MORE_DATA and reads as missing.
constexpr DWORD kReadBufferSize = 1024;
// Sub-key names are enumerated into a buffer of this many characters.
constexpr DWORD kSubKeyNameSize = 256;

struct Root {
  const char* name;
  HKEY key;
};

// Only these full names match; a short form such as HKCU makes Open fail.
const Root kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
};

RegistryKey::Mode Normalized(RegistryKey::Mode mode) {
  return mode == RegistryKey::Mode::ReadWrite ? mode : RegistryKey::Mode::ReadOnly;
}

REGSAM AccessFor(RegistryKey::Mode mode) {
  return mode == RegistryKey::Mode::ReadWrite ? KEY_READ | KEY_WRITE : KEY_READ;
}

// The texts between neighbouring backslashes, after one is added at either end where
// missing: the texts between the backslashes of the path without its first and last
// backslash. Adjacent backslashes give an empty component. `path` is not empty.
std::vector<std::string> SplitKeyPath(std::string_view path) {
  if (path.front() == '\\') path.remove_prefix(1);
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  std::vector<std::string> components;
  components.reserve(std::count(path.begin(), path.end(), '\\') + 1);
  for (size_t start = 0;;) {
    size_t end = path.find('\\', start);
    // For the last component `end` is npos, and substr cuts the oversized length at the end of the
    // path.
    components.emplace_back(path.substr(start, end - start));
    if (end == std::string_view::npos) return components;
    start = end + 1;
  }
}

// Deletes `name` below `parent` and everything below it, deepest keys first.
LONG DeleteKeyTree(HKEY parent, const char* name) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
  if (result != ERROR_SUCCESS) return result;
  for (;;) {
    char child[kSubKeyNameSize];
    DWORD size = kSubKeyNameSize;
    // Index 0 each time, because deleting a child moves the next one into its place. `size` is set
    // anew in each round, as the call overwrites it with the name's length.
    if (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    result = DeleteKeyTree(key, child);
    // Going on would meet the same child at index 0 again and never end. Keys deleted before this
    // point stay deleted.
    if (result != ERROR_SUCCESS) {
      RegCloseKey(key);
      return result;
    }
  }
  RegCloseKey(key);
  return RegDeleteKeyA(parent, name);
}

}  // namespace

RegistryKey::~RegistryKey() { Close(); }

bool RegistryKey::Open(std::string_view path, Mode mode, bool create) {
  Close();
  mode_ = Normalized(mode);
  REGSAM access = AccessFor(mode_);

  // Also keeps an empty path from SplitKeyPath, which reads the first character unchecked.
  if (path.size() < 2) return false;
  components_ = SplitKeyPath(path);

  // Lets the root's name match in any letter case; components_ keeps the upper-case form.
  CharUpperA(components_[0].data());
  const Root* root = std::find_if(std::begin(kRoots), std::end(kRoots),
                                  [&](const Root& r) { return components_[0] == r.name; });
  if (root == std::end(kRoots)) {
    components_.clear();
    return false;
  }

  std::string sub_key;
  sub_key.reserve(path.size());
  // Joins what follows the root: HKEY_CURRENT_USER\A\B gives A\B, and a root alone gives an empty
  // text.
  for (size_t i = 1; i < components_.size(); ++i) {
    if (i > 1) sub_key.push_back('\\');
    sub_key += components_[i];
  }

  HKEY key = nullptr;
  // The creating call opens a key that exists already and makes missing parents on the way.
  LONG result = create ? RegCreateKeyExA(root->key, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         access, nullptr, &key, nullptr)
                       : RegOpenKeyExA(root->key, sub_key.c_str(), 0, access, &key);
  if (result != ERROR_SUCCESS) {
    components_.clear();
    return false;
  }
  handle_ = key;
  return true;
}

// Gives false when nothing was open, too. The handle is forgotten even if closing fails, so it is
// not closed twice.
bool RegistryKey::Close() {
  components_.clear();
  if (handle_ == nullptr) return false;
  LONG result = RegCloseKey(handle_);
  handle_ = nullptr;
  return result == ERROR_SUCCESS;
}

// `value` brings the name and takes the content; each failing path clears it.
bool RegistryKey::Read(RegistryValue& value) const {
  if (handle_ == nullptr || value.name().empty()) {
    value.Clear();
    return false;
  }
  unsigned char buffer[kReadBufferSize] = {};
  DWORD type = 0;
  DWORD size = kReadBufferSize;
  if (RegQueryValueExA(handle_, value.name().c_str(), nullptr, &type, buffer, &size) != ERROR_SUCCESS) {
    value.Clear();
    return false;
  }
  switch (type) {
    case REG_SZ:
    case REG_BINARY: {
      const char* bytes = reinterpret_cast<const char*>(buffer);
      const char* end = bytes + std::min(size, kReadBufferSize);
      // Ends at the first zero byte, or at the stored size if there is none, as Write stores text
      // without a terminator. Binary data is read the same way: the bytes 41 00 42 give "A".
      value.SetText(std::string(bytes, std::find(bytes, end, '\0')));
      return true;
    }
    case REG_DWORD: {
      // A shorter DWORD reads the zeroes that follow it in the buffer.
      DWORD number;
      std::memcpy(&number, buffer, sizeof number);
      value.SetNumber(number);
      return true;
    }
    default:
      value.Clear();
      return false;
  }
}

bool RegistryKey::Write(const RegistryValue& value) {
  if (handle_ == nullptr) return false;
  const char* name = value.name().c_str();
  switch (value.kind()) {
    case RegistryValue::Kind::Text: {
      const std::string& text = value.text();
      return RegSetValueExA(handle_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    }
    case RegistryValue::Kind::Number: {
      DWORD number = value.number();
      return RegSetValueExA(handle_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                            sizeof number) == ERROR_SUCCESS;
    }
    case RegistryValue::Kind::Binary: {
      const auto& binary = value.binary();
      return RegSetValueExA(handle_, name, 0, REG_BINARY, binary.empty() ? nullptr : binary.data(),
                            static_cast<DWORD>(binary.size())) == ERROR_SUCCESS;
    }
    case RegistryValue::Kind::None:
      break;
  }
  return false;
}

// The new key is closed at once and handle_ stays on the parent, so working in the sub-key takes
// an Open with its path. A sub-key that exists already counts as success.
bool RegistryKey::CreateSubKey(std::string_view name, Mode mode) {
  if (handle_ == nullptr || name.empty()) return false;
  mode_ = Normalized(mode);
  HKEY key = nullptr;
  LONG result = RegCreateKeyExA(handle_, std::string(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                AccessFor(mode_), nullptr, &key, nullptr);
  if (key == nullptr) return false;
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// An empty name would open this key itself and delete everything below it. After a false result
// part of the tree may be gone.
bool RegistryKey::DeleteSubKey(std::string_view name) {
  if (handle_ == nullptr || name.empty()) return false;
  return DeleteKeyTree(handle_, std::string(name).c_str()) == ERROR_SUCCESS;
}

// In the registry an empty name means the key's default value, which is refused here as it is in
// Read.
bool RegistryKey::DeleteValue(std::string_view name) {
  if (handle_ == nullptr || name.empty()) return false;
  return RegDeleteValueA(handle_, std::string(name).c_str()) == ERROR_SUCCESS;
}
