/*
 * Collects the COM classes that extensions have registered for the browser by walking registry
 * keys and keeping the names that parse as GUIDs. ReadRegisteredExtensions builds one list per
 * kind of extension. The readers go over kRoots in order, open their key below the root through
 * OpenKey and skip a root where it does not open. A class seen before is not added again, so its
 * first place in the list stands. No error reaches the caller: what cannot be read is left out of
 * the lists.
 */
#include "platform/web/host/extension_registry.h"

#include <algorithm>
#include <optional>

#include "platform/registry/registry.h"
#include "platform/web/host/extension_contracts.h"

namespace {

// An open key, closed when it goes; null when the key does not open.
class OpenKey {
 public:
  OpenKey(HKEY parent, const std::string& path) {
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

std::vector<std::string> SubKeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyExA overwrites `length` with the length of the name it found, so the full buffer
    // size is set again for each index. Any failure, not just the end of the list, ends the loop
    // with the names gathered so far.
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  // A value name can have up to 16383 characters, so this holds the longest one with its
  // terminator.
  std::string name(16384, '\0');
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumValueA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name.data(), length);
  }
  return names;
}

// A text value without its terminator; nullopt when it is missing or not text.
std::optional<std::string> TextValue(HKEY key, const char* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::string text(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The stored size normally counts the terminator, but a value can also be written without one,
  // so trailing nulls are stripped rather than one character cut: "abc" stored as 4 bytes leaves 3
  // characters.
  text.resize(size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

void AddOnce(std::vector<CLSID>& list, const CLSID& clsid) {
  if (std::find(list.begin(), list.end(), clsid) == list.end()) list.push_back(clsid);
}

// The registry roots an extension may register itself under, machine-wide first.
const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};

std::vector<CLSID> GuidSubKeys(const char* path) {
  std::vector<CLSID> result;
  for (HKEY root : kRoots) {
    OpenKey key(root, path);
    if (!key) continue;
    for (const std::string& name : SubKeyNames(key.get())) {
      if (auto clsid = GuidFromString(name)) AddOnce(result, *clsid);
    }
  }
  return result;
}

std::vector<CLSID> GuidValueNames(const char* path) {
  std::vector<CLSID> result;
  for (HKEY root : kRoots) {
    OpenKey key(root, path);
    if (!key) continue;
    for (const std::string& name : ValueNames(key.get())) {
      if (auto clsid = GuidFromString(name)) AddOnce(result, *clsid);
    }
  }
  return result;
}

std::string ClassName(const CLSID& clsid) {
  OpenKey key(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid));
  if (!key) return {};
  // A null name reads the key's default value. A class without one gets an empty name and is still
  // listed.
  return TextValue(key.get(), nullptr).value_or("");
}

std::vector<ExplorerBarEntry> ExplorerBars() {
  std::vector<CLSID> classes;
  // Classes that implement one of the explorer-bar categories.
  OpenKey all_classes(HKEY_CLASSES_ROOT, "CLSID");
  if (all_classes) {
    for (const std::string& name : SubKeyNames(all_classes.get())) {
      auto clsid = GuidFromString(name);
      if (!clsid) continue;
      for (const GUID& category : {CATID_InfoBand, CATID_CommBand}) {
        // The key's existence is the whole test. A class in both categories passes twice, and
        // AddOnce keeps one entry.
        OpenKey implemented(all_classes.get(), name + "\\Implemented Categories\\" + GuidToString(category));
        if (implemented) AddOnce(classes, *clsid);
      }
    }
  }
  for (const CLSID& clsid : GuidSubKeys(kExplorerBarsKey)) AddOnce(classes, clsid);

  std::vector<ExplorerBarEntry> bars;
  for (const CLSID& clsid : classes) bars.push_back({clsid, ClassName(clsid)});
  return bars;
}

// Items that run a COM object: the generic handler as Clsid, the object as
// ClsidExtension, and a text to show.
std::vector<ToolsMenuItem> ToolsMenuItems() {
  std::vector<ToolsMenuItem> items;
  for (HKEY root : kRoots) {
    OpenKey extensions(root, kExtensionsKey);
    if (!extensions) continue;
    for (const std::string& name : SubKeyNames(extensions.get())) {
      auto id = GuidFromString(name);
      if (!id) continue;
      // Only accepted items count as seen, so an incomplete machine-wide entry does not hide a
      // complete one that the user has under the same GUID.
      if (std::any_of(items.begin(), items.end(), [&](const ToolsMenuItem& item) { return item.id == *id; })) {
        continue;
      }
      OpenKey item(extensions.get(), name);
      auto handler = GuidFromString(TextValue(item.get(), "Clsid").value_or(""));
      auto command = GuidFromString(TextValue(item.get(), "ClsidExtension").value_or(""));
      auto text = TextValue(item.get(), "MenuText");
      if (!text) text = TextValue(item.get(), "ButtonText");
      // A missing or malformed Clsid leaves `handler` without a value, which also compares unequal
      // here. A MenuText that exists but is empty drops the item, since ButtonText is tried only
      // when MenuText is missing.
      if (handler != CLSID_ToolbarExtExec || !command || !text || text->empty()) continue;
      items.push_back({*id, *text, TextValue(item.get(), "MenuStatusBar").value_or(""), *command});
    }
  }
  return items;
}

}  // namespace

RegisteredExtensions ReadRegisteredExtensions() {
  return {GuidSubKeys(kHelperObjectsKey), GuidValueNames(kToolbarKey), ExplorerBars(), ToolsMenuItems()};
}
