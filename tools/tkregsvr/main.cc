// tkregsvr: registers an in-process server by calling its DllRegisterServer
// (or, with -u, unregisters it by calling DllUnregisterServer).
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/hresult.h"

namespace {

// Exit statuses: 1 when the library can't be loaded, lacks the entry point or reports failure, 2
// when the arguments are wrong and nothing was loaded.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "usage: tkregsvr [-u] LIBRARY\n"
    "  calls the library's DllRegisterServer, or with -u its DllUnregisterServer\n";

constexpr char kHelp[] =
    "tkregsvr registers an in-process server, such as the extension Tavisko.so, in this\n"
    "user's registry, so that the browser finds and loads it; it ends by itself as soon as\n"
    "the library has answered.\n";

using EntryPoint = HRESULT (*)();

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  const char* library = nullptr;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    // -u is taken once and only before the library, so "lib.so -u" ends in the usage error.
    if (std::strcmp(argv[i], "-u") == 0 && !unregister && library == nullptr) {
      unregister = true;
    } else if (library == nullptr && argv[i][0] != '-') {
      library = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return kUsageError;
    }
  }
  if (library == nullptr) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }

  const char* entry_name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // A file name, never a search of the library path; made absolute because the server
  // registers the path it was loaded from.
  std::error_code error;
  // This overload reports failure through error instead of throwing. It doesn't check that the
  // file exists; a missing one fails in dlopen.
  std::string path = std::filesystem::absolute(library, error).string();
  // RTLD_NOW makes unresolved functions fail here, with a message, rather than in the middle of
  // the registration.
  void* handle = error ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror can only describe a dlopen that ran, so a failed absolute brings its own message.
    std::fprintf(stderr, "tkregsvr: cannot load %s: %s\n", library, error ? error.message().c_str() : dlerror());
    return kFailed;
  }
  auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, entry_name));
  if (entry == nullptr) {
    std::fprintf(stderr, "tkregsvr: %s has no %s\n", library, entry_name);
    return kFailed;
  }
  HRESULT hr = entry();
  // FAILED tests for a negative value, so success codes other than S_OK, such as S_FALSE, also
  // exit with 0.
  if (FAILED(hr)) {
    std::fprintf(stderr, "tkregsvr: %s in %s failed: 0x%08" PRIX32 "\n", entry_name, library,
                 static_cast<uint32_t>(hr));
    return kFailed;
  }
  std::printf("%s in %s succeeded.\n", entry_name, library);
  return 0;
}
