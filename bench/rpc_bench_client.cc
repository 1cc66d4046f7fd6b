// tkrpc_bench_client DATABASE MASTER KEY VALUE: a client process of TKDBSvr for the
// benchmarks with several clients at once. It activates the server through the
// registry, opens DATABASE (already open in the server) and answers "ready". Then each
// line "go N" on standard input makes N LookupKey calls of KEY, each checked against
// VALUE, answered by "done". Any failure is answered by "error HR" (hex) and ends the
// process; so does the end of input, after freeing the open.
#include <cstdio>

#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/local_server.h"

namespace {

int Fail(HRESULT hr) {
  std::printf("error %08x\n", static_cast<unsigned>(hr));
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tkrpc_bench_client DATABASE MASTER KEY VALUE\n");
    return 2;
  }
  const BStr path = BStr::FromUtf8(argv[1]), master = BStr::FromUtf8(argv[2]), key = BStr::FromUtf8(argv[3]);
  const BStr expected = BStr::FromUtf8(argv[4]);

  InstallLocalServerActivator();
  RegisterDatabaseProxies();
  ComPtr<IDBObjMgr> manager;
  HRESULT hr = CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IDBObjMgr::kIid,
                                manager.ReceiveVoid());
  if (FAILED(hr)) return Fail(hr);
  uint32_t error_info = 0, cookie = 0;
  ComPtr<IDBConnection> db;
  hr = manager->ConnectToDatabase(path.Get(), master.Get(), &error_info, &cookie, db.Receive());
  if (FAILED(hr)) return Fail(hr);
  std::printf("ready\n");
  std::fflush(stdout);

  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    long calls = 0;
    if (std::sscanf(line, "go %ld", &calls) != 1) return Fail(E_INVALIDARG);
    BStr value;
    for (long i = 0; i < calls; ++i) {
      hr = db->LookupKey(master.Get(), key.Get(), value.Receive());
      if (FAILED(hr)) return Fail(hr);
      if (value.View() != expected.View()) return Fail(E_UNEXPECTED);
    }
    std::printf("done\n");
    std::fflush(stdout);
  }
  db.Reset();
  hr = manager->FreeDatabase(cookie, 0);
  return FAILED(hr) ? Fail(hr) : 0;
}
