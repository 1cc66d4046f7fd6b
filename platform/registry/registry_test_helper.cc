// A second process for registry_test, so that tests cross real process boundaries.
//   get KEY NAME        prints the REG_SZ value NAME of HKCU\KEY, or "error N"
//   get-at-exit KEY NAME  prints it, and again from a static destructor at exit
//   set KEY NAME TEXT   sets it (REG_SZ, with terminator)
//   delete KEY          deletes HKCU\KEY (which has no sub-keys)
//   count KEY N         sets DWORD values "n" and "twice" (2n) to 1..N, one write each
//   watch KEY N         reads them until n reaches N; fails on any error, on n going
//                       back, or on "twice" lagging behind n after n was read
// Exits 0 on success.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/registry/registry.h"

namespace {

int Fail(const char* what, LSTATUS status) {
  std::printf("error %d in %s\n", static_cast<int>(status), what);
  return 1;
}

LSTATUS ReadDword(HKEY key, const char* name, DWORD* number) {
  DWORD size = sizeof *number;
  return RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(number), &size);
}

int Get(const char* path, const char* name) {
  HKEY key;
  LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return Fail("open", status);
  char text[256];
  DWORD size = sizeof text;
  status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return Fail("query", status);
  std::fwrite(text, 1, size, stdout);
  return 0;
}

// Reads the value now and once more while the process ends, after this thread's own
// connections have been closed, as a module's static state may read it.
int GetNowAndAtExit(const char* path, const char* name) {
  static std::string late_path = path;
  static std::string late_name = name;
  struct AtExit {
    ~AtExit() {
      Get(late_path.c_str(), late_name.c_str());
      std::fflush(stdout);
    }
  };
  static AtExit at_exit;  // destroyed before the strings, which were made first
  return Get(path, name);
}

int Set(const char* path, const char* name, const char* text) {
  HKEY key;
  LSTATUS status =
      RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return Fail("create", status);
  status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : Fail("set", status);
}

int Delete(const char* path) {
  LSTATUS status = RegDeleteKeyA(HKEY_CURRENT_USER, path);
  return status == ERROR_SUCCESS ? 0 : Fail("delete", status);
}

int Count(const char* path, DWORD last) {
  HKEY key;
  LSTATUS status =
      RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return Fail("create", status);
  for (DWORD n = 1; n <= last; ++n) {
    DWORD twice = 2 * n;
    // "twice" first: a reader that sees n must then see twice >= 2n.
    status = RegSetValueExA(key, "twice", 0, REG_DWORD, reinterpret_cast<BYTE*>(&twice), 4);
    if (status == ERROR_SUCCESS) {
      status = RegSetValueExA(key, "n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4);
    }
    if (status != ERROR_SUCCESS) return Fail("set", status);
  }
  RegCloseKey(key);
  return 0;
}

int Watch(const char* path, DWORD last) {
  // A bound on a writer that died, not a measure of speed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  HKEY key = nullptr;
  LSTATUS status;
  while ((status = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key)) ==
         ERROR_FILE_NOT_FOUND) {
    if (std::chrono::steady_clock::now() > deadline) return Fail("waiting for key", status);
  }
  if (status != ERROR_SUCCESS) return Fail("open", status);
  DWORD seen = 0;
  int changes = 0;
  while (seen < last) {
    if (std::chrono::steady_clock::now() > deadline) return Fail("waiting for writer", 0);
    DWORD n = 0;
    DWORD twice = 0;
    status = ReadDword(key, "n", &n);
    if (status == ERROR_FILE_NOT_FOUND) continue;
    if (status != ERROR_SUCCESS) return Fail("query n", status);
    status = ReadDword(key, "twice", &twice);
    if (status != ERROR_SUCCESS) return Fail("query twice", status);
    if (n < seen) return Fail("n went back", static_cast<LSTATUS>(n));
    if (twice < 2 * n) return Fail("twice lagging", static_cast<LSTATUS>(twice));
    if (n > seen) ++changes;
    seen = n;
  }
  RegCloseKey(key);
  std::printf("%d\n", changes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "get" && argc == 4) return Get(argv[2], argv[3]);
  if (command == "get-at-exit" && argc == 4) return GetNowAndAtExit(argv[2], argv[3]);
  if (command == "set" && argc == 5) return Set(argv[2], argv[3], argv[4]);
  if (command == "delete" && argc == 3) return Delete(argv[2]);
  if (command == "count" && argc == 4) return Count(argv[2], std::strtoul(argv[3], nullptr, 10));
  if (command == "watch" && argc == 4) return Watch(argv[2], std::strtoul(argv[3], nullptr, 10));
  std::fprintf(stderr, "usage: see registry_test_helper.cc\n");
  return 2;
}
