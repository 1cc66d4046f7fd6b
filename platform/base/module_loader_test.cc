/*
 * Exercises the loader with a real shared library, TEST_MODULE, whose two exported functions ask
 * the loader for their own handle and file. The tests compare that inside view with what the
 * loader answers from outside through FileOf, so both must name one absolute path. Where the place
 * of the file matters, CopyModule puts a separate file in a temporary home and InFolder moves the
 * process there. The last two tests pin down the error codes and how a path is cut to a short
 * buffer.
 */
#include "platform/base/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/path.h"
#include "testing/test_home.h"

namespace {

using ModuleFileEntry = DWORD (*)(char*, DWORD);
using ModuleHandleEntry = HMODULE (*)();

// The file the loaded test module reports for itself, asking through its own address.
std::string FileItReports(ModuleFileEntry entry) {
  // A result of 0 becomes "(none)", which no absolute path equals, so a failed call shows up in
  // the comparison.
  char buffer[4096] = {};
  return entry(buffer, sizeof buffer) == 0 ? std::string("(none)") : std::string(buffer);
}

std::string FileOf(HMODULE module) {
  char buffer[4096] = {};
  return GetModuleFileNameA(module, buffer, sizeof buffer) == 0 ? std::string("(none)") : std::string(buffer);
}

// A copy of the test module at `relative` below `folder`: a module of its own, as a
// second file is to the system.
std::string CopyModule(const std::string& folder, const std::string& relative) {
  // `relative` must not start with a separator: joining an absolute path would replace `folder`
  // instead of extending it.
  const std::filesystem::path copy = std::filesystem::path(folder) / relative;
  // copy_file does not make missing folders, so they have to exist first.
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(TEST_MODULE, copy);
  return copy.string();
}

// Runs the test in `folder` and goes back to where it was afterwards.
class InFolder {
 public:
  // The current folder belongs to the whole process. It is saved in the initializer, before the
  // body changes it. Declare an InFolder after its TestHome, so that it is destroyed first and the
  // process has left the home before that is removed.
  explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(ModuleLoaderTest, LoadsAModuleThatFindsItsOwnHandleAndFile) {
  HMODULE module = LoadLibraryA(TEST_MODULE);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadLibraryA(TEST_MODULE), module) << "a module loaded again is the same module";

