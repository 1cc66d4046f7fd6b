/*
 * Runs the listener, the client's connect and the peer check against real Unix sockets in the run
 * folder. Client and server share one thread: the kernel completes a connect by queueing it on the
 * listening socket, so a test calls Connect first and Accept afterwards. The tests put the socket
 * file into some state (stale, replaced, gone, not a socket), then check the result codes and,
 * where a server should be working, pass a frame there and back.
 */
#include "platform/rpc/endpoint.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/rpc/activity.h"
#include "platform/rpc/home_test.h"
#include "platform/rpc/run_folder.h"

namespace {

const HRESULT kUnavailable = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
const HRESULT kTimeout = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
constexpr int kLongMs = 60000;

class EndpointTest : public HomeTest {
 protected:
  std::string SocketPath(const char* name) {
    std::string path;
    // EXPECT rather than ASSERT, since gtest's fatal assertions return void and this helper
    // returns a string.
    EXPECT_EQ(ServerFilePath(name, ServerFile::kSocket, &path), S_OK);
    return path;
  }

  // Connects to `name`, and checks that `listener` serves the connection: a frame
  // goes there and back.
  void ExpectServes(Listener& listener, const char* name) {
    Connection client, server;
    ASSERT_EQ(Connect(name, &client), S_OK);
    ASSERT_EQ(listener.Accept(&server, kLongMs), S_OK);
    ASSERT_EQ(client.Send("ping"), S_OK);
    std::string received;
    ASSERT_EQ(server.Receive(&received, kLongMs), S_OK);
    ASSERT_EQ(server.Send(received + "-pong"), S_OK);
    ASSERT_EQ(client.Receive(&received, kLongMs), S_OK);
    EXPECT_EQ(received, "ping-pong");
  }

  // A socket file as a killed server leaves it: bound, then closed without removal.
  void LeaveStaleSocket(const char* name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = SocketPath(name);
    std::strcpy(address.sun_path, path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the file, and without a listen every connect to it gets ECONNREFUSED, which is
    // what RemoveStaleSocket takes as proof that no server is left.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
};

TEST_F(EndpointTest, CloseAfterTheRunFolderWentLeavesNothingBehind) {
  Listener listener;
  ASSERT_EQ(listener.Listen("TKDBSvr"), S_OK);
  // The socket file goes with the folder, so Close finds nothing at its path and skips the listen
  // lock, the step that could bring the folder back.
  std::filesystem::remove_all(RunFolder());
  listener.Close();
  EXPECT_FALSE(std::filesystem::exists(RunFolder()));
}

TEST_F(EndpointTest, ListenConnectAndCloseRemovesTheSocket) {
  Connection client;
  EXPECT_EQ(Connect("TKDBSvr", &client), kUnavailable);
  {
    // The inner scope ends the listener without a call to Close, so its destructor has to remove
    // the file.
    Listener listener;
    ASSERT_EQ(listener.Listen("TKDBSvr"), S_OK);
    struct stat st;
    ASSERT_EQ(::lstat(SocketPath("TKDBSvr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ExpectServes(listener, "TKDBSvr");
    Connection none;
    // ExpectServes took the only queued peer, so a zero time-out finds nothing waiting.
    EXPECT_EQ(listener.Accept(&none, 0), kTimeout);
  }
  EXPECT_FALSE(std::filesystem::exists(SocketPath("TKDBSvr")));
  EXPECT_EQ(Connect("TKDBSvr", &client), kUnavailable);
}

TEST_F(EndpointTest, SecondServerOfALiveNameIsRefused) {
  Listener first, second;
  ASSERT_EQ(first.Listen("TKDBSvr"), S_OK);
  EXPECT_EQ(second.Listen("TKDBSvr"), HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(second.is_listening());
  // The refused attempt probed the first server with a connection; drop it.
  Connection probe;
  // Left in the queue, the probe would be accepted by ExpectServes in place of its own client.
  ASSERT_EQ(first.Accept(&probe, kLongMs), S_OK);
  std::string received;
  EXPECT_EQ(probe.Receive(&received, kLongMs), RPC_E_DISCONNECTED);
  ExpectServes(first, "TKDBSvr");
  // Another name is another server.
  ASSERT_EQ(second.Listen("Other"), S_OK);
}

TEST_F(EndpointTest, StaleSocketIsReplaced) {
  LeaveStaleSocket("TKDBSvr");
  Connection client;
  // The file exists here, so this is the ECONNREFUSED path; a missing file (ENOENT) gives the same
  // result.
  EXPECT_EQ(Connect("TKDBSvr", &client), kUnavailable);
  Listener listener;
  ASSERT_EQ(listener.Listen("TKDBSvr"), S_OK);
  ExpectServes(listener, "TKDBSvr");
}

TEST_F(EndpointTest, FileThatIsNoSocketIsLeftAlone) {
  std::ofstream(SocketPath("TKDBSvr")) << "not a socket";
  Listener listener;
  // RemoveStaleSocket checks the file type before it probes or unlinks, so the contents must
  // survive.
  EXPECT_EQ(listener.Listen("TKDBSvr"), HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
  std::ifstream in(SocketPath("TKDBSvr"));
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "not a socket");
}

TEST_F(EndpointTest, CloseLeavesAnotherServersSocket) {
  Listener old_server, new_server;
  ASSERT_EQ(old_server.Listen("TKDBSvr"), S_OK);
  // The old server's file is taken away under it, and a new server listens.
  ASSERT_EQ(::unlink(SocketPath("TKDBSvr").c_str()), 0);
  ASSERT_EQ(new_server.Listen("TKDBSvr"), S_OK);
  // Close compares the device and inode recorded by Listen with the file now at the path; they
  // differ, so the new server's file stays.
  old_server.Close();
  ExpectServes(new_server, "TKDBSvr");
}

TEST_F(EndpointTest, InvalidNameIsRefused) {
  Listener listener;
  EXPECT_EQ(listener.Listen("../x"), E_INVALIDARG);
  Connection client;
  EXPECT_EQ(Connect("a.b", &client), E_INVALIDARG);
}

TEST_F(EndpointTest, PeerCheckAcceptsOnlyTheExpectedUser) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Both ends of a socket pair carry the credentials of the process that made it, so the next uid
  // up can play the other user without a second account.
  EXPECT_EQ(CheckPeerUser(fds[0], ::getuid()), S_OK);
  EXPECT_EQ(CheckPeerUser(fds[0], ::getuid() + 1), E_ACCESSDENIED);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(EndpointTest, PeerOfAnotherUserIsClosedAtOnce) {
  // To this listener, the test's own user is the other user.
  Listener listener;
  ASSERT_EQ(listener.Listen("TKDBSvr", ::getuid() + 1), S_OK);
  Connection client;
  // Connect succeeds even for a refused user, because the check runs only in Accept; the client
  // learns of it as a hang-up.
  ASSERT_EQ(Connect("TKDBSvr", &client), S_OK);
  Connection server;
  EXPECT_EQ(listener.Accept(&server, kLongMs), E_ACCESSDENIED);
  EXPECT_FALSE(server.is_open());
  std::string received;
  EXPECT_EQ(client.Receive(&received, kLongMs), RPC_E_DISCONNECTED);
  // The listener goes on and sees the next peer.
  Connection second;
  ASSERT_EQ(Connect("TKDBSvr", &second), S_OK);
  Activity activity;
  ASSERT_EQ(WaitForActivity(&listener, {}, kLongMs, &activity), S_OK);
  EXPECT_TRUE(activity.accept);
  EXPECT_EQ(listener.Accept(&server, kLongMs), E_ACCESSDENIED);
}

}  // namespace
