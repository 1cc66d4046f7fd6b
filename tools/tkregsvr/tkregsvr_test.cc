#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_home.h"
#include "platform/com/class_factory.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/web/host/test_extension/test_extension.h"

namespace {

struct Result {
  int exit_code;
  std::string output;  // standard output and error together
};

Result RunTkregsvr(const std::string& arguments) {
  std::string command = std::string("'") + TKREGSVR_PROGRAM + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  Result result{-1, {}};
  if (pipe == nullptr) return result;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(TkregsvrTest, UsageErrors) {
  TestHome home;
  for (const char* arguments : {"", "-u", "-x lib.so", "one.so two.so", "-u -u lib.so"}) {
    Result result = RunTkregsvr(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_NE(result.output.find("usage: tkregsvr"), std::string::npos) << arguments;
  }
}

TEST(TkregsvrTest, HelpSaysWhatItDoes) {
  TestHome home;
  for (const char* arguments : {"--help", "-h"}) {
    Result result = RunTkregsvr(arguments);
    EXPECT_EQ(result.exit_code, 0) << arguments;
    EXPECT_EQ(result.output.rfind("tkregsvr registers an in-process server", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("usage: tkregsvr [-u] LIBRARY"), std::string::npos) << result.output;
  }
}

TEST(TkregsvrTest, RegistersAndUnregistersTheServer) {
  TestHome home;
  const std::string server = "CLSID\\" + GuidToString(kTestToolbarClsid);

  Result registered = RunTkregsvr(Quoted(TEST_EXTENSION));
  ASSERT_EQ(registered.exit_code, 0) << registered.output;
  EXPECT_EQ(ClassServerPath(kTestToolbarClsid, "InprocServer32"), std::filesystem::absolute(TEST_EXTENSION));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, server));

  Result unregistered = RunTkregsvr("-u " + Quoted(TEST_EXTENSION));
  ASSERT_EQ(unregistered.exit_code, 0) << unregistered.output;
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, server));
  EXPECT_EQ(ClassServerPath(kTestToolbarClsid, "InprocServer32"), "");
}

TEST(TkregsvrTest, RegistersARelativePathAsAnAbsoluteOne) {
  TestHome home;
  std::filesystem::path library(TEST_EXTENSION);
  std::string command = "cd " + Quoted(library.parent_path()) + " && '" + TKREGSVR_PROGRAM + "' " +
                        Quoted(library.filename()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ClassServerPath(kTestToolbarClsid, "InprocServer32"), library.string());
}

TEST(TkregsvrTest, FailuresExitWithOneAndSayWhy) {
  TestHome home;
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"/nonexistent/library.so", "cannot load /nonexistent/library.so"},
      // A loadable library without the entry points.
      {Quoted(TKREGSVR_BASE_LIBRARY), "has no DllRegisterServer"},
      {"-u " + Quoted(TKREGSVR_BASE_LIBRARY), "has no DllUnregisterServer"},
  };
  for (const Case& c : cases) {
    Result result = RunTkregsvr(c.arguments);
    EXPECT_EQ(result.exit_code, 1) << c.arguments;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

TEST(TkregsvrTest, AFailingDllRegisterServerReportsItsHresult) {
  TestHome home;
  // A machine hive that is not a database: every registry write fails with ERROR_BADDB.
  std::filesystem::create_directories(home.path() + "/registry");
  std::ofstream(home.path() + "/registry/machine.db") << "this is not a database";

  Result result = RunTkregsvr(Quoted(TEST_EXTENSION));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("DllRegisterServer"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("0x800703F1"), std::string::npos) << result.output;
}

}  // namespace
