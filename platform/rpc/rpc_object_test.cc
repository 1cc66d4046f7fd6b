// Object calls between this process (the client) and a server in a process of its own
// (rpc_object_test_helper), started through LocalServer32 in the test's own registry.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/com/class_factory.h"
#include "platform/com/safearray.h"
#include "platform/registry/registry.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/home_test.h"
#include "platform/rpc/local_server.h"
#include "platform/rpc/rpc_test_object.h"
#include "platform/rpc/start_on_demand.h"
#include "platform/rpc/wire_message.h"
#include "testing/registry_values.h"
#include "testing/test_eventually.h"

extern char** environ;

namespace {

constexpr int kWaitMs = 60000;
const std::string kServerName = ServerNameForExecutable(TKRPC_OBJECT_TEST_HELPER);

void RegisterLocalServer(REFCLSID clsid, const std::string& executable) {
  SetTextValue(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\LocalServer32", nullptr, executable);
}

HRESULT Activate(ComPtr<IRpcTestObject>* object) {
  return CoCreateInstance(CLSID_RpcTestObject, nullptr, CLSCTX_LOCAL_SERVER, IRpcTestObject::kIid,
                          object->ReceiveVoid());
}

std::u16string Text(BSTR text) { return std::u16string(BstrView(text)); }

class RpcObjectTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    RegisterRpcTestObjectProxy();
    InstallLocalServerActivator();
    ASSERT_NO_FATAL_FAILURE(RegisterLocalServer(CLSID_RpcTestObject, TKRPC_OBJECT_TEST_HELPER));
    ASSERT_EQ(Activate(&server_), S_OK);
    NoteServer(server_.Get());
  }
  void TearDown() override {
    server_.Reset();
    SetLocalServerActivator(nullptr);
    // The servers go once their last connection has closed; the home goes after them.
    for (pid_t pid : servers_) {
      EXPECT_TRUE(Eventually([pid] { return StartedServerExited(pid, nullptr); })) << "server " << pid;
    }
    HomeTest::TearDown();
  }

  // Remembers the process serving `object` (started by this process), to wait for it.
  void NoteServer(IRpcTestObject* object) {
    int32_t pid = 0;
    ASSERT_EQ(object->GetPid(&pid), S_OK);
    servers_.push_back(pid);
  }

  // The server's count of live objects, and of connections it saw close.
  std::pair<int32_t, int32_t> Stats() {
    int32_t live = -1, closed = -1;
    EXPECT_EQ(server_->Stats(&live, &closed), S_OK);
    return {live, closed};
  }

  ComPtr<IRpcTestObject> server_;
  std::vector<pid_t> servers_;
};

TEST_F(RpcObjectTest, StringsAndIntegersRoundTripInEveryDirection) {
  struct {
    const char16_t* text;  // null: the absent string
  } cases[] = {{nullptr}, {u""}, {u"hello"}, {u"\U0001F600 with \u00e9"}};
  for (const auto& c : cases) {
    BStr text = c.text ? BStr(c.text) : BStr();
    BStr copy;
    ASSERT_EQ(server_->Echo(text.Get(), copy.Receive()), S_OK);
    EXPECT_EQ(copy.IsNull(), c.text == nullptr) << "absent stays absent, empty stays empty";
    EXPECT_EQ(copy.View(), text.View());
  }
  BStr embedded(std::u16string(u"a\0b", 3));
  BStr copy;
  ASSERT_EQ(server_->Echo(embedded.Get(), copy.Receive()), S_OK);
  EXPECT_EQ(copy.View(), std::u16string_view(u"a\0b", 3));

  BSTR text = SysAllocString(u"abc");
  ASSERT_EQ(server_->Append(BStr(u"def").Get(), &text), S_OK);
  EXPECT_EQ(Text(text), u"abcdef");
  SysFreeString(text);

  int32_t value = 6;
  uint32_t calls = 0;
  ASSERT_EQ(server_->Scale(-7, &value, &calls), S_OK);
  EXPECT_EQ(value, -42);
  EXPECT_EQ(calls, 1u);
  ASSERT_EQ(server_->Scale(2, &value, &calls), S_OK);
  EXPECT_EQ(value, -84);
  EXPECT_EQ(calls, 2u);
}

