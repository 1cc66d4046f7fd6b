#include "extension/dbclient/database_session.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "dbserver/server/db_proxies.h"
#include "extension/dbclient/login_state.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/setting_values.h"
#include "extension/settings/settings_table.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/channel.h"
#include "platform/rpc/local_server.h"
#include "platform/rpc/object_proxy.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/input_watch.h"
#include "platform/win/window.h"

namespace {

// Set once the user has been told that the database could not be saved, cleared by
// the next save that works: the sessions of every window failing on one full disk
// make one message.
std::atomic<bool> save_failure_told{false};

// A free with saving is the only save of what the user typed: its failure is told.
void ReportSave(HRESULT hr) {
  // A server that has gone logs the process out (IsConnected); that is not a save.
  if (hr == RPC_E_DISCONNECTED) return;
  if (SUCCEEDED(hr)) {
    save_failure_told = false;
    return;
  }
  if (save_failure_told.exchange(true)) return;
  std::string cause = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? Win32ErrorText(HRESULT_CODE(hr)) : "";
  if (cause.empty()) {
    char code[32];
    std::snprintf(code, sizeof code, "error code 0x%X", static_cast<unsigned>(hr));
    cause = code;
  }
  const std::string text =
      "The database could not be saved (" + cause + "). Changes made since it was last saved may be lost.";
  MessageBoxA(GetDesktopWindow(), text.c_str(), "Tavisko Error", MB_ICONERROR);
}

}  // namespace

// The session's _IDBConnectionEvents object. The server calls it on the session's
// thread while that thread waits in a call to the server or serves its channel.
class DatabaseSession::EventSink final : public ComObject<_IDBConnectionEvents> {
 public:
  explicit EventSink(DatabaseSession* session) : session_(session) {}
  // The session is going: later events find no one.
  void Detach() { session_ = nullptr; }

  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo != nullptr) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR*, UINT, LCID, DISPID*) override {
    return riid == IID_NULL ? DISP_E_UNKNOWNNAME : DISP_E_UNKNOWNINTERFACE;
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const ComPtr<EventSink> keep_alive(this);
    if (session_ == nullptr) return S_OK;
    switch (dispIdMember) {
      case DISPID_DatabaseChanged:
        if (session_->listener_ != nullptr) session_->listener_->OnDatabaseChanged();
        break;
      case DISPID_DatabaseLogoutNow:
        // The observers that LogOut calls may disconnect or even destroy this session.
        LogOut(session_->login_state_);
        if (session_ != nullptr && session_->listener_ != nullptr) session_->listener_->OnDatabaseLogoutNow();
        break;
      default:
        break;
    }
    return S_OK;
  }

 private:
  DatabaseSession* session_;
};

DatabaseSession::DatabaseSession(LoginState& login_state)
    : login_state_(login_state), sink_(MakeComObject<EventSink>(this)) {}

DatabaseSession::~DatabaseSession() {
  sink_->Detach();
  Disconnect();
  manager_.Reset();
}

bool DatabaseSession::Connect(bool subscribe) {
  owner_.Check("database session");
  if (!manager_) {
    InstallLocalServerActivator();
    RegisterDatabaseProxies();
    if (FAILED(CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(),
                                manager_.ReceiveVoid()))) {
      return false;
    }
  }
  const std::string path = ReadRememberedPath();
  const std::string password = ReadRememberedPassword();
  if (path.empty() || password.empty()) {
    Disconnect();
    return false;
  }
  if (connection_) return IsConnected();

  uint32_t error_info = 0;
  const BStr location = BStr::FromUtf8(path);
  const BStr master_key = BStr::FromUtf8(password);
  const HRESULT hr = manager_->ConnectToDatabase(location.Get(), master_key.Get(), &error_info, &cookie_,
                                                 connection_.Receive());
  if (hr == RPC_E_DISCONNECTED) manager_.Reset();  // the server went: activate anew next time
  if (FAILED(hr) || !connection_) {
    connection_.Reset();
    return false;
  }
  StampLoginTime();
  connection_->Test();
  if (subscribe) Subscribe();
  return true;
}

void DatabaseSession::Disconnect() {
  owner_.Check("database session");
  Unsubscribe();
  if (connection_) {
    connection_.Reset();
    const HRESULT saved = manager_->FreeDatabase(cookie_, 1);
    cookie_ = 0;
    ReportSave(saved);
  }
}

bool DatabaseSession::IsConnected() {
  owner_.Check("database session");
  if (!connection_) return false;
  if (ReadRememberedPassword().empty()) {
    Disconnect();
    ConfirmLoggedIn(login_state_);
    return false;
  }
  if (SUCCEEDED(connection_->Test())) return true;
  LoseServer();
  return false;
}

BStr DatabaseSession::GetMasterKey() const { return BStr::FromUtf8(ReadRememberedPassword()); }

void DatabaseSession::Subscribe() {
  ComPtr<IConnectionPointContainer> container = connection_.As<IConnectionPointContainer>();
  if (!container) return;
  ComPtr<IConnectionPoint> point;
  if (FAILED(container->FindConnectionPoint(IidOf<_IDBConnectionEvents>(), point.Receive()))) return;
  DWORD cookie = 0;
  if (FAILED(point->Advise(sink_.Get(), &cookie))) return;
  event_point_ = std::move(point);
  advise_cookie_ = cookie;
  ServeEventsWhileIdle();
}

void DatabaseSession::ServeEventsWhileIdle() {
  // The server's events are calls into this process. A call of ours serves them while
  // it waits for its reply; between calls the thread waits for window messages, so the
  // connection is watched from its message loop, else the server would wait on this
  // thread until its next call.
  std::shared_ptr<Channel> channel = ChannelOf(connection_.Get());
  if (!channel) return;  // an object of this process: its events are direct calls
  serving_ = std::make_unique<InputWatch>(channel->connection().fd(), [weak = std::weak_ptr<Channel>(channel)] {
    std::shared_ptr<Channel> channel = weak.lock();
    while (channel && channel->ServeIncoming(0) == S_OK) {
    }
    return channel && channel->is_open();
  });
}

void DatabaseSession::Unsubscribe() {
  serving_.reset();
  if (!event_point_) return;
  if (advise_cookie_ != 0) event_point_->Unadvise(advise_cookie_);
  event_point_.Reset();
  advise_cookie_ = 0;
}

void DatabaseSession::LoseServer() {
  // Every call on the closed channel fails at once, so this cannot wait on anything.
  Disconnect();
  manager_.Reset();
  login_state_.SetLoggedIn(false);
  login_state_.Broadcast();
}

bool EnsureConnected(DatabaseSession& session, bool may_prompt, bool& declined,
                     const std::function<bool()>& log_in) {
  if (session.IsConnected()) return true;
  if (ReadNumberSetting(kDBEnableAutoLogin).value_or(0) == 0) return false;
  LoginState& login_state = session.login_state();
  if (session.Connect(true)) {
    login_state.SetLoggedIn(true);
    login_state.Broadcast();
    return true;
  }
  if (!may_prompt || declined) return false;
  if (!log_in()) {
    declined = true;
    return false;
  }
  session.Connect(true);
  return session.connection() != nullptr;
}
