// Test support: a module that the loader's tests load, which asks the loader for its
// own handle and file the way the extension does.
#include "platform/base/module_loader.h"

// This module's handle, found through an address inside it; null on failure.
extern "C" HMODULE TestModuleHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<const char*>(&TestModuleHandle), &module);
  return module;
}

// The file this module came from, in `buffer`; GetModuleFileNameA's result.
extern "C" DWORD TestModuleFile(char* buffer, DWORD size) {
  return GetModuleFileNameA(TestModuleHandle(), buffer, size);
}
