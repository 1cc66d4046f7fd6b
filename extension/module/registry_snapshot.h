// For the tests: every key and value below the registry roots, as sorted lines, so two
// states of the registry can be compared whole.
#pragma once

#include <set>
#include <string>

#include "platform/registry/registry.h"

namespace registry_snapshot {

inline void Walk(HKEY key, const std::string& name, std::set<std::string>& lines) {
  lines.insert(name);
  std::string value_name(16384, '\0');
  for (DWORD i = 0;; ++i) {
    DWORD name_length = static_cast<DWORD>(value_name.size());
    DWORD type = 0;
    BYTE data[4096];
    DWORD size = sizeof data;
    if (RegEnumValueA(key, i, value_name.data(), &name_length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 2)) text.replace(at, 1, "\\0");
    lines.insert(name + " | " + std::string(value_name.data(), name_length) + " = " + std::to_string(type) + ":" +
                 text);
  }
  char child[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof child;
    if (RegEnumKeyExA(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub_key = nullptr;
    if (RegOpenKeyExA(key, std::string(child, length).c_str(), 0, KEY_READ, &sub_key) != ERROR_SUCCESS) continue;
    Walk(sub_key, name + "\\" + std::string(child, length), lines);
    RegCloseKey(sub_key);
  }
}

}  // namespace registry_snapshot

// The keys and values of HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
inline std::set<std::string> RegistrySnapshot() {
  std::set<std::string> lines;
  registry_snapshot::Walk(HKEY_CLASSES_ROOT, "HKCR", lines);
  registry_snapshot::Walk(HKEY_LOCAL_MACHINE, "HKLM", lines);
  registry_snapshot::Walk(HKEY_CURRENT_USER, "HKCU", lines);
  return lines;
}