TEST_F(RpcObjectTest, TwoDimensionalStringArrayRoundTrips) {
  // Two rows from 1, three columns from -1, with a null and an empty element.
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};
  VARIANT array;
  VariantInit(&array);
  array.vt = VT_ARRAY | VT_BSTR;
  array.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
  Variant grid = Variant::Attach(array);
  const char16_t* cells[2][3] = {{u"a", nullptr, u""}, {u"d", u"e", u"f"}};
  for (LONG row = 0; row < 2; ++row) {
    for (LONG column = 0; column < 3; ++column) {
      LONG at[2] = {1 + row, -1 + column};
      BStr element = cells[row][column] ? BStr(cells[row][column]) : BStr();
      ASSERT_EQ(SafeArrayPutElement(grid->parray, at, element.Get()), S_OK);
    }
  }
  Variant transposed;
  ASSERT_EQ(server_->Transpose(&grid.Get(), transposed.Receive()), S_OK);
  ASSERT_EQ(transposed->vt, VT_ARRAY | VT_BSTR);
  ASSERT_EQ(SafeArrayGetDim(transposed->parray), 2u);
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(transposed->parray, 1, &lower);
  SafeArrayGetUBound(transposed->parray, 1, &upper);
  EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(LONG{-1}, LONG{1}));
  SafeArrayGetLBound(transposed->parray, 2, &lower);
  SafeArrayGetUBound(transposed->parray, 2, &upper);
  EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(LONG{1}, LONG{2}));
  for (LONG row = 0; row < 2; ++row) {
    for (LONG column = 0; column < 3; ++column) {
      LONG at[2] = {-1 + column, 1 + row};
      BStr element;
      ASSERT_EQ(SafeArrayGetElement(transposed->parray, at, element.Receive()), S_OK);
      EXPECT_EQ(element.IsNull(), cells[row][column] == nullptr) << row << "," << column;
      if (cells[row][column]) {
        EXPECT_EQ(element.View(), cells[row][column]);
      }
    }
  }
}

TEST_F(RpcObjectTest, InterfacePointersTravelAsReferencesToTheSameObjects) {
  // A server object coming back is the proxy this process already has.
  ComPtr<IRpcTestObject> made, held;
  ASSERT_EQ(server_->Create(made.Receive()), S_OK);
  ASSERT_EQ(server_->Pair(made.Get(), held.Receive()), S_OK);
  ASSERT_TRUE(held);
  EXPECT_EQ(held.As<IUnknown>(), made.As<IUnknown>());
  int32_t pid = 0;
  EXPECT_EQ(held->GetPid(&pid), S_OK);
  EXPECT_NE(pid, ::getpid());

  // An object of this process goes to the server and comes back as itself; the server's
  // references on it are returned once the call is over.
  auto local = MakeComObject<TestObject>();
  ULONG refs_before = local->AddRef() - 1;
  local->Release();
  IRpcTestObject* back = made.Get();  // an [in,out] value the call replaces and releases
  back->AddRef();
  ASSERT_EQ(server_->Pair(local.Get(), &back), S_OK);
  EXPECT_EQ(back, local.Get());
  back->Release();
  ASSERT_EQ(server_->GetPid(&pid), S_OK);  // after the server's RELEASE
  EXPECT_EQ(local->AddRef() - 1, refs_before);
  local->Release();

  // A null pointer stays null.
  IRpcTestObject* slot = made.Get();
  slot->AddRef();
  ASSERT_EQ(server_->Pair(nullptr, &slot), S_OK);
  EXPECT_EQ(slot, nullptr);
}

// A sink of this process: on Changed it calls into the server from its handler and
// answers with what it saw.
class RecordingSink final : public ComObject<IDispatch> {
 public:
  RecordingSink(IRpcTestObject* server, std::vector<std::string>* log) : server_(server), log_(log) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (id != DISPID_RpcTestChanged || params->cArgs != 2 || params->rgvarg[1].vt != VT_BSTR ||
        params->rgvarg[0].vt != (VT_BYREF | VT_BSTR))
      return DISP_E_MEMBERNOTFOUND;
    log_->push_back("event");
    BStr echoed;
    HRESULT hr = server_->Echo(params->rgvarg[1].bstrVal, echoed.Receive());
    if (FAILED(hr)) return hr;
    std::u16string answer = u"seen " + std::u16string(echoed.View());
    SysFreeString(*params->rgvarg[0].pbstrVal);
    *params->rgvarg[0].pbstrVal = SysAllocStringView(answer);
    return S_OK;
  }

 private:
  IRpcTestObject* server_;
  std::vector<std::string>* log_;
};

