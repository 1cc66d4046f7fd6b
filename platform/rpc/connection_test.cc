#include "platform/rpc/connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/rpc/activity.h"
#include "platform/rpc/frame.h"
#include "testing/test_resources.h"

namespace {

const HRESULT kTimeout = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
// Long enough never to run out on a loaded machine; a correct test never waits it.
constexpr int kLongMs = 60000;

// Two connections joined by a socket pair; `raw` writes bytes to `far`'s socket
// behind its back.
struct Pair {
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near = Connection(fds[0]);
    far = Connection(fds[1]);
  }
  void Raw(const std::string& bytes) {
    ASSERT_EQ(::write(far.fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  Connection near, far;
};

TEST(ConnectionTest, PayloadsOfEverySizeArriveWhole) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{100000}, size_t{kMaxFramePayload}}) {
    SCOPED_TRACE(size);
    Pair pair;
    std::string payload(size, '\0');
    for (size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 7);
    // Larger frames than the socket holds need a reader at the same time.
    std::thread sender([&] { EXPECT_EQ(pair.far.Send(payload), S_OK); });
    std::string received;
    EXPECT_EQ(pair.near.Receive(&received, kLongMs), S_OK);
    sender.join();
    EXPECT_TRUE(received == payload);
  }
}

TEST(ConnectionTest, FramesReadTogetherAreReturnedOneByOne) {
  Pair pair;
  pair.Raw(EncodeFrame("one") + EncodeFrame("two") + EncodeFrame("three").substr(0, 5));
  std::string received;
  ASSERT_EQ(pair.near.Receive(&received, kLongMs), S_OK);
  EXPECT_EQ(received, "one");
  // "two" is already read: the socket has nothing, yet the wait must report it.
  const Connection* connections[] = {&pair.near};
  Activity activity;
  ASSERT_EQ(WaitForActivity(nullptr, connections, kLongMs, &activity), S_OK);
  EXPECT_EQ(activity.connections, std::vector<size_t>{0});
  ASSERT_EQ(pair.near.Receive(&received, 0), S_OK);
  EXPECT_EQ(received, "two");
  // Part of "three" waits for the rest; the connection stays open.
  EXPECT_EQ(pair.near.Receive(&received, 0), kTimeout);
  EXPECT_EQ(pair.near.Receive(&received, 20), kTimeout);
  EXPECT_TRUE(pair.near.is_open());
  pair.Raw(EncodeFrame("three").substr(5));
  ASSERT_EQ(pair.near.Receive(&received, kLongMs), S_OK);
  EXPECT_EQ(received, "three");
}

