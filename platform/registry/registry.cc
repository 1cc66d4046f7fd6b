// The Reg* functions: handle and argument checks, rights, and the Windows conventions
// for buffers and sizes, over the hives.
#include "platform/registry/registry.h"

#include <cstring>
#include <vector>

#include "platform/base/path.h"
#include "platform/base/user_state.h"
#include "platform/registry/handle_table.h"
#include "platform/registry/hive.h"
#include "platform/registry/key_name.h"

namespace {

constexpr char kUserHive[] = "user.db";
constexpr char kMachineHive[] = "machine.db";

struct PredefinedRoot {
  HKEY handle;
  const char* name;
  const char* file;
};

const PredefinedRoot kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", kMachineHive},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kUserHive},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kMachineHive},
    {HKEY_USERS, "HKEY_USERS", kMachineHive},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", kMachineHive},
};

const PredefinedRoot* FindRoot(HKEY handle) {
  for (const PredefinedRoot& root : kRoots) {
    if (root.handle == handle) return &root;
  }
  return nullptr;
}

// The roots a new hive file is made with.
std::vector<std::string> RootsOfHive(const std::string& root_name) {
  const char* file = nullptr;
  for (const PredefinedRoot& root : kRoots) {
    if (root_name == root.name) file = root.file;
  }
  std::vector<std::string> roots;
  for (const PredefinedRoot& root : kRoots) {
    if (file != nullptr && std::strcmp(root.file, file) == 0) roots.emplace_back(root.name);
  }
  return roots;
}

// The hive file whose damage the thread's last call met. Static state may call the
// registry while the process ends, after this thread's own objects are gone: from then
// on the file is no longer recorded (`damaged_hive_gone` needs no destruction itself).
thread_local bool damaged_hive_gone = false;
struct DamagedHive {
  std::string file;
  ~DamagedHive() { damaged_hive_gone = true; }
};
thread_local DamagedHive damaged_hive;

void RecordDamagedHive(std::string_view file) {
  if (!damaged_hive_gone) damaged_hive.file = file;
}

