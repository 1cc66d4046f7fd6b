// TKDBSvr reached from other processes: this test process and client processes
// (server_remote_client) activate the manager through the local-server activator,
// which starts the registered server on demand.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/engine/db_errors.h"
#include "dbserver/server/connection_object.h"
#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "dbserver/server/server_test_support.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/safearray.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/local_server.h"
#include "platform/rpc/start_on_demand.h"
#include "testing/server_processes.h"
#include "testing/test_eventually.h"
#include "testing/test_program.h"
#include "testing/test_resources.h"

namespace {

constexpr auto kWait = std::chrono::seconds(60);
constexpr uint32_t kNoCookie = 0xFFFFFFFF;

int RunToEnd(const char* argument) { return RunServerToEnd(TKDBSVR_PATH, argument); }
std::vector<pid_t> ServerChildren() { return ::ServerChildren(TKDBSVR_PATH); }

// A server_remote_client process talking over pipes. It ends by itself at the end of
// its input, unless killed.
class ClientProcess {
 public:
  ~ClientProcess() {
    program_.CloseInput();
    program_.Wait();
  }

  // The line the client answered with ("" after the time limit).
  std::string ReadLine() { return program_.ReadLine(kWait).value_or(""); }
  std::string Ask(const std::string& command) {
    EXPECT_TRUE(program_.Write(command + "\n"));
    return ReadLine();
  }
  // Ends the client with its connection still open, as a crash would.
  void Kill() { program_.Wait(SIGKILL); }

 private:
  TestProgram program_{TKDB_REMOTE_CLIENT, {}};
};

// The file's bytes ("" when it does not exist).
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hr));
  return text;
}

class ServerRemoteTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_EQ(RunToEnd("/RegServer"), 0);
    InstallLocalServerActivator();
    RegisterDatabaseProxies();
    ASSERT_EQ(Activate(&manager_), S_OK);
  }
  void TearDown() override {
    manager_.Reset();
    SetLocalServerActivator(nullptr);
    // A server left serving would outlive the home; the idle exit has its own test.
    KillServerChildren(TKDBSVR_PATH);
    ServerTest::TearDown();
  }

  static HRESULT Activate(ComPtr<IDBObjMgr>* manager) {
    return CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IDBObjMgr::kIid, manager->ReceiveVoid());
  }

  HRESULT Open(bool create, const std::string& path, const char16_t* master, uint32_t* cookie,
               ComPtr<IDBConnection>* db) {
    uint32_t error_info = 0;
    BStr location = B8(path), key = B(master);
    *cookie = 0;
    db->Reset();
    return create ? manager_->CreateDatabase(location.Get(), key.Get(), &error_info, cookie, db->Receive())
                  : manager_->ConnectToDatabase(location.Get(), key.Get(), &error_info, cookie, db->Receive());
  }

  static std::u16string Lookup(IDBConnection* db, const char16_t* key) {
    BStr value;
    HRESULT hr = db->LookupKey(B(u"secret").Get(), B(key).Get(), value.Receive());
    return SUCCEEDED(hr) ? std::u16string(value.View()) : u"<failed>";
  }

  ComPtr<IDBObjMgr> manager_;
};