TEST(ConnectionTest, BadInputClosesTheConnection) {
  struct Case {
    const char* what;
    std::string bytes;
    bool then_close;
    HRESULT expected;
  };
  const Case cases[] = {
      {"garbage", "hello, server", false, RPC_E_INVALID_DATAPACKET},
      {"oversized length", EncodeFrame("x").substr(0, 4) + std::string("\x01\x00\x00\x01", 4), false,
       RPC_E_INVALID_DATAPACKET},
      {"a valid frame, then garbage", EncodeFrame("ok") + "junk", false, RPC_E_INVALID_DATAPACKET},
      {"closed mid-frame", EncodeFrame("truncated").substr(0, 12), true, RPC_E_INVALID_DATAPACKET},
      {"closed mid-header", EncodeFrame("truncated").substr(0, 3), true, RPC_E_INVALID_DATAPACKET},
      {"closed between frames", "", true, RPC_E_DISCONNECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair pair;
    pair.Raw(c.bytes);
    if (c.then_close) pair.far.Close();
    std::string received;
    HRESULT hr = pair.near.Receive(&received, kLongMs);
    if (hr == S_OK) {
      EXPECT_EQ(received, "ok");
      hr = pair.near.Receive(&received, kLongMs);
    }
    EXPECT_EQ(hr, c.expected);
    EXPECT_FALSE(pair.near.is_open());
    EXPECT_EQ(pair.near.Receive(&received, 0), RPC_E_DISCONNECTED);
  }
}

TEST(ConnectionTest, SendRefusesOversizedPayloadAndReportsAVanishedPeer) {
  Pair pair;
  EXPECT_EQ(pair.near.Send(std::string(kMaxFramePayload + 1, 'x')), E_INVALIDARG);
  EXPECT_TRUE(pair.near.is_open());
  ASSERT_EQ(pair.near.Send("still fine"), S_OK);
  std::string received;
  ASSERT_EQ(pair.far.Receive(&received, kLongMs), S_OK);
  EXPECT_EQ(received, "still fine");
  // Without MSG_NOSIGNAL this would kill the test with SIGPIPE.
  pair.far.Close();
  EXPECT_EQ(pair.near.Send("anyone?"), RPC_E_DISCONNECTED);
  EXPECT_FALSE(pair.near.is_open());
}

// A connection holds the bytes that came, not what a header promises, and gives a
// large buffer back once its frame is read: many idle peers cost next to nothing.
TEST(ConnectionTest, MemoryFollowsTheBytesThatArrived) {
  constexpr size_t kPeers = 100;
  constexpr size_t kSlack = 64 * 1024 * kPeers;  // far below one promised frame each
  const std::string header = EncodeFrame(std::string(kMaxFramePayload, 'x')).substr(0, kFrameHeaderSize);
  const std::string large(4 << 20, 'y');
  std::vector<Pair> pairs(kPeers);
  pairs.reserve(kPeers + 10);
  const size_t before = HeapBytesInUse();
  std::string received;
  for (Pair& pair : pairs) {
    pair.Raw(header + "a few bytes");
    EXPECT_EQ(pair.near.Receive(&received, 0), kTimeout);
  }
  EXPECT_LT(HeapBytesInUse(), before + kSlack) << "headers promising " << kPeers << " frames of 16 MiB";

  // Each receives a large frame and is left idle.
  for (size_t i = 0; i < 10; ++i) {
    Pair pair;
    std::thread sender([&] { EXPECT_EQ(pair.far.Send(large), S_OK); });
    ASSERT_EQ(pair.near.Receive(&received, kLongMs), S_OK);
    sender.join();
    pairs.push_back(std::move(pair));
  }
  received = std::string();
  EXPECT_LT(HeapBytesInUse(), before + kSlack) << "after ten frames of 4 MiB";
}

// A send to a peer that reads nothing waits no longer than its time-out. Whether the
// connection can go on depends on where the stream was left: between frames it can, in
// the middle of one it cannot.
TEST(ConnectionTest, ASendToAPeerThatReadsNothingTimesOut) {
  // Writes raw bytes to `writer`'s socket until it takes no more; how many it took.
  auto fill = [](const Connection& writer) {
    std::string filler(4096, 'f');
    size_t sent = 0;
    for (ssize_t n; (n = ::send(writer.fd(), filler.data(), filler.size(), MSG_DONTWAIT)) > 0;) {
      sent += static_cast<size_t>(n);
    }
    return sent;
  };
  {
    SCOPED_TRACE("a full socket takes nothing of the frame");
    Pair pair;
    const size_t filled = fill(pair.near);
    ASSERT_GT(filled, 0u);
    EXPECT_EQ(pair.near.Send("late", 20), kTimeout);
    EXPECT_TRUE(pair.near.is_open());
    // Once the reader takes the filler, frames flow again.
    std::string filler(filled, '\0');
    ASSERT_EQ(::recv(pair.far.fd(), filler.data(), filled, MSG_WAITALL), static_cast<ssize_t>(filled));
    ASSERT_EQ(pair.near.Send("after", kLongMs), S_OK);
    std::string received;
    ASSERT_EQ(pair.far.Receive(&received, kLongMs), S_OK);
    EXPECT_EQ(received, "after");
  }
  {
    SCOPED_TRACE("the socket takes part of a frame");
    Pair pair;
    EXPECT_EQ(pair.near.Send(std::string(kMaxFramePayload, 'x'), 20), kTimeout);
    EXPECT_FALSE(pair.near.is_open());
    std::string received;
    EXPECT_EQ(pair.far.Receive(&received, kLongMs), RPC_E_INVALID_DATAPACKET) << "closed mid-frame";
  }
}

TEST(ConnectionTest, WaitReportsOnlyConnectionsWithSomethingToReceive) {
  Pair quiet, talking, hung_up, closed;
  closed.near.Close();
  const Connection* connections[] = {&quiet.near, &talking.near, &hung_up.near, &closed.near};
  Activity activity;
  EXPECT_EQ(WaitForActivity(nullptr, connections, 20, &activity), kTimeout);

  ASSERT_EQ(talking.far.Send("hi"), S_OK);
  hung_up.far.Close();
  // Both events have happened before the wait starts; it reports both at once.
  ASSERT_EQ(WaitForActivity(nullptr, connections, kLongMs, &activity), S_OK);
  EXPECT_FALSE(activity.accept);
  EXPECT_EQ(activity.connections, (std::vector<size_t>{1, 2}));
  std::string received;
  EXPECT_EQ(talking.near.Receive(&received, 0), S_OK);
  EXPECT_EQ(hung_up.near.Receive(&received, 0), RPC_E_DISCONNECTED);
}

}  // namespace