TEST_F(RpcObjectTest, EventReachesTheSinkBeforeTheCallReturns) {
  std::vector<std::string> log;
  ComPtr<IRpcTestObject> source;
  ASSERT_EQ(server_->Create(source.Receive()), S_OK);
  ASSERT_EQ(source->Advise(MakeComObject<RecordingSink>(server_.Get(), &log).Get()), S_OK);
  BStr answer;
  ASSERT_EQ(source->Fire(BStr(u"ping").Get(), answer.Receive()), S_OK);
  log.push_back("returned");
  EXPECT_EQ(answer.View(), u"seen ping");
  EXPECT_EQ(log, (std::vector<std::string>{"event", "returned"}));
  ASSERT_EQ(source->Advise(nullptr), S_OK);  // the server lets go of the sink
}

// A sink of this process whose Invoke throws.
class ThrowingSink final : public ComObject<IDispatch> {
 public:
  explicit ThrowingSink(std::function<void()> fail) : fail_(std::move(fail)) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    fail_();
    return S_OK;
  }

 private:
  std::function<void()> fail_;
};

// An exception in a call that the peer made fails that call, and only that call: the
// caller gets a status and the connection goes on.
TEST_F(RpcObjectTest, AnExceptionInAnIncomingCallBecomesItsFailedReply) {
  const struct {
    const char* what;
    std::function<void()> fail;
    HRESULT expected;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"another exception", [] { throw std::runtime_error("broken"); }, RPC_E_SERVERFAULT},
  };
  ComPtr<IRpcTestObject> source;
  ASSERT_EQ(server_->Create(source.Receive()), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(source->Advise(MakeComObject<ThrowingSink>(c.fail).Get()), S_OK);
    BStr answer;
    EXPECT_EQ(source->Fire(BStr(u"ping").Get(), answer.Receive()), c.expected);
    EXPECT_TRUE(answer.IsNull());
    BStr echoed;
    ASSERT_EQ(server_->Echo(BStr(u"still here").Get(), echoed.Receive()), S_OK);
    EXPECT_EQ(echoed.View(), u"still here");
  }
  ASSERT_EQ(source->Advise(nullptr), S_OK);
}

TEST_F(RpcObjectTest, ReleasingTheLastProxyReleasesTheServerObject) {
  auto [live, closed] = Stats();
  ComPtr<IRpcTestObject> made;
  ASSERT_EQ(server_->Create(made.Receive()), S_OK);
  ComPtr<IRpcTestObject> again;
  ASSERT_EQ(server_->Pair(made.Get(), again.Receive()), S_OK);  // a second remote reference
  EXPECT_EQ(Stats().first, live + 1);
  made.Reset();
  EXPECT_EQ(Stats().first, live + 1) << "a proxy is still alive";
  again.Reset();
  EXPECT_EQ(Stats().first, live) << "the RELEASE went before the next call";
}

