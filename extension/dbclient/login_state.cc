#include "extension/dbclient/login_state.h"

#include <algorithm>

#include "extension/dbclient/login_expiry.h"
#include "extension/dbclient/remembered_login.h"
#include "platform/win/window.h"

namespace {

constexpr char kMailboxClass[] = "TaviskoLoginMailbox";
// A call handed to the mailbox's thread: wParam the entry's id, lParam 1 for OnLogin.
constexpr UINT kDeliverMessage = WM_APP + 1;

}  // namespace

// The hidden window through which other threads hand calls to the observers of one
// thread. The window procedure reaches it through a virtual call: when two copies of
// this code live in one process, the class is the first copy's, and the call still
// lands in the code of the copy that made the window.
class LoginState::Mailbox {
 public:
  // Creates the window on the calling thread, which owns it.
  explicit Mailbox(LoginState* state) : state_(state) {
    static const bool registered = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &Mailbox::WindowProc;
      wc.lpszClassName = kMailboxClass;
      RegisterClassExA(&wc);  // fails only when the class exists already, which serves
      return true;
    }();
    (void)registered;
    window_ = CreateWindowExA(0, kMailboxClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, this);
  }
  // The window forgets the mailbox at once; it is destroyed here on its own thread,
  // otherwise by its thread when that next looks at its queue. A call still queued to
  // it is dropped either way.
  virtual ~Mailbox() {
    if (window_ == nullptr) return;
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    if (GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId()) {
      DestroyWindow(window_);
    } else {
      PostMessageA(window_, WM_CLOSE, 0, 0);
    }
  }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  HWND window() const { return window_; }
  int observers = 0;  // of this thread; guarded by the state's mutex

 protected:
  virtual void Handle(WPARAM id, LPARAM logged_in) { state_->Deliver(id, logged_in != 0); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* mailbox = reinterpret_cast<Mailbox*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == kDeliverMessage && mailbox != nullptr) {
      mailbox->Handle(wParam, lParam);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  LoginState* const state_;
  HWND window_ = nullptr;
};

LoginState::LoginState() = default;

LoginState::~LoginState() { EndBrowsingSession(); }

void LoginState::Register(LoginObserver* observer) {
  if (observer == nullptr) return;
  const DWORD thread = GetCurrentThreadId();
  std::unique_lock lock(mutex_);
  if (!mailboxes_.contains(thread)) {
    // Only this thread makes or removes its own mailbox, so it is still missing after
    // the window (whose creation calls its procedure) is made without the lock.
    lock.unlock();
    auto mailbox = std::make_unique<Mailbox>(this);
    lock.lock();
    mailboxes_[thread] = std::move(mailbox);
  }
  ++mailboxes_[thread]->observers;
  entries_.push_back({observer, next_id_++, thread});
}

void LoginState::Unregister(LoginObserver* observer) {
  std::unique_ptr<Mailbox> unused;
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.observer == observer; });
    if (found == entries_.end()) return;
    auto mailbox = mailboxes_.find(found->thread);
    if (mailbox != mailboxes_.end() && --mailbox->second->observers == 0) {
      unused = std::move(mailbox->second);
      mailboxes_.erase(mailbox);
    }
    entries_.erase(found);
  }
  // `unused` destroys the thread's last mailbox here, without the lock.
}

bool LoginState::IsLoggedIn() const {
  std::lock_guard lock(mutex_);
  return logged_in_;
}

void LoginState::SetLoggedIn(bool logged_in) {
  std::lock_guard lock(mutex_);
  logged_in_ = logged_in;
}

std::optional<LoginState::Entry> LoginState::FindEntry(uint64_t id) const {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.id == id; });
  if (found == entries_.end()) return std::nullopt;
  return *found;
}

void LoginState::Broadcast() {
  const DWORD self = GetCurrentThreadId();
  std::vector<uint64_t> here;
  std::vector<std::pair<HWND, uint64_t>> elsewhere;
  bool logged_in;
  {
    std::lock_guard lock(mutex_);
    logged_in = logged_in_;
    for (const Entry& entry : entries_) {
      if (entry.thread == self) {
        here.push_back(entry.id);
      } else {
        elsewhere.emplace_back(mailboxes_.at(entry.thread)->window(), entry.id);
      }
    }
  }
  // A mailbox gone meanwhile has no window any more, and the post fails harmlessly; one
  // whose window could not be made reaches no one (a null window would mean this thread).
  for (const auto& [window, id] : elsewhere) {
    if (window != nullptr) PostMessageA(window, kDeliverMessage, id, logged_in ? 1 : 0);
  }
  for (uint64_t id : here) Deliver(id, logged_in);
}

void LoginState::Deliver(uint64_t id, bool logged_in) {
  std::optional<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    entry = FindEntry(id);  // unregistered since the broadcast: not called
  }
  if (!entry) return;
  if (logged_in) {
    entry->observer->OnLogin();
  } else {
    entry->observer->OnLogout();
  }
}

bool LogOut(LoginState& state) {
  ForgetRememberedPassword();
  state.SetLoggedIn(false);
  state.Broadcast();
  return true;
}

bool ConfirmLoggedIn(LoginState& state) {
  if (!state.IsLoggedIn()) return false;
  if (!ReadRememberedPassword().empty()) return true;
  state.SetLoggedIn(false);
  state.Broadcast();
  return false;
}
