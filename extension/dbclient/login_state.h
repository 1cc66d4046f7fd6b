// The process-wide login state: whether the user is logged in to the remembered
// database, and the components (toolbars, side panels, browser helper objects) that
// are told when that changes. The module owns one LoginState for as long as the
// extension is loaded and hands it to whoever needs it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/win_types.h"

// A component that follows logins and logouts.
class LoginObserver {
 public:
  virtual void OnLogin() = 0;
  virtual void OnLogout() = 0;

 protected:
  ~LoginObserver() = default;
};

// Threads. An observer belongs to the thread that registers it (a browser window's
// thread), and is called only there: its session, channel and proxies are that
// thread's (channel.h). Broadcast calls the observers of its own thread at once and
// hands the call to every other observer's thread, where it runs from that thread's
// message loop (modal loops included) in the order the broadcasts were made. One mutex
// guards the flag and the list; no call is made with it held, so an observer may
// register, unregister or broadcast from its own call. Before each call the entry is
// looked up again: an entry removed meanwhile is not called.
class LoginState {
 public:
  LoginState();
  // The end of the browsing session: under "require log in for each browsing
  // session" the remembered password is forgotten (the path stays).
  ~LoginState();
  LoginState(const LoginState&) = delete;
  LoginState& operator=(const LoginState&) = delete;

  // Appends `observer`, owned by the calling thread; one already present is added
  // again and called twice. Null is ignored. The first observer of a thread gives the
  // thread a hidden window that receives the calls handed to it.
  void Register(LoginObserver* observer);
  // Removes the first entry equal to `observer`, keeping the order of the rest. On the
  // observer's thread: afterwards no call of it is pending or running, and it may be
  // destroyed.
  void Unregister(LoginObserver* observer);

  bool IsLoggedIn() const;
  void SetLoggedIn(bool logged_in);

  // Calls every observer in list order: OnLogin when the flag (read once at the
  // start) is set, else OnLogout; those of this thread before it returns, those of
  // other threads later on their own (see Threads).
  void Broadcast();

 private:
  class Mailbox;
  struct Entry {
    LoginObserver* observer;
    uint64_t id;  // tells two registrations of one observer apart
    DWORD thread;
  };

  // On the entry's thread: calls it when it is still registered.
  void Deliver(uint64_t id, bool logged_in);
  std::optional<Entry> FindEntry(uint64_t id) const;  // mutex_ held

  mutable std::mutex mutex_;
  bool logged_in_ = false;      // guarded by mutex_
  std::vector<Entry> entries_;  // guarded by mutex_
  // The hidden window of each thread with observers; guarded by mutex_.
  std::map<DWORD, std::unique_ptr<Mailbox>> mailboxes_;
  uint64_t next_id_ = 1;        // guarded by mutex_
};

// Whether the process is still logged in: the flag is set and the remembered password
// can still be read. The remembered login is every process's: another process's
// logout, its end of a browsing session or its expiry check erases the password, and
// every data call would then carry an empty master key. This process then logs itself
// out (flag cleared, broadcast) and answers false.
bool ConfirmLoggedIn(LoginState& state);

// Logs the whole process out: forgets the remembered password, clears the flag and
// broadcasts. The "Close Database" and logout command. Always true.
bool LogOut(LoginState& state);
