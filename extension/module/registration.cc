#include "extension/module/registration.h"

#include <vector>

#include "extension/core/interfaces.h"
#include "extension/module/class_table.h"
#include "extension/module/registry_script.h"
#include "platform/base/path.h"
#include "platform/com/type_library.h"
#include "platform/web/host/extension_registry.h"

namespace {

// What the browser reads to offer the toolbar and the side panel.
std::vector<ScriptKey> BrowserBarsScript() {
  return {
      {HKEY_LOCAL_MACHINE, kToolbarKey, KeyRole::kShared, {EmptyBinaryValue(GuidToString(CLSID_TBARTavisko))}},
      {HKEY_CURRENT_USER, std::string(kExplorerBarsKey) + "\\" + GuidToString(CLSID_VBANDTavisko), KeyRole::kOwned,
       {}},
  };
}

// The class's entries under its CLSID key's "Implemented Categories".
std::vector<ScriptKey> CategoriesScript(const ClassEntry& entry) {
  std::vector<ScriptKey> script;
  if (entry.categories.empty()) return script;
  const std::string categories_key = "CLSID\\" + GuidToString(entry.clsid) + "\\Implemented Categories";
  script.push_back({HKEY_CLASSES_ROOT, categories_key, KeyRole::kWritten, {}});
  for (const GUID& category : entry.categories)
    script.push_back({HKEY_CLASSES_ROOT, categories_key + "\\" + GuidToString(category), KeyRole::kWritten, {}});
  return script;
}

// Where the registered type library lives (the extension file) and its help folder,
// beside what the type-library registration writes for the library and interfaces.
std::vector<ScriptKey> TypeLibraryFileScript(const std::string& module_path) {
  const std::string version_key = "TypeLib\\" + GuidToString(LIBID_TAVISKOLib) + "\\1.0";
  const std::string folder = ParentFolder(module_path);
  return {
      {HKEY_CLASSES_ROOT, version_key + "\\0", KeyRole::kWritten, {}},
      {HKEY_CLASSES_ROOT, version_key + "\\0\\win32", KeyRole::kWritten, {TextValue("", module_path)}},
      {HKEY_CLASSES_ROOT, version_key + "\\HELPDIR", KeyRole::kWritten, {TextValue("", folder)}},
  };
}

}  // namespace

HRESULT RegisterModule(const std::string& module_path) {
  RunRegistryScript(BrowserBarsScript(), ScriptMode::kRegister);

  for (const ClassEntry& entry : ClassTable()) {
    HRESULT hr = RunRegistryScript(entry.script(module_path), ScriptMode::kRegister);
    if (SUCCEEDED(hr)) hr = RunRegistryScript(CategoriesScript(entry), ScriptMode::kRegister);
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = RegisterTypeLibrary(kTaviskoTypeLibrary);
  if (SUCCEEDED(hr)) hr = RunRegistryScript(TypeLibraryFileScript(module_path), ScriptMode::kRegister);
  return hr;
}

HRESULT UnregisterModule(const std::string& module_path) {
  RunRegistryScript(BrowserBarsScript(), ScriptMode::kUnregister);

  HRESULT result = S_OK;
  auto keep_first_failure = [&result](HRESULT hr) {
    if (SUCCEEDED(result)) result = hr;
  };
  for (const ClassEntry& entry : ClassTable()) {
    keep_first_failure(RunRegistryScript(CategoriesScript(entry), ScriptMode::kUnregister));
    keep_first_failure(RunRegistryScript(entry.script(module_path), ScriptMode::kUnregister));
  }
  // The file's keys first: the library's version key is removed only once it is empty.
  keep_first_failure(RunRegistryScript(TypeLibraryFileScript(module_path), ScriptMode::kUnregister));
  keep_first_failure(UnregisterTypeLibrary(kTaviskoTypeLibrary));
  return result;
}
