#include "platform/base/module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/path.h"

namespace {

// The file of every module handed out, by the system's handle.
class ModuleFiles {
 public:
  // Keeps the file first remembered for a handle.
  void Remember(void* handle, std::string file) {
    std::lock_guard lock(mutex_);
    files_.try_emplace(handle, std::move(file));
  }
  std::optional<std::string> FileOf(const void* handle) {
    std::lock_guard lock(mutex_);
    auto found = files_.find(const_cast<void*>(handle));
    if (found == files_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::mutex mutex_;
  std::map<void*, std::string> files_;  // guarded by mutex_
};

// Lives as long as the process, as the modules do.
ModuleFiles& Files() {
  static ModuleFiles* files = new ModuleFiles;
  return *files;
}

// The file the system loaded for `handle`: the name it was opened by, or found by on the
// library path; the program itself has none of its own.
std::string LoadedFile(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  if (map->l_name == nullptr || map->l_name[0] == '\0') return ExecutablePath();
  return AbsolutePath(map->l_name);
}

HMODULE Remembered(void* handle) {
  if (!Files().FileOf(handle)) Files().Remember(handle, LoadedFile(handle));
  return static_cast<HMODULE>(handle);
}

}  // namespace

HMODULE LoadLibraryA(const char* path) {
  void* handle = path == nullptr ? nullptr : dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return Remembered(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || !Files().FileOf(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* entry = name == nullptr ? nullptr : dlsym(module, name);
  if (entry == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(entry);
}

BOOL GetModuleHandleExA(DWORD flags, const char* name, HMODULE* module) {
  if (module == nullptr || (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(name, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // The handle of a module that is loaded already, found by the name it was loaded by;
  // the reference the lookup took is given back at once.
  const bool program = map->l_name == nullptr || map->l_name[0] == '\0';
  void* handle = dlopen(program ? nullptr : map->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  dlclose(handle);
  *module = Remembered(handle);
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, char* filename, DWORD size) {
  const std::optional<std::string> file = module == nullptr ? ExecutablePath() : Files().FileOf(module);
  if (!file || file->empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0 || filename == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (file->size() < size) {
    std::copy(file->begin(), file->end(), filename);
    filename[file->size()] = '\0';
    return static_cast<DWORD>(file->size());
  }
  std::copy_n(file->begin(), size - 1, filename);
  filename[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
