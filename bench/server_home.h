// For benchmarks of TKDBSvr: what a client process needs to reach the server, and a
// private home with the server registered in it (the server's executable is
// TKDBSVR_PATH, defined for tkbench).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/home_scope.h"
#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/local_server.h"

extern char** environ;

// Installs what a client process needs to activate the server, once.
inline void PrepareActivation() {
  static const bool prepared = [] {
    InstallLocalServerActivator();
    RegisterDatabaseProxies();
    return true;
  }();
  (void)prepared;
}

inline HRESULT ActivateManager(ComPtr<IDBObjMgr>* manager) {
  return CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IDBObjMgr::kIid, manager->ReceiveVoid());
}

// A private TAVISKO_HOME in /tmp with TKDBSvr registered in it. When it goes, the server
// serving it (if any) is terminated and the folder removed.
class ServerHome {
 public:
  ServerHome() {
    char pattern[] = "/tmp/tkbench-server.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    HomeScope scope(folder_);
    char* argv[] = {const_cast<char*>(TKDBSVR_PATH), const_cast<char*>("-RegServer"), nullptr};
    pid_t pid = 0;
    int status = 0;
    registered_ = posix_spawn(&pid, TKDBSVR_PATH, nullptr, nullptr, argv, environ) == 0 &&
                  waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~ServerHome() {
    if (folder_.empty()) return;
    StopServer();
    std::filesystem::remove_all(folder_);
  }
  ServerHome(const ServerHome&) = delete;
  ServerHome& operator=(const ServerHome&) = delete;

  bool ok() const { return registered_; }
  const std::string& folder() const { return folder_; }

 private:
  // Terminates the server listening in this home and waits until it has gone. Its pid
  // comes from the socket itself (the peer's credentials), so whoever started it, only
  // this home's server is ended.
  void StopServer() {
    pid_t pid = 0;
    {
      HomeScope scope(folder_);
      Connection probe;
      if (FAILED(Connect(ServerNameForExecutable(TKDBSVR_PATH), &probe))) return;
      ucred peer{};
      socklen_t size = sizeof peer;
      if (getsockopt(probe.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return;
      pid = peer.pid;
    }
    kill(pid, SIGTERM);
    // A server this process started is its child; any other is watched until it is gone.
    if (waitpid(pid, nullptr, 0) == pid) return;
    for (int i = 0; i < 5000 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string folder_;
  bool registered_ = false;
};
