/*
 * Runs tkregsvr as a child process and checks its exit status, its messages and what it leaves in
 * the registry. Each test first creates a TestHome, then starts the program and looks at the
 * outcome. The registration tests read the registry from the test process, so test and child must
 * see the same one. Statuses follow the program: 0 for success, 1 for a failure, 2 for wrong
 * arguments.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/web/host/test_extension/test_extension.h"
#include "testing/registry_values.h"
#include "testing/server_registration.h"
#include "testing/test_home.h"

namespace {

using Words = std::vector<std::string>;

// tkregsvr run with `args` to its end, its output and errors together in `out`.
ProgramOutcome RunTkregsvr(const Words& args) { return ::RunTkregsvr(TKREGSVR_PROGRAM, args); }

// The arguments as a command line shows them, for failure messages.
std::string Shown(const Words& args) {
  std::string shown;
  for (const std::string& arg : args) shown += (shown.empty() ? "" : " ") + arg;
  return shown;
}

// For the shell that std::system starts, so that spaces don't split a path. The path itself must
// not hold a single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST(TkregsvrTest, UsageErrors) {
  TestHome home;
  for (const Words& arguments : {Words{}, Words{"-u"}, Words{"-x", "lib.so"}, Words{"one.so", "two.so"},
                                 Words{"-u", "-u", "lib.so"}}) {
    ProgramOutcome result = RunTkregsvr(arguments);
    EXPECT_EQ(result.status, 2) << Shown(arguments);
    EXPECT_NE(result.out.find("usage: tkregsvr"), std::string::npos) << Shown(arguments);
  }
}

TEST(TkregsvrTest, HelpSaysWhatItDoes) {
  TestHome home;
  for (const char* argument : {"--help", "-h"}) {
    ProgramOutcome result = RunTkregsvr({argument});
    EXPECT_EQ(result.status, 0) << argument;
    // rfind from position 0 can match only at the start, so this checks the first words of the
    // output.
    EXPECT_EQ(result.out.rfind("tkregsvr registers an in-process server", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("usage: tkregsvr [-u] LIBRARY"), std::string::npos) << result.out;
  }
}

TEST(TkregsvrTest, RegistersAndUnregistersTheServer) {
  TestHome home;
  const std::string server = "CLSID\\" + GuidToString(kTestToolbarClsid);

  ProgramOutcome registered = RunTkregsvr({TEST_EXTENSION});
  ASSERT_EQ(registered.status, 0) << registered.out;
  EXPECT_EQ(ClassServerPath(kTestToolbarClsid, "InprocServer32"), std::filesystem::absolute(TEST_EXTENSION));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, server));

  // Builds on the registration checked above, so the key's absence afterwards shows that -u
  // removed it.
  ProgramOutcome unregistered = RunTkregsvr({"-u", TEST_EXTENSION});
  ASSERT_EQ(unregistered.status, 0) << unregistered.out;
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, server));
  EXPECT_EQ(ClassServerPath(kTestToolbarClsid, "InprocServer32"), "");
}

TEST(TkregsvrTest, RegistersARelativePathAsAnAbsoluteOne) {
  TestHome home;
  std::filesystem::path library(TEST_EXTENSION);
  // The cd happens in the shell's own process, so the test's working directory stays as it was.
  // With &&, a failing cd also gives a nonzero status.
  std::string command = "cd " + Quoted(library.parent_path()) + " && '" + TKREGSVR_PROGRAM + "' " +
                        Quoted(library.filename()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Compared with TEST_EXTENSION as given, so the build must define it as an absolute path.
  EXPECT_EQ(ClassServerPath(kTestToolbarClsid, "InprocServer32"), library.string());
}

TEST(TkregsvrTest, FailuresExitWithOneAndSayWhy) {
  TestHome home;
  struct Case {
    Words arguments;
    std::string message;
  } cases[] = {
      {{"/nonexistent/library.so"}, "cannot load /nonexistent/library.so"},
      // A loadable library without the entry points.
      {{TKREGSVR_BASE_LIBRARY}, "has no DllRegisterServer"},
      {{"-u", TKREGSVR_BASE_LIBRARY}, "has no DllUnregisterServer"},
  };
  for (const Case& c : cases) {
    ProgramOutcome result = RunTkregsvr(c.arguments);
    EXPECT_EQ(result.status, 1) << Shown(c.arguments);
    EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
  }
}

TEST(TkregsvrTest, AFailingDllRegisterServerReportsItsHresult) {
  TestHome home;
  // A machine hive that is not a database: every registry write fails with ERROR_BADDB.
  std::filesystem::create_directories(home.path() + "/registry");
  // The temporary stream closes at the end of the statement, so the text is written out before
  // tkregsvr starts.
  std::ofstream(home.path() + "/registry/machine.db") << "this is not a database";

  ProgramOutcome result = RunTkregsvr({TEST_EXTENSION});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("DllRegisterServer"), std::string::npos) << result.out;
  // ERROR_BADDB is 1009, or 0x3F1; as an HRESULT it becomes 0x80070000 + 0x3F1.
  EXPECT_NE(result.out.find("0x800703F1"), std::string::npos) << result.out;
}

}  // namespace
