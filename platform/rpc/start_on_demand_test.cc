#include "platform/rpc/start_on_demand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rpc/endpoint.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/home_test.h"
#include "platform/rpc/run_folder.h"
#include "testing/test_eventually.h"
#include "testing/test_program.h"

namespace {

const HRESULT kUnavailable = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
constexpr int kLongMs = 120000;
// Servers stay long enough for any test to finish with them; TearDown ends them.
const char* const kIdleMs = "120000";
const std::string kHelper = TKRPC_TEST_HELPER;

// Waits for a child and gives its exit code (128 + signal when killed).
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the helper with `args`. When `ready_line` is given, its standard output comes
// through a pipe and the call returns once the helper has printed that line.
pid_t StartHelper(std::vector<std::string> args, const char* ready_line = nullptr) {
  int out[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  args.insert(args.begin(), kHelper);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (ready_line != nullptr) ::dup2(out[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (ready_line != nullptr) {
    std::string text;
    char c;
    while (text.find(ready_line) == std::string::npos && ::read(out[0], &c, 1) == 1) text += c;
    EXPECT_NE(text.find(ready_line), std::string::npos) << text;
  }
  ::close(out[0]);
  return pid;
}

// A child that takes the start lock of `name` and holds it until killed; returns once
// it holds it.
pid_t HoldStartLock(const std::string& lock_path) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    ::write(ready[1], "x", 1);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char c;
  EXPECT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  return pid;
}

void ExpectPong(Connection& connection) {
  ASSERT_EQ(connection.Send("ping"), S_OK);
  std::string reply;
  ASSERT_EQ(connection.Receive(&reply, kLongMs), S_OK);
  EXPECT_EQ(reply, "pong");
}

class StartOnDemandTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // Servers started by client processes become orphans; as their subreaper this
    // process can end and reap them.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override {
    for (pid_t pid : ServersStarted()) {
      if (::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
    HomeTest::TearDown();
  }

  // The pids of the helper servers that were started, in order.
  std::vector<pid_t> ServersStarted() const {
    std::vector<pid_t> pids;
    std::ifstream in(home_ + "/servers");
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
  }

  std::string PathOf(ServerFile file) {
    std::string path;
    EXPECT_EQ(ServerFilePath("Echo", file, &path), S_OK);
    return path;
  }

  HRESULT Start(Connection* connection, int timeout_ms = kLongMs) {
    return ConnectOrStart("Echo", kHelper, {"server", "Echo", kIdleMs}, timeout_ms, connection);
  }
};

TEST_F(StartOnDemandTest, FiftyClientsTogetherStartOneServer) {
  constexpr int kClients = 50;
  // The clients wait at a gate that opens when its write end closes, so that they
  // all look for the server at about the same time.
  int gate[2];
  ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
  std::vector<pid_t> clients;
  for (int i = 0; i < kClients; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      char c;
      while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      const char* argv[] = {kHelper.c_str(), "client", "Echo", kHelper.c_str(), kIdleMs, nullptr};
      ::execv(argv[0], const_cast<char**>(argv));
      ::_exit(127);
    }
    clients.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : clients) EXPECT_EQ(WaitFor(pid), 0);
  EXPECT_EQ(ServersStarted().size(), 1u);
}

TEST_F(StartOnDemandTest, AServerStartedByAPipedClientKeepsNoneOfItsStreams) {
  TestProgram client(kHelper.c_str(), {"client", "Echo", kHelper, kIdleMs}, TestProgram::Errors::kMerged);
  ASSERT_TRUE(client.started());
  // The output ends with the client, while the server it started goes on running.
  EXPECT_TRUE(client.ReadToEnd(std::chrono::seconds(30))) << client.output();
  EXPECT_EQ(client.Wait(), 0);
  EXPECT_EQ(client.output(), "pong\n");
  ASSERT_EQ(ServersStarted().size(), 1u);
  EXPECT_EQ(::kill(ServersStarted()[0], 0), 0) << "the server is still serving";
  Connection connection;
  ASSERT_EQ(Connect("Echo", &connection), S_OK);
  ExpectPong(connection);
  struct stat st;
  ASSERT_EQ(::stat(PathOf(ServerFile::kLog).c_str(), &st), 0) << "its standard error goes to its log";
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StartOnDemandTest, AServerThatEndsIsReapedWhileItsClientLivesOn) {
  Connection connection;
  ASSERT_EQ(ConnectOrStart("Echo", kHelper, {"server", "Echo", "200"}, kLongMs, &connection), S_OK);
  ExpectPong(connection);
  ASSERT_EQ(ServersStarted().size(), 1u);
  const pid_t server = ServersStarted()[0];
  connection.Close();
  // It ends 200 ms after its last activity; then it is gone, not a zombie of this process.
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return StartedServerExited(server, &status); }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(::kill(server, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(StartOnDemandTest, StaleSocketOfAKilledServerDoesNotBlock) {
  pid_t killed = StartHelper({"server", "Echo", kIdleMs}, "listening");
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_EQ(WaitFor(killed), 128 + SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(PathOf(ServerFile::kSocket)));
  Connection connection;
  ASSERT_EQ(Connect("Echo", &connection), kUnavailable);

  ASSERT_EQ(Start(&connection), S_OK);
  ExpectPong(connection);
  EXPECT_EQ(ServersStarted().size(), 2u);
}

TEST_F(StartOnDemandTest, StartLockBlocksWhileHeldAndNotAfterItsHolderIsKilled) {
  pid_t holder = HoldStartLock(PathOf(ServerFile::kStartLock));
  Connection connection;
  EXPECT_EQ(Start(&connection, 200), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
  EXPECT_TRUE(ServersStarted().empty());

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  ASSERT_EQ(WaitFor(holder), 128 + SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(PathOf(ServerFile::kStartLock)));
  ASSERT_EQ(Start(&connection), S_OK);
  ExpectPong(connection);
  // A running server is found without starting another.
  Connection second;
  ASSERT_EQ(Start(&second), S_OK);
  ExpectPong(second);
  EXPECT_EQ(ServersStarted().size(), 1u);
}

TEST_F(StartOnDemandTest, ExecutableThatDoesNotServeFails) {
  struct stat st;
  ASSERT_EQ(::stat("/bin/true", &st), 0);
  for (const char* executable : {"/nonexistent/server", "/bin/true"}) {
    SCOPED_TRACE(executable);
    Connection connection;
    EXPECT_EQ(ConnectOrStart("Echo", executable, {}, kLongMs, &connection), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(connection.is_open());
  }
}

TEST_F(StartOnDemandTest, UnsafeRunFolderStartsNothing) {
  ::mkdir(RunFolder().c_str(), 0700);
  ASSERT_EQ(::chmod(RunFolder().c_str(), 0755), 0);
  Connection connection;
  EXPECT_EQ(Start(&connection), E_ACCESSDENIED);
  EXPECT_TRUE(ServersStarted().empty());
}

TEST_F(StartOnDemandTest, ServerSurvivesBadClientsWhileServingAGoodOne) {
  Connection good;
  ASSERT_EQ(Start(&good), S_OK);
  ExpectPong(good);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", "\x7f" "ELF this is no frame at all"},
      {"oversized length", std::string("TKRP\xff\xff\xff\x7f", 8)},
      {"truncated frame", EncodeFrame(std::string(1000, 'x')).substr(0, 500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Connection bad;
    ASSERT_EQ(Connect("Echo", &bad), S_OK);
    ASSERT_EQ(::send(bad.fd(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    // A truncated frame is only known as such when its sender goes.
    if (c.what == std::string("truncated frame")) ::shutdown(bad.fd(), SHUT_WR);
    std::string reply;
    EXPECT_EQ(bad.Receive(&reply, kLongMs), RPC_E_DISCONNECTED);
    ExpectPong(good);
  }
  EXPECT_EQ(ServersStarted().size(), 1u);
}

}  // namespace