TEST_F(ServerRemoteTest, OpensWritesListsAndFreesThroughTheServer) {
  const std::string path = PathOf("one.tkdb");
  uint32_t cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(Open(true, path, u"secret", &cookie, &db), S_OK);
  EXPECT_EQ(cookie, 1u) << "a fresh server's first cookie";
  ASSERT_TRUE(db);
  ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/Bank").Get(), B(u"1234").Get()), S_OK);
  ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/Notes").Get(), B(u"").Get()), S_OK);
  EXPECT_EQ(Lookup(db.Get(), u"Userdata/Bank"), u"1234");
  BStr missing;
  EXPECT_EQ(db->LookupKey(B(u"secret").Get(), B(u"Userdata/None").Get(), missing.Receive()), DBE_KEY_NOT_FOUND);

  // The listing comes back as a 2-D array of names and flags, its old content released.
  Variant listing(u"old content");
  ASSERT_EQ(db->ListKeyValues(B(u"secret").Get(), B(u"Userdata").Get(), listing.Pointer()), S_OK);
  ASSERT_EQ(listing->vt, VT_ARRAY | VT_BSTR);
  ASSERT_EQ(SafeArrayGetDim(listing->parray), 2u);
  LONG last_row = -1;
  SafeArrayGetUBound(listing->parray, 1, &last_row);
  std::vector<std::u16string> names;
  for (LONG row = 0; row <= last_row; ++row) {
    BStr name;
    LONG at[] = {row, 0};
    ASSERT_EQ(SafeArrayGetElement(listing->parray, at, name.Receive()), S_OK);
    names.emplace_back(name.View());
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Bank", u"Notes"}));

  // Failures come back with their codes and no cookie.
  const struct {
    bool create;
    std::string path;
    const char16_t* master;
    HRESULT expected;
  } failures[] = {
      {true, path, u"secret", DBE_ALREADY_OPEN},
      {false, path, u"wrong", DBE_BAD_PASSWORD},
      {false, "relative.tkdb", u"secret", DBE_BAD_LOCATION},
  };
  for (const auto& failure : failures) {
    uint32_t none = 0;
    ComPtr<IDBConnection> nothing;
    EXPECT_EQ(Open(failure.create, failure.path, failure.master, &none, &nothing), failure.expected) << failure.path;
    EXPECT_EQ(none, kNoCookie) << failure.path;
    EXPECT_FALSE(nothing) << failure.path;
  }

  ASSERT_EQ(manager_->FreeDatabase(cookie, 1), S_OK);
  EXPECT_EQ(manager_->FreeDatabase(cookie, 1), E_FAIL) << "the entry is gone";
  db.Reset();
  // Reopened from the file that the save wrote.
  ASSERT_EQ(Open(false, path, u"secret", &cookie, &db), S_OK);
  EXPECT_EQ(cookie, 2u);
  EXPECT_EQ(Lookup(db.Get(), u"Userdata/Bank"), u"1234");
  EXPECT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
}

// Sinks of this process advised on the server's connection point: the events of a
// write arrive before the write returns, a sink may unadvise itself from its handler
// (a call back into the server while the server waits on this process), and a sink
// that fails changes nothing for the writer or the other sinks.
TEST_F(ServerRemoteTest, EventsReachSinksInTheClientProcess) {
  uint32_t cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(Open(true, PathOf("events.tkdb"), u"secret", &cookie, &db), S_OK);
  ComPtr<IConnectionPointContainer> container = db.As<IConnectionPointContainer>();
  ASSERT_TRUE(container);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(IidOf<IDBConnection>(), point.Receive()), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(IidOf<_IDBConnectionEvents>(), point.Receive()), S_OK);
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IidOf<_IDBConnectionEvents>());
  ComPtr<IConnectionPointContainer> back;
  ASSERT_EQ(point->GetConnectionPointContainer(back.Receive()), S_OK);
  EXPECT_EQ(back.As<IUnknown>().Get(), db.As<IUnknown>().Get()) << "one identity for the remote object";

  ComPtr<RecordingSink> leaving = MakeComObject<RecordingSink>();
  ComPtr<RecordingSink> failing = MakeComObject<RecordingSink>();
  DWORD leaving_cookie = 0, failing_cookie = 0;
  leaving->on_event = [&](DISPID) { return point->Unadvise(leaving_cookie); };
  failing->on_event = [](DISPID) { return E_FAIL; };
  ASSERT_EQ(point->Advise(leaving.Get(), &leaving_cookie), S_OK);
  ASSERT_EQ(point->Advise(failing.Get(), &failing_cookie), S_OK);
  EXPECT_NE(leaving_cookie, failing_cookie);

  ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/A").Get(), B(u"1").Get()), S_OK);
  EXPECT_EQ(leaving->calls, std::vector<DISPID>{DISPID_DatabaseChanged});
  EXPECT_EQ(failing->calls, std::vector<DISPID>{DISPID_DatabaseChanged});
  ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/B").Get(), B(u"2").Get()), S_OK);
  EXPECT_EQ(leaving->calls.size(), 1u) << "it unadvised itself";
  EXPECT_EQ(failing->calls.size(), 2u);
  EXPECT_EQ(point->Unadvise(leaving_cookie), CONNECT_E_NOCONNECTION);

  ASSERT_EQ(db->ChangePassword(B(u"secret").Get(), B(u"new").Get()), S_OK);
  EXPECT_EQ(failing->Count(DISPID_DatabaseLogoutNow), 1);
  ASSERT_EQ(point->Unadvise(failing_cookie), S_OK);
  ASSERT_EQ(db->SetOwner(B(u"Ann").Get()), S_OK);
  EXPECT_EQ(failing->calls.size(), 3u) << "no events after Unadvise";
  EXPECT_EQ(manager_->FreeDatabase(cookie, 1), S_OK);
}

