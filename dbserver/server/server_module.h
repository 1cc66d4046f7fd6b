// The TKDBSvr process: its command line, its class objects and its serving run.
//
// ServerModule owns the lifetime, the one connection manager and the two class
// objects. RunServer performs a whole serving run: register the class objects
// suspended and resume them, start the monitor, serve until quit, revoke, pause one
// second for late calls, and leave the module to be destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/server/connection_object.h"
#include "dbserver/server/object_manager.h"
#include "dbserver/server/server_lifetime.h"

enum class ServerAction { kRegister, kUnregister, kServe };

// Scans for "-" or "/" and compares the rest of the line, ignoring case, with
// "UnregServer" and then "RegServer"; so a switch counts only as the last thing on
// the line. Text that matches neither is skipped and the scan goes on.
ServerAction ParseCommandLine(std::string_view command_line);

// What the words of the command line ask for before ParseCommandLine scans them:
// kHelp for "--help", "-h" or "/?" alone; kInvalid when a word is not one of the switches
// "Embedding", "RegServer" and "UnregServer" after "-" or "/" (any case); kValid otherwise.
enum class ServerArguments { kValid, kHelp, kInvalid };
ServerArguments CheckServerArguments(const std::vector<std::string_view>& words);

// The switches, for --help and after a word that is not one.
extern const char kServerUsage[];

class ServerModule {
 public:
  ServerModule();
  // Destroys the manager (and with it the table of open databases, unsaved).
  ~ServerModule();
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  ServerLifetime& lifetime() { return lifetime_; }
  CDBObjMgr& manager() { return *manager_; }

  // Both class objects for the local-server context, multiple use, suspended, then
  // resumed together.
  HRESULT RegisterClassObjects();
  void RevokeClassObjects();

 private:
  ServerLifetime lifetime_;
  ComPtr<CDBConnectionClassFactory> connection_factory_;
  std::unique_ptr<CDBObjMgr> manager_;
  ComPtr<CDBObjMgrClassFactory> manager_factory_;
  DWORD manager_registration_ = 0;
  DWORD connection_registration_ = 0;
};

// One serving run of `module`; 0 when it ended by the idle rule.
int RunServer(ServerModule& module);

// The process's entry: registration switches or serving. `executable` is the
// server's full path, written as its local server.
int ServerMain(std::string_view command_line, std::string_view executable);
