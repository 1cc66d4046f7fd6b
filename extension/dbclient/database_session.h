// One component's session with the database server: the server's connection manager,
// the connection to the remembered database, and the subscription to its events.
// Each side panel and each browser helper object's form manager owns one; all of them
// connect with the remembered login, so they share the server's one open of the
// database. A session belongs to the thread that made it (its component's): its calls,
// its channel to the server, its proxies and the events it receives are that thread's,
// and in Debug builds a Connect, Disconnect or IsConnected on another thread aborts the
// process (owner_thread.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "dbserver/server/db_interfaces.h"
#include "platform/base/owner_thread.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/unknown.h"

class InputWatch;
class LoginState;

// A component's view of its database's events.
class SessionListener {
 public:
  virtual void OnDatabaseChanged() = 0;
  virtual void OnDatabaseLogoutNow() = 0;

 protected:
  ~SessionListener() = default;
};

class DatabaseSession {
 public:
  // `login_state` is the process's; it must outlive the session.
  explicit DatabaseSession(LoginState& login_state);
  // Disconnects and releases the connection manager.
  ~DatabaseSession();
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

  // Opens the remembered database; true when the session holds a connection
  // afterwards. Nothing is shown on failure.
  // 1. Activates the server's connection manager (a local server) unless held.
  // 2. With no remembered path or password: Disconnect, false.
  // 3. With a connection held: true, when the server still answers it (see
  //    IsConnected).
  // 4. ConnectToDatabase with the remembered path and password; its failure is false.
  // 5. Stamps the login time, tests the connection and, with `subscribe`, advises the
  //    session's sink on the connection's events (a failure there keeps the
  //    connection).
  bool Connect(bool subscribe);

  // Drops the event subscription, releases the connection and ends this open with
  // FreeDatabase and saving. The connection manager is kept. A failed save is told to
  // the user in a message box ("Tavisko Error"), once until a save works again, so that
  // the sessions of every window failing together make one message.
  void Disconnect();

  // True when a connection is held, the remembered password can still be read and the
  // server answers its Test. When the server has gone, the session lets go of
  // everything it held from it (the next Connect activates a new server), and the
  // process is logged out, so that every observer drops its own dead connection; the
  // remembered login is kept for the next login. When the password has been erased
  // (another process logged out), the session disconnects and the process is logged
  // out (ConfirmLoggedIn), since every data call would carry an empty master key.
  bool IsConnected();

  // The remembered password, read anew from the registry: the master key of every
  // data call.
  BStr GetMasterKey() const;

  // The held connection (no reference added), or null.
  IDBConnection* connection() const { return connection_.Get(); }

  // Not owned; null for none. Called on the session's thread.
  void SetListener(SessionListener* listener) { listener_ = listener; }

  LoginState& login_state() const { return login_state_; }

 private:
  class EventSink;
  friend class EventSink;

  void Subscribe();
  void ServeEventsWhileIdle();
  void Unsubscribe();
  void LoseServer();

  OwnerThread owner_;
  LoginState& login_state_;
  ComPtr<IDBObjMgr> manager_;
  ComPtr<IDBConnection> connection_;
  uint32_t cookie_ = 0;
  ComPtr<IConnectionPoint> event_point_;
  DWORD advise_cookie_ = 0;
  // The event object advised on the connection: DatabaseChanged reaches the listener,
  // DatabaseLogoutNow logs the whole process out and then tells the listener. It is
  // reference-counted on its own: the server's references to it may be released after
  // the session is gone, and by then it no longer knows the session.
  ComPtr<EventSink> sink_;
  SessionListener* listener_ = nullptr;
  // Serves the server's calls while the thread is idle in its message loop.
  std::unique_ptr<InputWatch> serving_;
};

// The auto-open rule of the web-form features. `declined` is the component's flag
// (initially false) that remembers a login the user did not complete; `log_in` runs
// the login dialog and returns whether the user logged in.
// 1. A connected session: true.
// 2. DBEnableAutoLogin missing or 0: false.
// 3. Connect with events; on success log the process in (flag and broadcast): true.
// 4. With `may_prompt` and not declined: run `log_in`; a failed login sets
//    `declined`; after a login, Connect with events again and return whether a
//    connection is held. Otherwise false.
bool EnsureConnected(DatabaseSession& session, bool may_prompt, bool& declined,
                     const std::function<bool()>& log_in);