  auto file_entry = reinterpret_cast<ModuleFileEntry>(GetProcAddress(module, "TestModuleFile"));
  auto handle_entry = reinterpret_cast<ModuleHandleEntry>(GetProcAddress(module, "TestModuleHandle"));
  ASSERT_NE(file_entry, nullptr);
  ASSERT_NE(handle_entry, nullptr);
  // The module finds itself by an address inside it, and that has to give the same handle as
  // loading it by path.
  EXPECT_EQ(handle_entry(), module);
  EXPECT_EQ(FileOf(module), AbsolutePath(TEST_MODULE));
  EXPECT_EQ(FileItReports(file_entry), AbsolutePath(TEST_MODULE));
}

TEST(ModuleLoaderTest, KeepsTheFileItLoadedWhenTheCurrentFolderChanges) {
  TestHome home;
  const std::string copy = CopyModule(home.path(), "lib/a/Module.so");
  // The system walks through lib/b to reach "..", so this folder must exist although nothing is
  // loaded from it.
  std::filesystem::create_directories(home.path() + "/lib/b");
  // The same folders below a second root: a relative name made absolute too late would come out as
  // elsewhere/lib/a/Module.so and fail the comparison.
  std::filesystem::create_directories(home.path() + "/elsewhere/lib/a");
  HMODULE module = nullptr;
  {
    // The inner scope ends before the file is asked for, so the answer can only come from what was
    // remembered at loading.
    InFolder in(home.path());
    // From the home this becomes lib/a/Module.so: the "." goes, "b/.." cancels out and the doubled
    // separator becomes one.
    module = LoadLibraryA("./lib/b/../a//Module.so");
  }
  ASSERT_NE(module, nullptr);
  InFolder elsewhere(home.path() + "/elsewhere");
  auto file_entry = reinterpret_cast<ModuleFileEntry>(GetProcAddress(module, "TestModuleFile"));
  ASSERT_NE(file_entry, nullptr);
  EXPECT_EQ(FileItReports(file_entry), copy);
  EXPECT_EQ(FileOf(module), copy);
}

// As tkregsvr and the tests load modules: with dlopen, past the loader.
TEST(ModuleLoaderTest, AModuleLoadedPastTheLoaderFindsItsFileThroughItsAddress) {
  TestHome home;
  const std::string copy = CopyModule(home.path(), "other/Module.so");
  // Stays in force to the end of the test: the loader first meets this module in FileItReports
  // below, and only then makes its relative name absolute from the current folder.
  InFolder in(home.path());
  void* library = dlopen("./other/Module.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto file_entry = reinterpret_cast<ModuleFileEntry>(dlsym(library, "TestModuleFile"));
  auto handle_entry = reinterpret_cast<ModuleHandleEntry>(dlsym(library, "TestModuleHandle"));
  ASSERT_NE(file_entry, nullptr);
  ASSERT_NE(handle_entry, nullptr);
  EXPECT_EQ(FileItReports(file_entry), copy);
  EXPECT_NE(handle_entry(), LoadLibraryA(TEST_MODULE)) << "two files are two modules";
  EXPECT_EQ(FileOf(handle_entry()), copy);
}

TEST(ModuleLoaderTest, TheProgramIsAModuleToo) {
  EXPECT_EQ(FileOf(nullptr), ExecutablePath());
  HMODULE program = nullptr;
  // FileItReports is linked into the test program, so its address lies in the program's own
  // module.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<const char*>(&FileItReports), &program));
  // The program has a real handle when found by address, while null also stands for it; both must
  // lead to the same file.
  EXPECT_NE(program, nullptr);
  EXPECT_EQ(FileOf(program), ExecutablePath());
}

TEST(ModuleLoaderTest, FailuresSayWhy) {
  TestHome home;
  const std::string missing = home.path() + "/missing.so";
  const std::string not_a_library = home.path() + "/text.so";
  std::ofstream(not_a_library) << "not a library\n";
  HMODULE module = LoadLibraryA(TEST_MODULE);
  ASSERT_NE(module, nullptr);
  // Not null, but the address of a local variable, which the loader never handed out.
  HMODULE made_up = reinterpret_cast<HMODULE>(&module);
  int on_the_stack = 0;
  char buffer[64];

  struct Case {
    const char* what;
    // The lambdas capture by reference and run only in the loop below, after the last error has
    // been cleared.
    std::function<bool()> fails;  // makes the call; whether it failed
    DWORD error;
  } cases[] = {
      {"a missing file", [&] { return LoadLibraryA(missing.c_str()) == nullptr; }, ERROR_MOD_NOT_FOUND},
      {"a file that is no library", [&] { return LoadLibraryA(not_a_library.c_str()) == nullptr; },
       ERROR_MOD_NOT_FOUND},
      {"no such entry", [&] { return GetProcAddress(module, "NoSuchEntry") == nullptr; }, ERROR_PROC_NOT_FOUND},
      {"an entry of a made-up handle", [&] { return GetProcAddress(made_up, "TestModuleFile") == nullptr; },
       ERROR_MOD_NOT_FOUND},
      {"an entry of no module", [&] { return GetProcAddress(nullptr, "TestModuleFile") == nullptr; },
       ERROR_MOD_NOT_FOUND},
      {"the file of a made-up handle", [&] { return GetModuleFileNameA(made_up, buffer, sizeof buffer) == 0; },
       ERROR_MOD_NOT_FOUND},
      {"a look-up by name",
       [&] {
         // Starts as a valid handle to show whether the call writes to it: a refused look-up by
         // name leaves it alone, while an address in no module sets it to null.
         HMODULE found = module;
         return !GetModuleHandleExA(0, TEST_MODULE, &found) && found == module;
       },
       ERROR_INVALID_PARAMETER},
      {"an address in no module",
       [&] {
         HMODULE found = module;
         return !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                    reinterpret_cast<const char*>(&on_the_stack), &found) &&
                found == nullptr;
       },
       ERROR_MOD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Cleared so that an error left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_TRUE(c.fails()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(ModuleLoaderTest, AFileNameCutToTheBufferEndsWithANul) {
  HMODULE module = LoadLibraryA(TEST_MODULE);
  ASSERT_NE(module, nullptr);
  const std::string file = AbsolutePath(TEST_MODULE);
  const DWORD length = static_cast<DWORD>(file.size());
  // For a path of 20 bytes, size 21 is the smallest that fits and returns 20. Size 20 also returns
  // 20 but holds only 19 bytes and the NUL, so the last error is what tells the two apart.
  struct Case {
    DWORD size;
    DWORD result;
    std::string text;
    bool too_small;
  } cases[] = {
      {length + 8, length, file, false},
      {length + 1, length, file, false},
      {length, length, file.substr(0, length - 1), true},
      {2, 2, file.substr(0, 1), true},
      {1, 1, "", true},
  };
  for (const Case& c : cases) {
    // Longer than the largest size tried, length + 8, so that buffer[c.size] below is inside the
    // string and still holds its 'x' if the call kept to its limit.
    std::string buffer(length + 16, 'x');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), c.size), c.result) << c.size;
    // Reading up to the first NUL checks the ending too: without it the filler would follow the
    // text.
    EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << "nothing past the buffer is written, size " << c.size;
    EXPECT_EQ(GetLastError(), c.too_small ? ERROR_INSUFFICIENT_BUFFER : 0u) << c.size;
  }
  // With size 0 there is no room even for the NUL, so the byte must stay as it was and the result
  // is 0.
  SetLastError(0);
  char untouched = 'x';
  EXPECT_EQ(GetModuleFileNameA(module, &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