// The key a handle refers to, resolved in its hive.
class Target {
 public:
  // ERROR_INVALID_HANDLE unless `handle` is a predefined root or open.
  DWORD Resolve(HKEY handle) {
    if (const PredefinedRoot* root = FindRoot(handle)) {
      key_.hive = JoinPath(UserStateFolder(UserState::kRegistry), root->file);
      key_.root = root->name;
      key_.access = KEY_ALL_ACCESS;
      is_root_ = true;
      return ERROR_SUCCESS;
    }
    std::optional<OpenKey> key = FindHandle(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    key_ = std::move(*key);
    return ERROR_SUCCESS;
  }

  bool Allows(REGSAM rights) const { return (key_.access & rights) == rights; }

  // Resolve, then ERROR_ACCESS_DENIED unless the handle has `rights`: the start of
  // every call on an open key.
  DWORD Begin(HKEY handle, REGSAM rights) {
    DWORD error = Resolve(handle);
    if (error == ERROR_SUCCESS && !Allows(rights)) error = ERROR_ACCESS_DENIED;
    return error;
  }

  // Connects to the hive and finds the key's id. The hive file is checked at its path
  // when `opening` (a new handle comes of the call) or for a root; a handle's file was
  // checked when the handle was opened.
  DWORD Connect(bool opening = false) {
    DWORD error = opening || is_root_ ? ConnectHive() : HiveOfHandle(key_.hive, key_.file, Roots(), &hive_);
    if (error == ERROR_SUCCESS && is_root_) error = hive_->RootKey(key_.root, &key_.key);
    return error;
  }

  // Connects to the hive, checking that it is still the file at its path, and finds the
  // key at `path` below this key; below a root in one look-up together with the root.
  DWORD ConnectAndOpen(const std::vector<std::string>& path, KeyId* key) {
    DWORD error = ConnectHive();
    if (error != ERROR_SUCCESS) return error;
    return is_root_ ? hive_->OpenKeyBelowRoot(key_.root, path, key) : hive_->OpenKey(key_.key, path, key);
  }

  Hive& hive() { return *hive_; }
  KeyId key() const { return key_.key; }

  // A handle to `key` of the same hive.
  HKEY NewHandle(KeyId key, REGSAM access) const {
    return AddHandle(OpenKey{key_.hive, key_.root, key, access, hive_->file()});
  }

  // Records the outcome for RegistryDamagedHiveFile.
  LSTATUS Finish(DWORD status) const {
    if (status != ERROR_SUCCESS) RecordDamagedHive(status == ERROR_BADDB ? key_.hive : "");
    return static_cast<LSTATUS>(status);
  }

 private:
  std::function<std::vector<std::string>()> Roots() const {
    return [this] { return RootsOfHive(key_.root); };
  }
  DWORD ConnectHive() { return HiveForThisThread(key_.hive, Roots(), &hive_); }

  OpenKey key_;
  bool is_root_ = false;
  Hive* hive_ = nullptr;
};

LSTATUS Fail(DWORD status) {
  RecordDamagedHive("");
  return static_cast<LSTATUS>(status);
}

// Copies a name and its terminator when `*size` characters hold both; the length
// without terminator goes to *size.
DWORD CopyName(const std::string& name, char* buffer, DWORD* size) {
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The RegQueryValueExA convention for type, data and size.
DWORD CopyValue(const StoredValue& value, DWORD* type, BYTE* data, DWORD* size) {
  if (type != nullptr) *type = value.type;
  if (size == nullptr) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(value.data.size());
  if (data != nullptr) {
    if (needed > *size) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed > 0) std::memcpy(data, value.data.data(), needed);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

// Seconds since the Unix epoch as 100 ns ticks since 1601-01-01.
uint64_t FileTimeFromUnix(int64_t seconds) {
  constexpr int64_t kEpochDifference = 11644473600;
  return static_cast<uint64_t>(seconds + kEpochDifference) * 10000000u;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      HKEY* phkResult) {
  if (phkResult == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *phkResult = nullptr;
  if (ulOptions != 0) return Fail(ERROR_INVALID_PARAMETER);
  Target target;
  DWORD error = target.Resolve(hKey);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::vector<std::string> path;
  error = SplitKeyPath(lpSubKey, &path);
  if (error != ERROR_SUCCESS) return Fail(error);
  KeyId key = 0;
  error = target.ConnectAndOpen(path, &key);
  if (error == ERROR_SUCCESS) *phkResult = target.NewHandle(key, samDesired);
  return target.Finish(error);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                        DWORD dwOptions, REGSAM samDesired, const void* lpSecurityAttributes,
                        HKEY* phkResult, DWORD* lpdwDisposition) {
  if (phkResult == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *phkResult = nullptr;
  if (Reserved != 0 || dwOptions != REG_OPTION_NON_VOLATILE) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Target target;
  DWORD error = target.Resolve(hKey);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::vector<std::string> path;
  error = SplitKeyPath(lpSubKey, &path);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (!path.empty() && !target.Allows(KEY_CREATE_SUB_KEY)) return Fail(ERROR_ACCESS_DENIED);
  KeyId key = 0;
  bool created = false;
  error = target.Connect(true);
  if (error == ERROR_SUCCESS) error = target.hive().CreateKey(target.key(), path, &key, &created);
  if (error == ERROR_SUCCESS) {
    *phkResult = target.NewHandle(key, samDesired);
    if (lpdwDisposition != nullptr) {
      *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
  }
  return target.Finish(error);
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType,
                         BYTE* lpData, DWORD* lpcbData) {
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Target target;
  DWORD error = target.Begin(hKey, KEY_QUERY_VALUE);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::string_view name;
  error = CheckValueName(lpValueName, &name);
  if (error != ERROR_SUCCESS) return Fail(error);
  StoredValue value;
  error = target.Connect();
  if (error == ERROR_SUCCESS) error = target.hive().QueryValue(target.key(), name, &value);
  if (error == ERROR_SUCCESS) error = CopyValue(value, lpType, lpData, lpcbData);
  return target.Finish(error);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
  if (Reserved != 0 || (lpData == nullptr && cbData != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Target target;
  DWORD error = target.Begin(hKey, KEY_SET_VALUE);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::string_view name;
  error = CheckValueName(lpValueName, &name);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::string_view data(reinterpret_cast<const char*>(lpData), lpData == nullptr ? 0 : cbData);
  error = target.Connect();
  if (error == ERROR_SUCCESS) error = target.hive().SetValue(target.key(), name, dwType, data);
  return target.Finish(error);
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  Target target;
  DWORD error = target.Begin(hKey, KEY_SET_VALUE);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::string_view name;
  error = CheckValueName(lpValueName, &name);
  if (error != ERROR_SUCCESS) return Fail(error);
  error = target.Connect();
  if (error == ERROR_SUCCESS) error = target.hive().DeleteValue(target.key(), name);
  return target.Finish(error);
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD* lpcchName,
                      DWORD* lpReserved, LPSTR lpClass, DWORD* lpcchClass,
                      void* lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Target target;
  DWORD error = target.Begin(hKey, KEY_ENUMERATE_SUB_KEYS);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::string name;
  int64_t written = 0;
  error = target.Connect();
  if (error == ERROR_SUCCESS) error = target.hive().EnumKey(target.key(), dwIndex, &name, &written);
  if (error == ERROR_SUCCESS) error = CopyName(name, lpName, lpcchName);
  if (error == ERROR_SUCCESS) {
    if (lpcchClass != nullptr) {
      if (lpClass != nullptr && *lpcchClass > 0) lpClass[0] = '\0';
      *lpcchClass = 0;
    }
    if (lpftLastWriteTime != nullptr) {
      uint64_t file_time = FileTimeFromUnix(written);
      std::memcpy(lpftLastWriteTime, &file_time, sizeof file_time);
    }
  }
  return target.Finish(error);
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, DWORD* lpcchValueName,
                      DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
      (lpData != nullptr && lpcbData == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Target target;
  DWORD error = target.Begin(hKey, KEY_QUERY_VALUE);
  if (error != ERROR_SUCCESS) return Fail(error);
  StoredValue value;
  error = target.Connect();
  if (error == ERROR_SUCCESS) error = target.hive().EnumValue(target.key(), dwIndex, &value);
  if (error == ERROR_SUCCESS) error = CopyName(value.name, lpValueName, lpcchValueName);
  if (error == ERROR_SUCCESS) error = CopyValue(value, lpType, lpData, lpcbData);
  return target.Finish(error);
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (lpSubKey == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  Target target;
  DWORD error = target.Resolve(hKey);
  if (error != ERROR_SUCCESS) return Fail(error);
  std::vector<std::string> path;
  error = SplitKeyPath(lpSubKey, &path);
  if (error != ERROR_SUCCESS) return Fail(error);
  error = target.Connect();
  if (error == ERROR_SUCCESS) error = target.hive().DeleteKey(target.key(), path);
  return target.Finish(error);
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (FindRoot(hKey) != nullptr || RemoveHandle(hKey)) return ERROR_SUCCESS;
  return Fail(ERROR_INVALID_HANDLE);
}

std::string RegistryHiveFile(HKEY root) {
  if (const PredefinedRoot* predefined = FindRoot(root)) {
    return JoinPath(UserStateFolder(UserState::kRegistry), predefined->file);
  }
  std::optional<OpenKey> key = FindHandle(root);
  return key ? key->hive : "";
}

std::string RegistryDamagedHiveFile() { return damaged_hive_gone ? std::string() : damaged_hive.file; }
