// The tksite program as the demo and scripts run it: it writes its port to the port
// file, serves the folder there, and ends cleanly on SIGTERM.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_program.h"
#include "tools/tksite/http_test_client.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

pid_t Start(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(TKSITE_PROGRAM)};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, TKSITE_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class TksiteProgramTest : public ::testing::Test {
 protected:
  TksiteProgramTest() {
    char pattern[] = "/tmp/tksite-program-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::ofstream(folder_ / "hello.txt") << "hello";
  }
  ~TksiteProgramTest() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(TksiteProgramTest, ServesTheFolderAtThePortItWritesAndEndsOnSigterm) {
  fs::path port_file = folder_ / "port";
  pid_t pid = Start({folder_.string(), "--port-file", port_file.string()});
  ASSERT_GT(pid, 0);
  // The port file appears whole once the server listens; give it up to ten seconds.
  int port = 0;
  for (int tries = 0; tries < 1000 && port == 0; ++tries) {
    std::ifstream(port_file) >> port;
    if (port == 0) ::usleep(10'000);
  }
  ASSERT_GT(port, 0);

  HttpTestClient client(port);
  std::optional<HttpAnswer> answer = client.Request("GET", "/hello.txt");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "hello");

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(TksiteProgramTest, HelpSaysWhatItDoesAndHowToStopIt) {
  TestProgram help(TKSITE_PROGRAM, {"--help"}, TestProgram::Errors::kMerged);
  ASSERT_TRUE(help.started());
  EXPECT_TRUE(help.ReadToEnd(std::chrono::seconds(30)));
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_EQ(help.output().rfind("tksite serves the files of FOLDER", 0), 0u) << help.output();
  EXPECT_NE(help.output().find("Ctrl-C"), std::string::npos) << help.output();
  EXPECT_NE(help.output().find("usage: tksite FOLDER"), std::string::npos) << help.output();
}

TEST_F(TksiteProgramTest, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{folder_.string(), "--port-file"}, 2},
      {{folder_.string(), "--verbose"}, 2},
      {{folder_.string(), folder_.string()}, 2},
      {{(folder_ / "missing").string()}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
    pid_t pid = Start(c.args);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitStatus(pid), c.status);
  }
}

}  // namespace
