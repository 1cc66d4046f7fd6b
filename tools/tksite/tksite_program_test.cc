// The tksite program as the demo and scripts run it: it writes its port to the port
// file, serves the folder there, and ends cleanly on SIGTERM.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/http_test_client.h"
#include "testing/test_eventually.h"
#include "testing/test_home.h"
#include "testing/test_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the real program as a child process and judges it from outside, by its HTTP answers, output
// and exit status. GoogleTest builds a new fixture for each test.
class TksiteProgramTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so folder_ is already set. The temporary stream
  // closes at the end of the statement, so the text is written out before a test starts the
  // program.
  TksiteProgramTest() { std::ofstream(folder_ / "hello.txt") << "hello"; }

  TestFolder test_folder_{"tksite-program"};
  // Must stay below test_folder_: members are initialised in declaration order, and this one reads
  // it.
  const fs::path folder_ = test_folder_.path();
};

TEST_F(TksiteProgramTest, ServesTheFolderAtThePortItWritesAndEndsOnSigterm) {
  fs::path port_file = folder_ / "port";
  TestProgram site(TKSITE_PROGRAM, {folder_.string(), "--port-file", port_file.string()});
  ASSERT_TRUE(site.started());
  // The port file appears whole once the server listens; give it up to ten seconds.
  int port = 0;
  // Each try opens the file anew; while it is missing or empty the read fails, which counts as not
  // ready yet.
  EXPECT_TRUE(Eventually([&] { return static_cast<bool>(std::ifstream(port_file) >> port) && port != 0; },
                         std::chrono::seconds(10)));
  ASSERT_GT(port, 0);

  HttpTestClient client(port);
  std::optional<HttpAnswer> answer = client.Request("GET", "/hello.txt");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "hello");

  // The client is still in scope, so the exit status is checked before its connection is.
  EXPECT_EQ(site.Wait(SIGTERM), 0);
  EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(TksiteProgramTest, HelpSaysWhatItDoesAndHowToStopIt) {
  TestProgram help(TKSITE_PROGRAM, {"--help"}, TestProgram::Errors::kMerged);
  ASSERT_TRUE(help.started());
  EXPECT_TRUE(help.ReadToEnd(std::chrono::seconds(30)));
  EXPECT_EQ(help.Wait(), 0);
  // With position 0, rfind can match only at the very start, so this is a prefix check.
  EXPECT_EQ(help.output().rfind("tksite serves the files of FOLDER", 0), 0u) << help.output();
  EXPECT_NE(help.output().find("Ctrl-C"), std::string::npos) << help.output();
  EXPECT_NE(help.output().find("usage: tksite FOLDER"), std::string::npos) << help.output();
}

TEST_F(TksiteProgramTest, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    // Expected exit status: 2 for a malformed command line, 1 for a well-formed one whose folder
    // does not exist.
    int status;
  } cases[] = {
      {{}, 2},
      {{folder_.string(), "--port-file"}, 2},
      {{folder_.string(), "--verbose"}, 2},
      {{folder_.string(), folder_.string()}, 2},
      {{(folder_ / "missing").string()}, 1},
  };
  for (const Case& c : cases) {
    // Calling back() on an empty vector is undefined, so the first case needs its own label.
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
    TestProgram site(TKSITE_PROGRAM, c.args);
    ASSERT_TRUE(site.started());
    EXPECT_EQ(site.Wait(), c.status);
  }
}

}  // namespace
