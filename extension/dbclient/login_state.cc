#include "extension/dbclient/login_state.h"

#include <algorithm>

#include "extension/dbclient/login_expiry.h"
#include "extension/dbclient/remembered_login.h"

LoginState::~LoginState() { EndBrowsingSession(); }

void LoginState::Register(LoginObserver* observer) {
  if (observer == nullptr) return;
  std::lock_guard lock(mutex_);
  entries_.push_back({observer, next_id_++});
}

void LoginState::Unregister(LoginObserver* observer) {
  std::unique_lock lock(mutex_);
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return entry.observer == observer; });
  if (found != entries_.end()) entries_.erase(found);
  // A call of it on this thread is the caller's own stack and ends after we return.
  const std::thread::id self = std::this_thread::get_id();
  call_ended_.wait(lock, [&] {
    return std::none_of(calls_.begin(), calls_.end(),
                        [&](const Call& call) { return call.observer == observer && call.thread != self; });
  });
}

bool LoginState::IsLoggedIn() const {
  std::lock_guard lock(mutex_);
  return logged_in_;
}

void LoginState::SetLoggedIn(bool logged_in) {
  std::lock_guard lock(mutex_);
  logged_in_ = logged_in;
}

bool LoginState::IsRegistered(uint64_t id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.id == id; });
}

void LoginState::Broadcast() {
  std::unique_lock lock(mutex_);
  const bool logged_in = logged_in_;
  const std::vector<Entry> snapshot = entries_;
  for (const Entry& entry : snapshot) {
    if (!IsRegistered(entry.id)) continue;  // unregistered since the copy
    const Call call{entry.observer, std::this_thread::get_id()};
    calls_.push_back(call);
    lock.unlock();
    if (logged_in) {
      entry.observer->OnLogin();
    } else {
      entry.observer->OnLogout();
    }
    lock.lock();
    // Remove this call's record (the last one of this observer on this thread: an
    // observer that broadcasts from its own call nests records above it).
    auto record = std::find_if(calls_.rbegin(), calls_.rend(), [&](const Call& running) {
      return running.observer == call.observer && running.thread == call.thread;
    });
    calls_.erase(std::next(record).base());
    call_ended_.notify_all();
  }
}

bool LogOut(LoginState& state) {
  ForgetRememberedPassword();
  state.SetLoggedIn(false);
  state.Broadcast();
  return true;
}