TEST_F(ServerRemoteTest, TwoClientProcessesShareOneOpenByPath) {
  const std::string path = PathOf("shared.tkdb");
  uint32_t cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(Open(true, path, u"secret", &cookie, &db), S_OK);
  ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/A").Get(), B(u"from-test").Get()), S_OK);

  ClientProcess other;
  ASSERT_EQ(other.ReadLine(), Hex(S_OK));
  // One entry for both: the same cookie, and each sees the other's unsaved writes.
  EXPECT_EQ(other.Ask("open " + path), Hex(S_OK) + " " + std::to_string(cookie));
  EXPECT_EQ(other.Ask("lookup Userdata/A"), Hex(S_OK) + " from-test");
  EXPECT_EQ(other.Ask("key Userdata/B from-client"), Hex(S_OK));
  EXPECT_EQ(Lookup(db.Get(), u"Userdata/B"), u"from-client");

  // This process's free leaves the other's share: a new open still finds the entry.
  ASSERT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
  uint32_t again = 0;
  ASSERT_EQ(Open(false, path, u"secret", &again, &db), S_OK);
  EXPECT_EQ(again, cookie);
  ASSERT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
  // The other's free, with saving, is the last one: the entry goes.
  EXPECT_EQ(other.Ask("free " + std::to_string(cookie) + " 1"), Hex(S_OK));
  EXPECT_EQ(manager_->FreeDatabase(cookie, 0), E_FAIL);
  db.Reset();
  ASSERT_EQ(Open(false, path, u"secret", &again, &db), S_OK);
  EXPECT_GT(again, cookie) << "a new entry";
  EXPECT_EQ(Lookup(db.Get(), u"Userdata/B"), u"from-client");
  EXPECT_EQ(manager_->FreeDatabase(again, 0), S_OK);
}

