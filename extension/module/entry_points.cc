// The four entry points the extension exports, and nothing else (tavisko.map): the
// browser finds the extension through the registry, loads it with dlopen and calls
// these.
#include <string>

#include "extension/core/module_lock.h"
#include "extension/module/class_objects.h"
#include "extension/module/registration.h"
#include "platform/base/module_loader.h"

namespace {

// The full path of this file as it was loaded; empty when the loader does not know it.
std::string ModulePath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<const char*>(&ModulePath), &module)) {
    return {};
  }
  std::string path(256, '\0');
  while (true) {
    const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);  // cut to fit: again with room for more
  }
}

}  // namespace

extern "C" HRESULT DllCanUnloadNow() { return ModuleLockCount().Count() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return GetModuleClassObject(rclsid, riid, ppv);
}

extern "C" HRESULT DllRegisterServer() { return RegisterModule(ModulePath()); }

extern "C" HRESULT DllUnregisterServer() { return UnregisterModule(ModulePath()); }
