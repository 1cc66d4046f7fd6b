// The process-wide login state: whether the user is logged in to the remembered
// database, and the components (toolbars, side panels, browser helper objects) that
// are told when that changes. The module owns one LoginState for as long as the
// extension is loaded and hands it to whoever needs it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A component that follows logins and logouts.
class LoginObserver {
 public:
  virtual void OnLogin() = 0;
  virtual void OnLogout() = 0;

 protected:
  ~LoginObserver() = default;
};

// Threads. Browser windows on different threads may register, unregister and
// broadcast at the same time. One mutex guards the flag and the list; Broadcast copies
// the list under it and calls the observers with it released, so an observer may
// register, unregister or broadcast from its own call. Before each call the entry is
// looked up again: an entry removed while a broadcast runs is not called by it after
// the removal. Unregister also waits until a call of that observer running on
// another thread has returned, so once Unregister returns the observer may be
// destroyed. Because of that wait, an observer must not wait for the thread that
// unregisters it (for example by sending it a window message) from OnLogin or
// OnLogout; posting is fine.
class LoginState {
 public:
  LoginState() = default;
  // The end of the browsing session: under "require log in for each browsing
  // session" the remembered password is forgotten (the path stays).
  ~LoginState();
  LoginState(const LoginState&) = delete;
  LoginState& operator=(const LoginState&) = delete;

  // Appends `observer`; one already present is added again and called twice. Null is
  // ignored.
  void Register(LoginObserver* observer);
  // Removes the first entry equal to `observer`, keeping the order of the rest.
  void Unregister(LoginObserver* observer);

  bool IsLoggedIn() const;
  void SetLoggedIn(bool logged_in);

  // Calls every observer in list order, on this thread: OnLogin when the flag (read
  // once at the start) is set, else OnLogout.
  void Broadcast();

 private:
  struct Entry {
    LoginObserver* observer;
    uint64_t id;  // tells two registrations of one observer apart
  };
  struct Call {
    LoginObserver* observer;
    std::thread::id thread;
  };

  bool IsRegistered(uint64_t id) const;  // mutex_ held

  mutable std::mutex mutex_;
  std::condition_variable call_ended_;
  bool logged_in_ = false;     // guarded by mutex_
  std::vector<Entry> entries_; // guarded by mutex_
  std::vector<Call> calls_;    // observer calls running now; guarded by mutex_
  uint64_t next_id_ = 1;       // guarded by mutex_
};

// Logs the whole process out: forgets the remembered password, clears the flag and
// broadcasts. The "Close Database" and logout command. Always true.
bool LogOut(LoginState& state);