// A client killed with unsaved writes loses nothing: its opens are freed with saving
// when its connection closes, whether it was the database's only client or not.
TEST_F(ServerRemoteTest, AKilledClientsUnfreedOpensAreFreedWithSaving) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared with this process" : "the only client");
    const std::string path = PathOf(shared ? "shared.tkdb" : "alone.tkdb");
    uint32_t mine = kNoCookie;
    ComPtr<IDBConnection> db;
    if (shared) {
      ASSERT_EQ(Open(true, path, u"secret", &mine, &db), S_OK);
      ASSERT_EQ(manager_->FreeDatabase(mine, 1), S_OK);  // the file exists
      ASSERT_EQ(Open(false, path, u"secret", &mine, &db), S_OK);
    }
    const std::string before = FileText(path);
    ClientProcess client;
    ASSERT_EQ(client.ReadLine(), Hex(S_OK));
    const std::string opened = client.Ask((shared ? "open " : "create ") + path);
    ASSERT_EQ(opened.substr(0, 8), Hex(S_OK));
    const uint32_t theirs = static_cast<uint32_t>(std::stoul(opened.substr(9)));
    // Opened twice: both opens are the peer's to free.
    ASSERT_EQ(client.Ask("open " + path), Hex(S_OK) + " " + std::to_string(theirs));
    ASSERT_EQ(client.Ask("key Userdata/Kept written-before-the-crash"), Hex(S_OK));
    client.Kill();

    if (shared) {
      // The entry stays for this process. Probing it by opening would count as a free
      // of the peer's share, so wait for the save to reach the file instead; the
      // server handles the whole disconnect before the next call.
      ASSERT_EQ(theirs, mine);
      ASSERT_TRUE(Eventually([&] { return FileText(path) != before; }));
      // The peer's two opens are gone: ours is the last.
      EXPECT_EQ(manager_->FreeDatabase(mine, 0), S_OK);
      EXPECT_EQ(manager_->FreeDatabase(mine, 0), E_FAIL);
    } else {
      // The entry goes once the disconnect is handled: a new open makes a new one.
      ASSERT_TRUE(Eventually([&] {
        uint32_t probe = 0;
        ComPtr<IDBConnection> other;
        if (FAILED(Open(false, path, u"secret", &probe, &other))) return false;
        manager_->FreeDatabase(probe, 0);
        return probe != theirs;
      }));
    }
    db.Reset();
    uint32_t cookie = 0;
    ASSERT_EQ(Open(false, path, u"secret", &cookie, &db), S_OK);
    EXPECT_NE(cookie, theirs);
    EXPECT_EQ(Lookup(db.Get(), u"Userdata/Kept"), u"written-before-the-crash");
    EXPECT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
  }
}

// The server's socket, for peers that speak no more of the protocol than a test needs.
std::vector<Connection> RawPeers(size_t count) {
  std::vector<Connection> peers(count);
  for (Connection& peer : peers) EXPECT_EQ(Connect(ServerNameForExecutable(TKDBSVR_PATH), &peer), S_OK);
  return peers;
}

