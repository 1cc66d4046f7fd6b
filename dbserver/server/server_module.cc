/*
 * Turns the command line into either a change of the registration or one serving run. For serving,
 * ServerMain builds a ServerModule and RunServer drives it, with ServeClients holding the main
 * thread until the lifetime posts its quit. The manager, both class objects and the monitor share
 * the module's one lifetime, so it has to outlast them.
 */
#include "dbserver/server/server_module.h"

#include <cctype>

#include "dbserver/server/serve_clients.h"
#include "dbserver/server/server_registration.h"
#include "platform/base/clock.h"

namespace {

// The casts matter: std::tolower is undefined for a negative char other than EOF.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Late calls may still arrive after the class objects are revoked.
constexpr uint32_t kLateCallPauseMilliseconds = 1000;

}  // namespace

// For "/opt/TKDBSvr /RegServer" the first two slashes leave text that matches nothing, and the
// third leaves "RegServer". With "/RegServer -Embedding" or a trailing space nothing matches, and
// the result is kServe.
ServerAction ParseCommandLine(std::string_view command_line) {
  for (size_t at = command_line.find_first_of("-/"); at != std::string_view::npos;
       at = command_line.find_first_of("-/", at + 1)) {
    std::string_view rest = command_line.substr(at + 1);
    if (EqualsIgnoringCase(rest, "UnregServer")) return ServerAction::kUnregister;
    if (EqualsIgnoringCase(rest, "RegServer")) return ServerAction::kRegister;
  }
  return ServerAction::kServe;
}

const char kServerUsage[] =
    "usage: TKDBSvr [/RegServer | /UnregServer | -Embedding]\n"
    "  /RegServer    register this program as the database server of this user\n"
    "  /UnregServer  remove that registration\n"
    "  -Embedding    serve the clients that started it (they start it on demand; it ends\n"
    "                ten seconds after its last client)\n";

// A word without a prefix, or a lone "-", gets an empty name and so is invalid. No words at all is
// valid, and "--help" beside another word is not.
ServerArguments CheckServerArguments(const std::vector<std::string_view>& words) {
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h" || words[0] == "/?")) {
    return ServerArguments::kHelp;
  }
  for (std::string_view word : words) {
    const bool is_switch = word.size() > 1 && (word[0] == '-' || word[0] == '/');
    const std::string_view name = is_switch ? word.substr(1) : std::string_view();
    if (!EqualsIgnoringCase(name, "Embedding") && !EqualsIgnoringCase(name, "RegServer") &&
        !EqualsIgnoringCase(name, "UnregServer")) {
      return ServerArguments::kInvalid;
    }
  }
  return ServerArguments::kValid;
}

ServerModule::ServerModule()
    : connection_factory_(MakeComObject<CDBConnectionClassFactory>(lifetime_)),
      manager_(std::make_unique<CDBObjMgr>(lifetime_, connection_factory_.Get())),
      manager_factory_(MakeComObject<CDBObjMgrClassFactory>(lifetime_, *manager_)) {}

// The manager's class object keeps a plain reference to the manager, so it is revoked and released
// first.
ServerModule::~ServerModule() {
  RevokeClassObjects();
  manager_factory_.Reset();
  manager_.reset();
}

// Suspended registration keeps clients out until both classes are there. A failure at any step
// revokes whatever was registered before it.
HRESULT ServerModule::RegisterClassObjects() {
  constexpr DWORD kFlags = REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED;
  HRESULT hr = CoRegisterClassObject(CLSID_DBObjMgr, static_cast<IClassFactory*>(manager_factory_.Get()),
                                     CLSCTX_LOCAL_SERVER, kFlags, &manager_registration_);
  if (SUCCEEDED(hr)) {
    hr = CoRegisterClassObject(CLSID_DBConnection, static_cast<IClassFactory*>(connection_factory_.Get()),
                               CLSCTX_LOCAL_SERVER, kFlags, &connection_registration_);
  }
  if (SUCCEEDED(hr)) hr = CoResumeClassObjects();
  if (FAILED(hr)) RevokeClassObjects();
  return hr;
}

// Zero means not registered. Clearing both makes a second call harmless, as when the destructor
// follows RunServer.
void ServerModule::RevokeClassObjects() {
  if (manager_registration_ != 0) CoRevokeClassObject(manager_registration_);
  if (connection_registration_ != 0) CoRevokeClassObject(connection_registration_);
  manager_registration_ = connection_registration_ = 0;
}

int RunServer(ServerModule& module) {
  // The signal given here starts the idle time, so a server that no client reaches still ends. If
  // registration fails, the lifetime's destructor stops the monitor.
  module.lifetime().StartMonitor();
  HRESULT hr = module.RegisterClassObjects();
  if (FAILED(hr)) return static_cast<int>(hr);
  ServeClients(module);
  module.RevokeClassObjects();
  Sleep(kLateCallPauseMilliseconds);
  return 0;
}

int ServerMain(std::string_view command_line, std::string_view executable) {
  switch (ParseCommandLine(command_line)) {
    case ServerAction::kRegister:
      return static_cast<int>(RegisterServer(executable));
    case ServerAction::kUnregister:
      return static_cast<int>(UnregisterServer(executable));
    case ServerAction::kServe:
      break;
  }
  // Built for serving alone, so a registration switch creates no manager or class objects.
  ServerModule module;
  return RunServer(module);
}