TEST_F(RpcObjectTest, KilledClientReleasesWhatItHeldAndIsReported) {
  auto [live, closed] = Stats();
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(TKRPC_OBJECT_TEST_HELPER), const_cast<char*>("client"), nullptr};
  pid_t client = 0;
  ASSERT_EQ(::posix_spawn(&client, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char ready[6] = {};
  EXPECT_EQ(::read(out[0], ready, 6), 6);
  ::close(out[0]);
  ASSERT_EQ(std::string(ready, 6), "ready\n");
  EXPECT_EQ(Stats().first, live + 3) << "the client's object and the two it made";

  ASSERT_EQ(::kill(client, SIGKILL), 0);
  ASSERT_EQ(::waitpid(client, nullptr, 0), client);
  EXPECT_TRUE(Eventually([&] { return Stats() == std::make_pair(live, closed + 1); }))
      << "live " << Stats().first << ", closed " << Stats().second;
}

TEST_F(RpcObjectTest, GarbageClosesOnlyThatConnection) {
  auto frame = [](const Message& message) { return EncodeFrame(EncodeMessage(message)); };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"bytes that are no frame", "GARBAGE, NOT A FRAME"},
      {"a frame too long", std::string("TKRP\xff\xff\xff\xff", 8)},
      {"a frame that is no message", EncodeFrame("\x03junk")},
      {"a call of an object never handed out", frame(CallMessage{1, 12345, 1, DISPATCH_METHOD, {}})},
      {"a release of references never given", frame(ReleaseMessage{1, 1})},
      {"a reply nobody waits for", frame(ReplyMessage{99, S_OK, {}, {}})},
  };
  for (const Case& c : cases) {
    Connection raw;
    ASSERT_EQ(Connect(kServerName, &raw), S_OK);
    ASSERT_EQ(::send(raw.fd(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    std::string reply;
    EXPECT_EQ(raw.Receive(&reply, kWaitMs), RPC_E_DISCONNECTED) << c.what;
    int32_t pid = 0;
    EXPECT_EQ(server_->GetPid(&pid), S_OK) << "after " << c.what;
  }
}

// A peer that makes a call and reads nothing: its reply does not fit in the socket, so
// the server gives up sending it after a bounded time, drops the peer as if it had
// gone, and serves the others.
TEST_F(RpcObjectTest, APeerThatReadsNoRepliesIsDroppedAndTheOthersAreServed) {
  auto [live, closed] = Stats();
  const std::string activate = EncodeMessage(ActivateMessage{1, CLSID_RpcTestObject, IRpcTestObject::kIid});
  Connection silent;
  ASSERT_EQ(Connect(kServerName, &silent), S_OK);
  ASSERT_EQ(silent.Send(activate), S_OK);
  std::string payload;
  ASSERT_EQ(silent.Receive(&payload, kWaitMs), S_OK);
  std::optional<Message> activated = DecodeMessage(payload);
  ASSERT_TRUE(activated && std::holds_alternative<ReplyMessage>(*activated));
  const ReplyMessage& made = std::get<ReplyMessage>(*activated);
  ASSERT_EQ(made.hr, S_OK);
  ASSERT_TRUE(made.result.object);
  // Echo(text, [out] copy) of a text far larger than a socket holds.
  WireValue copy, text;
  copy.vt = VT_BYREF | VT_BSTR;
  text.vt = VT_BSTR;
  text.text = std::u16string(1 << 20, u'x');
  ASSERT_EQ(silent.Send(EncodeMessage(CallMessage{2, made.result.object->id, rpc_test_object::kEchoId,
                                                  DISPATCH_METHOD, {copy, text}})),
            S_OK);

  // Asked with a time limit, so that a server stuck in the send fails the test.
  Connection other;
  ASSERT_EQ(Connect(kServerName, &other), S_OK);
  ASSERT_EQ(other.Send(activate), S_OK);
  ASSERT_EQ(other.Receive(&payload, kWaitMs), S_OK) << "the server is still sending to the silent peer";
  other.Close();
  // The silent peer finds part of its reply and then the end of the connection.
  EXPECT_EQ(silent.Receive(&payload, kWaitMs), RPC_E_INVALID_DATAPACKET);
  EXPECT_TRUE(Eventually([&] { return Stats() == std::make_pair(live, closed + 1); }))
      << "live " << Stats().first << ", closed " << Stats().second;
}

TEST_F(RpcObjectTest, ActivationStartsOneServer) {
  int32_t pid = 0;
  ASSERT_EQ(server_->GetPid(&pid), S_OK);
  ComPtr<IRpcTestObject> second;
  ASSERT_EQ(Activate(&second), S_OK);
  int32_t second_pid = 0;
  ASSERT_EQ(second->GetPid(&second_pid), S_OK);
  EXPECT_EQ(second_pid, pid);
  // Another thread has a connection of its own, to the same server.
  int32_t thread_pid = 0;
  std::thread([&] {
    ComPtr<IRpcTestObject> object;
    if (SUCCEEDED(Activate(&object))) object->GetPid(&thread_pid);
  }).join();
  EXPECT_EQ(thread_pid, pid);

  constexpr CLSID kUnregistered = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  ComPtr<IUnknown> none;
  EXPECT_EQ(CoCreateInstance(kUnregistered, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, none.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
}

TEST_F(RpcObjectTest, CallsFailOnceTheServerHasGone) {
  ComPtr<IRpcTestObject> other;
  ASSERT_EQ(server_->Create(other.Receive()), S_OK);
  EXPECT_EQ(server_->Exit(), RPC_E_DISCONNECTED);
  int32_t pid = 0;
  EXPECT_EQ(other->GetPid(&pid), RPC_E_DISCONNECTED);
  EXPECT_EQ(pid, 0);

  // The next activation starts a new server.
  ASSERT_EQ(server_->GetPid(&pid), RPC_E_DISCONNECTED);
  ComPtr<IRpcTestObject> fresh;
  ASSERT_EQ(Activate(&fresh), S_OK);
  NoteServer(fresh.Get());
  EXPECT_NE(servers_.back(), servers_.front());
}

#ifndef NDEBUG
// A proxy used on another thread than its channel's would wait for a reply that the
// owning thread may read first; Debug builds end the process at the call instead.
TEST_F(RpcObjectTest, AProxyCalledOnAnotherThreadAbortsInDebugBuilds) {
  EXPECT_DEATH(std::thread([&] {
                 int32_t pid = 0;
                 server_->GetPid(&pid);
               }).join(),
               "rpc channel used on a thread that does not own it");
  int32_t pid = 0;
  EXPECT_EQ(server_->GetPid(&pid), S_OK) << "on its own thread";
}
#endif

}  // namespace