// True once the peer's connection has been closed by the server.
bool Dropped(const Connection& peer) {
  pollfd fd{peer.fd(), POLLIN, 0};
  char byte;
  return poll(&fd, 1, 0) == 1 && recv(peer.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A server that runs out of memory the way an unsanitized build does: its operator new
// throws std::bad_alloc when its allocator has nothing left, and the tests limit its
// address space once it runs.
class ServerUnderMemoryLimitTest : public ServerRemoteTest {
 protected:
  void SetUp() override {
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string saved_asan = asan ? asan : "";
    // Large blocks are mapped for themselves and unmapped when freed, with or without
    // sanitizers, so that what the server holds is what counts against its limit.
    setenv("ASAN_OPTIONS",
           (saved_asan + ":allocator_may_return_null=1:verify_asan_link_order=0:quarantine_size_mb=0").c_str(), 1);
    setenv("MALLOC_MMAP_THRESHOLD_", "131072", 1);
    setenv("LD_PRELOAD", TKTHROWINGNEW_PATH, 1);
    ServerRemoteTest::SetUp();
    // Only the server runs so; the client processes run as usual.
    unsetenv("LD_PRELOAD");
    unsetenv("MALLOC_MMAP_THRESHOLD_");
    if (asan) {
      setenv("ASAN_OPTIONS", saved_asan.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
    const std::vector<pid_t> servers = ServerChildren();
    ASSERT_EQ(servers.size(), 1u);
    server_ = servers[0];
  }

  bool ServerRuns() const { return waitpid(server_, nullptr, WNOHANG) == 0; }

  pid_t server_ = 0;
};

// Headers that declare the largest frames and never send them cost the server nothing:
// it goes on serving under a limit that a few such frames would exceed.
TEST_F(ServerUnderMemoryLimitTest, HeadersOfHugeFramesCostTheServerNothing) {
  ASSERT_TRUE(LimitAddressSpace(server_, 256 << 20));
  char header[kFrameHeaderSize];
  WriteFrameHeader(kMaxFramePayload, header);
  std::vector<Connection> peers = RawPeers(200);
  for (Connection& peer : peers) ASSERT_EQ(send(peer.fd(), header, sizeof header, MSG_NOSIGNAL), 8);

  // The call goes after the headers on another connection; its answer shows that all
  // of them were read.
  uint32_t cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(Open(true, PathOf("flood.tkdb"), u"secret", &cookie, &db), S_OK);
  ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/A").Get(), B(u"1").Get()), S_OK);
  EXPECT_EQ(Lookup(db.Get(), u"Userdata/A"), u"1");
  EXPECT_TRUE(ServerRuns());
  EXPECT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
}

// A call that runs out of memory fails with a status; the server goes on, and another
// client's unsaved changes and its events are all still there.
TEST_F(ServerUnderMemoryLimitTest, ACallThatRunsOutOfMemoryFailsAndTheServerGoesOn) {
  const std::string path = PathOf("pressure.tkdb");
  uint32_t cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(Open(true, path, u"secret", &cookie, &db), S_OK);
  ClientProcess other;
  ASSERT_EQ(other.ReadLine(), Hex(S_OK));
  ASSERT_EQ(other.Ask("open " + path), Hex(S_OK) + " " + std::to_string(cookie));
  ASSERT_EQ(other.Ask("key Userdata/Unsaved kept"), Hex(S_OK));
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(db.As<IConnectionPointContainer>()->FindConnectionPoint(IidOf<_IDBConnectionEvents>(), point.Receive()),
            S_OK);
  ComPtr<RecordingSink> sink = MakeComObject<RecordingSink>();
  DWORD sink_cookie = 0;
  ASSERT_EQ(point->Advise(sink.Get(), &sink_cookie), S_OK);

  // The largest value there may be: three bytes a character once narrowed, six once
  // enciphered in hex, more than the memory left to the server.
  const BStr large = B(std::u16string(CDBConnectionObject::kMaxValueLength, u'\u20ac'));
  const BStr master = B(u"secret");
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::function<HRESULT()> call;
  } cases[] = {
      {"a value too large for the memory left", [] {},
       [&] { return db->CreateKey(master.Get(), B(u"Userdata/Large").Get(), large.Get()); }},
      {"re-keying a database too large for the memory left",
       [&] {
         for (const char16_t* key : {u"Userdata/Large", u"Userdata/Large2", u"Userdata/Large3"}) {
           ASSERT_EQ(db->CreateKey(master.Get(), B(key).Get(), large.Get()), S_OK);
         }
       },
       [&] { return db->ChangePassword(master.Get(), B(u"new").Get()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    ASSERT_TRUE(LimitAddressSpace(server_, 16 << 20));
    const HRESULT hr = c.call();
    ASSERT_TRUE(LiftAddressSpaceLimit(server_));
    EXPECT_EQ(hr, DBE_EXCEPTION);
    ASSERT_TRUE(ServerRuns());
    EXPECT_EQ(other.Ask("lookup Userdata/Unsaved"), Hex(S_OK) + " kept");
    sink->calls.clear();
    ASSERT_EQ(db->CreateKey(master.Get(), B(u"Userdata/After").Get(), B(u"1").Get()), S_OK);
    EXPECT_EQ(sink->calls, std::vector<DISPID>{DISPID_DatabaseChanged});
  }

  ASSERT_EQ(point->Unadvise(sink_cookie), S_OK);
  ASSERT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
  EXPECT_EQ(other.Ask("free " + std::to_string(cookie) + " 1"), Hex(S_OK));
  db.Reset();
  ASSERT_EQ(Open(false, path, u"secret", &cookie, &db), S_OK);
  EXPECT_EQ(Lookup(db.Get(), u"Userdata/Unsaved"), u"kept");
  EXPECT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
}

// At its open-file limit the server goes on serving: a new client is served, and the
// connections heard from least recently are dropped to make room, their opens freed
// with saving. The limit is set before the peers come (the server keeps descriptors
// free by itself) or below what it has open already (accepting finds none free).
TEST_F(ServerRemoteTest, AtItsOpenFileLimitTheServerDropsTheConnectionsHeardFromLeastRecently) {
  constexpr rlim_t kLimit = 64;
  constexpr size_t kPeers = 100;
  const struct {
    const char* what;
    bool limit_first;
  } cases[] = {
      {"limited before the peers come", true},
      {"limited below what it has open", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!manager_) {
      ASSERT_EQ(Activate(&manager_), S_OK);
    }
    const std::vector<pid_t> servers = ServerChildren();
    ASSERT_EQ(servers.size(), 1u);
    const pid_t server = servers[0];
    const std::string path = PathOf(c.limit_first ? "first.tkdb" : "second.tkdb");
    uint32_t cookie = 0;
    ComPtr<IDBConnection> db;
    ASSERT_EQ(Open(true, path, u"secret", &cookie, &db), S_OK);
    ASSERT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/Early").Get(), B(u"saved").Get()), S_OK);

    if (c.limit_first) {
      ASSERT_TRUE(LimitOpenFiles(server, kLimit));
    }
    std::vector<Connection> peers = RawPeers(kPeers);
    if (!c.limit_first) {
      ASSERT_TRUE(Eventually([&] { return OpenDescriptorCount(server) > kPeers + 1; }));
      ASSERT_TRUE(LimitOpenFiles(server, kLimit));
    }
    ClientProcess client;
    const std::string activated = client.ReadLine();
    if (activated != Hex(S_OK)) client.Kill();  // it would wait for ever on a server that never accepts
    ASSERT_EQ(activated, Hex(S_OK));
    // This process's connection was heard from least recently: it went first, and its
    // unsaved write was saved.
    EXPECT_EQ(client.Ask("open " + path).substr(0, 8), Hex(S_OK));
    EXPECT_EQ(client.Ask("lookup Userdata/Early"), Hex(S_OK) + " saved");
    EXPECT_EQ(db->CreateKey(B(u"secret").Get(), B(u"Userdata/Late").Get(), B(u"1").Get()), RPC_E_DISCONNECTED);
    // Then the silent peers in the order they came; the latest stay.
    EXPECT_TRUE(Dropped(peers.front()));
    EXPECT_FALSE(Dropped(peers.back()));
    EXPECT_EQ(waitpid(server, nullptr, WNOHANG), 0) << "the server runs";
    db.Reset();
    manager_.Reset();
    KillServerChildren(TKDBSVR_PATH);
  }
}

// The one test that waits in real time for the idle rule.
TEST_F(ServerRemoteTest, TheServerEndsAfterItsLastClientAndAnActivationStartsANewOne) {
  std::vector<pid_t> servers = ServerChildren();
  ASSERT_EQ(servers.size(), 1u);
  const pid_t first = servers[0];
  uint32_t cookie = 0;
  ComPtr<IDBConnection> db;
  ASSERT_EQ(Open(true, PathOf("idle.tkdb"), u"secret", &cookie, &db), S_OK);
  ASSERT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
  db.Reset();
  manager_.Reset();

  const auto released = std::chrono::steady_clock::now();
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return StartedServerExited(first, &status); }));
  EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::seconds(10));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  ASSERT_EQ(Activate(&manager_), S_OK);
  servers = ServerChildren();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_NE(servers[0], first);
  ASSERT_EQ(Open(false, PathOf("idle.tkdb"), u"secret", &cookie, &db), S_OK);
  EXPECT_EQ(cookie, 1u) << "a new process with a new cookie sequence";
  EXPECT_EQ(manager_->FreeDatabase(cookie, 0), S_OK);
}

}  // namespace
