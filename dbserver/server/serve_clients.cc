#include "dbserver/server/serve_clients.h"

#include "dbserver/server/db_proxies.h"
#include "platform/base/path.h"
#include "platform/rpc/local_server.h"
#include "platform/rpc/object_server.h"

namespace {

// How long one wait for a call lasts before the quit is looked at again.
constexpr int kQuitCheckMilliseconds = 100;

}  // namespace

void ServeClients(ServerModule& module) {
  RegisterDatabaseProxies();
  ObjectServer server;
  HRESULT hr = server.Listen(ServerNameForExecutable(ExecutablePath()));
  if (FAILED(hr)) {
    module.lifetime().WaitForQuit();
    return;
  }
  CDBObjMgr& manager = module.manager();
  server.SetDisconnectHandler([&manager](uint64_t peer) { manager.FreeDatabasesOfPeer(peer); });
  while (!module.lifetime().QuitPosted()) server.ServeOnce(kQuitCheckMilliseconds);
}
