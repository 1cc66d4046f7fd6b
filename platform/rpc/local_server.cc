#include "platform/rpc/local_server.h"

#include <map>
#include <memory>

#include "platform/com/class_factory.h"
#include "platform/registry/registry.h"
#include "platform/rpc/channel.h"
#include "platform/rpc/run_folder.h"
#include "platform/rpc/start_on_demand.h"

namespace {

// Starting a server, with sanitizers on a loaded machine, can take a while.
constexpr int kStartTimeoutMs = 60000;
// The id a client gives its connection to a server (for CurrentCallPeer in callbacks).
constexpr uint64_t kServerPeer = 1;

// This thread's connections to servers, by server name.
thread_local std::map<std::string, std::weak_ptr<Channel>> server_channels;

HRESULT ServerChannel(const std::string& executable, std::shared_ptr<Channel>* channel) {
  std::string name = ServerNameForExecutable(executable);
  if (!IsValidServerName(name)) return CO_E_SERVER_EXEC_FAILURE;
  *channel = server_channels[name].lock();
  if (*channel && (*channel)->is_open()) return S_OK;
  Connection connection;
  HRESULT hr = ConnectOrStart(name, executable, {}, kStartTimeoutMs, &connection);
  if (FAILED(hr)) return hr;
  *channel = Channel::Create(std::move(connection), kServerPeer);
  server_channels[name] = *channel;
  return S_OK;
}

// The class object of one class of a server.
class RemoteClassFactory final : public ComObject<IClassFactory> {
 public:
  RemoteClassFactory(std::shared_ptr<Channel> channel, REFCLSID clsid) : channel_(std::move(channel)), clsid_(clsid) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return channel_->Activate(clsid_, iid, object);
  }
  // Locks on the server process are not carried; holding this object keeps only the
  // connection.
  HRESULT LockServer(BOOL) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<Channel> channel_;
  CLSID clsid_;
};

HRESULT ActivateLocalServer(REFCLSID clsid, REFIID iid, void** object) {
  // A server asked for a class it has not registered would otherwise start itself.
  if (IsServingActivation()) return REGDB_E_CLASSNOTREG;
  std::string executable = ClassServerPath(clsid, "LocalServer32");
  if (executable.empty()) return REGDB_E_CLASSNOTREG;
  std::shared_ptr<Channel> channel;
  HRESULT hr = ServerChannel(executable, &channel);
  if (FAILED(hr)) return hr;
  return MakeComObject<RemoteClassFactory>(channel, clsid)->QueryInterface(iid, object);
}

}  // namespace

void InstallLocalServerActivator() { SetLocalServerActivator(&ActivateLocalServer); }

std::string ServerNameForExecutable(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(file.substr(0, file.find('.')));
}
