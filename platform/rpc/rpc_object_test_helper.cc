// The other process of the object-call tests.
//   -Embedding  the local server of CLSID_RpcTestObject (started by activation): serves
//               "rpc_object_test_helper" until its last connection closes.
//   client      activates CLSID_RpcTestObject, holds the object, two more it created and
//               a sink advised on the first, prints "ready" and waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/class_factory.h"
#include "platform/rpc/deadline.h"
#include "platform/rpc/local_server.h"
#include "platform/rpc/object_server.h"
#include "platform/rpc/rpc_test_object.h"

namespace {

int Serve(const char* executable) {
  ServerLockCount locks;
  DWORD cookie = 0;
  auto factory = MakeComObject<ClassFactory<TestObject>>(locks);
  CoRegisterClassObject(CLSID_RpcTestObject, factory.Get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  ObjectServer server;
  HRESULT hr = server.Listen(ServerNameForExecutable(executable));
  if (FAILED(hr)) {
    std::fprintf(stderr, "Listen: 0x%08x\n", static_cast<unsigned>(hr));
    return 3;
  }
  // Counts the closed connections of peers that made calls, which also checks that the
  // handler names the peer as CurrentCallPeer did.
  server.SetDisconnectHandler([](uint64_t peer) { TestObject::disconnects += TestObject::callers.erase(peer); });
  // Waits for the first client, then serves until the last one has gone.
  while (server.ServeOnce(kInfinite) == S_OK && server.connection_count() == 0) {
  }
  while (server.connection_count() > 0) server.ServeOnce(kInfinite);
  CoRevokeClassObject(cookie);
  return 0;
}

// A sink that answers every event with "ok".
class Sink final : public ComObject<IDispatch> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
};

int HoldObjects() {
  InstallLocalServerActivator();
  ComPtr<IRpcTestObject> object, first, second;
  HRESULT hr = CoCreateInstance(CLSID_RpcTestObject, nullptr, CLSCTX_LOCAL_SERVER, IRpcTestObject::kIid,
                                object.ReceiveVoid());
  if (SUCCEEDED(hr)) hr = object->Create(first.Receive());
  if (SUCCEEDED(hr)) hr = object->Create(second.Receive());
  if (SUCCEEDED(hr)) hr = object->Advise(MakeComObject<Sink>().Get());
  if (FAILED(hr)) {
    std::fprintf(stderr, "client: 0x%08x\n", static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (true) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  RegisterRpcTestObjectProxy();
  if (argc == 2 && std::strcmp(argv[1], "-Embedding") == 0) return Serve(argv[0]);
  if (argc == 2 && std::strcmp(argv[1], "client") == 0) return HoldObjects();
  std::fprintf(stderr, "usage: %s -Embedding | client\n", argv[0]);
  return 2;
}
