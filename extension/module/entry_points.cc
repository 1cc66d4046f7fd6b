// The four entry points the extension exports, and nothing else (tavisko.map): the
// browser finds the extension through the registry, loads it with dlopen and calls
// these.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "extension/core/module_lock.h"
#include "extension/module/class_objects.h"
#include "extension/module/registration.h"

namespace {

// The full path of this file as it was loaded.
std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::string(info.dli_fname) : path.lexically_normal().string();
}

}  // namespace

extern "C" HRESULT DllCanUnloadNow() { return ModuleLockCount().Count() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return GetModuleClassObject(rclsid, riid, ppv);
}

extern "C" HRESULT DllRegisterServer() { return RegisterModule(ModulePath()); }

extern "C" HRESULT DllUnregisterServer() { return UnregisterModule(ModulePath()); }
