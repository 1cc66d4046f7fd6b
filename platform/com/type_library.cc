/*
 * Writes and removes the registry entries under HKEY_CLASSES_ROOT that describe type libraries,
 * their interfaces and classes. Registration goes from the parent key down and stops at the first
 * failure, leaving the keys already written in place. Removal builds the matching list of paths
 * with children ahead of parents and passes over those that are absent, so it also works after a
 * partial registration. Both directions share the same path helpers, which keeps them in step.
 */
#include "platform/com/type_library.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"

namespace {

struct Value {
  const char* name;  // null: the default value
  std::string text;
};

// Creates the key, or opens it if it exists, then writes the values as strings. An empty list
// leaves just the key. If creation fails, the loop ends before its first write and the creation
// error is returned.
HRESULT SetKey(const std::string& path, const std::vector<Value>& values) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &key, nullptr);
  for (const Value& value : values) {
    if (status != ERROR_SUCCESS) break;
    // REG_SZ data includes its terminating zero, hence the extra byte: "1.0" is stored as 4 bytes.
    status = RegSetValueExA(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                            static_cast<DWORD>(value.text.size() + 1));
  }
  if (key != nullptr) RegCloseKey(key);
  return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// Deletes the keys in order, so a leaf must come before its branch. A key that is
// gone already or still has sub-keys is passed over.
HRESULT DeleteKeys(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // RegDeleteKey does not remove a key that has sub-keys, so a parent shared with other entries
    // stays as it is.
    LSTATUS status = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && status != ERROR_ACCESS_DENIED)
      return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
  }
  return S_OK;
}

std::string Version(const TypeLibraryDescription& library) {
  return std::to_string(library.major_version) + "." + std::to_string(library.minor_version);
}

std::string LibraryKey(const TypeLibraryDescription& library) { return "TypeLib\\" + GuidToString(library.libid); }
std::string InterfaceKey(const InterfaceDescription* itf) { return "Interface\\" + GuidToString(itf->iid); }
std::string ClassKey(const ClassRegistration& entry) { return "CLSID\\" + GuidToString(entry.clsid); }

// The keys below CLSID\{CLSID} that `entry` writes, with their default values.
std::vector<std::pair<std::string, std::string>> ClassSubKeys(const ClassRegistration& entry) {
  std::vector<std::pair<std::string, std::string>> keys;
  if (!entry.prog_id.empty()) keys.emplace_back("ProgID", entry.prog_id);
  if (!entry.version_independent_prog_id.empty())
    keys.emplace_back("VersionIndependentProgID", entry.version_independent_prog_id);
  // The empty text marks a key whose presence is the whole message; RegisterClassEntries then
  // writes no default value for it.
  if (entry.programmable) keys.emplace_back("Programmable", "");
  if (!entry.inproc_server.empty()) keys.emplace_back("InprocServer32", entry.inproc_server);
  if (!entry.local_server.empty()) keys.emplace_back("LocalServer32", entry.local_server);
  if (entry.libid != nullptr) keys.emplace_back("TypeLib", GuidToString(*entry.libid));
  return keys;
}

}  // namespace

HRESULT RegisterTypeLibrary(const TypeLibraryDescription& library) {
  // The version is a key of its own below the library, so versions 1.0 and 2.0 of one library can
  // be registered side by side.
  HRESULT hr = SetKey(LibraryKey(library) + "\\" + Version(library), {{nullptr, std::string(library.name)}});
  for (const InterfaceDescription* itf : library.interfaces) {
    if (FAILED(hr)) break;
    hr = SetKey(InterfaceKey(itf), {{nullptr, std::string(itf->name)}});
    if (SUCCEEDED(hr))
      hr = SetKey(InterfaceKey(itf) + "\\TypeLib",
                  {{nullptr, GuidToString(library.libid)}, {"Version", Version(library)}});
  }
  return hr;
}

// Needs the same interface list and version that were registered, since the paths are rebuilt from
// the description. The library key comes last and survives if another version is still below it.
HRESULT UnregisterTypeLibrary(const TypeLibraryDescription& library) {
  std::vector<std::string> keys;
  for (const InterfaceDescription* itf : library.interfaces) {
    keys.push_back(InterfaceKey(itf) + "\\TypeLib");
    keys.push_back(InterfaceKey(itf));
  }
  keys.push_back(LibraryKey(library) + "\\" + Version(library));
  keys.push_back(LibraryKey(library));
  return DeleteKeys(keys);
}

// Writes the class key first, then its sub-keys, then the top-level ProgID keys that lead back to
// the CLSID. Empty fields and null pointers are left out, so a class without a ProgID gets only
// its CLSID entries.
HRESULT RegisterClassEntries(const ClassRegistration& entry) {
  std::string clsid = GuidToString(entry.clsid);
  std::vector<Value> values{{nullptr, std::string(entry.name)}};
  if (entry.appid != nullptr) values.push_back({"AppID", GuidToString(*entry.appid)});
  HRESULT hr = SetKey(ClassKey(entry), values);
  for (const auto& [name, text] : ClassSubKeys(entry)) {
    if (FAILED(hr)) return hr;
    std::vector<Value> sub_values;
    if (!text.empty()) sub_values.push_back({nullptr, text});
    // The threading model applies only to an in-process server, so it is stored with that sub-key
    // and no other.
    if (name == "InprocServer32" && !entry.threading_model.empty())
      sub_values.push_back({"ThreadingModel", std::string(entry.threading_model)});
    hr = SetKey(ClassKey(entry) + "\\" + name, sub_values);
  }
  if (SUCCEEDED(hr) && !entry.prog_id.empty()) {
    std::string key(entry.prog_id);
    hr = SetKey(key, {{nullptr, std::string(entry.name)}});
    if (SUCCEEDED(hr)) hr = SetKey(key + "\\CLSID", {{nullptr, clsid}});
  }
  if (SUCCEEDED(hr) && !entry.version_independent_prog_id.empty()) {
    std::string key(entry.version_independent_prog_id);
    // Falls back to the class name when no separate name is given for the version-independent
    // entry.
    std::string_view name = entry.version_independent_name.empty() ? entry.name : entry.version_independent_name;
    hr = SetKey(key, {{nullptr, std::string(name)}});
    if (SUCCEEDED(hr)) hr = SetKey(key + "\\CLSID", {{nullptr, clsid}});
    // CurVer leads from the version-independent ProgID to the versioned one, so it is written only
    // when there is one to name.
    if (SUCCEEDED(hr) && !entry.prog_id.empty()) hr = SetKey(key + "\\CurVer", {{nullptr, std::string(entry.prog_id)}});
  }
  return hr;
}

HRESULT UnregisterClassEntries(const ClassRegistration& entry) {
  std::vector<std::string> keys;
  // Takes the sub-key names from the same helper as registration, so a key added there is removed
  // here too.
  for (const auto& sub_key : ClassSubKeys(entry)) keys.push_back(ClassKey(entry) + "\\" + sub_key.first);
  keys.push_back(ClassKey(entry));
  if (!entry.prog_id.empty()) {
    keys.push_back(std::string(entry.prog_id) + "\\CLSID");
    keys.push_back(std::string(entry.prog_id));
  }
  if (!entry.version_independent_prog_id.empty()) {
    std::string key(entry.version_independent_prog_id);
    keys.push_back(key + "\\CLSID");
    // Listed even when registration had no ProgID to store in it; a missing key is simply passed
    // over.
    keys.push_back(key + "\\CurVer");
    keys.push_back(key);
  }
  return DeleteKeys(keys);
}
