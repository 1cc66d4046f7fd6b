// Sending: a direct call on the window's own thread, a queued send to another
// thread (the sender serves sends to itself while it waits), and the receiving
// side's ReplyMessage / InSendMessage.
#include <chrono>
#include <functional>
#include <optional>

#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace win {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Delivers a message and, unless told otherwise, waits for the answer. A window of the calling
// thread has its procedure called directly; for another thread a shared SentMessage joins the
// target's incoming queue, and the sender sleeps on its own wake condition until done is set. The
// target takes entries out in HandleOneIncomingSendLocked, whether it is retrieving, waiting for
// messages or waiting in a send of its own. All of this runs under WindowMutex, which is released
// around window procedures and queued actions, so looked-up windows must not be relied on across
// such a call.
constexpr auto kHungAfter = std::chrono::seconds(5);

// The defaults describe a plain SendMessageA: wait without limit and serve others meanwhile.
struct SendOptions {
  bool wait = true;
  bool block = false;  // serve no incoming sends while waiting
  bool abort_if_hung = false;
  std::optional<SteadyClock::time_point> deadline;
};

bool IsHungLocked(const ThreadState& thread) {
  // A thread that last looked at its queue 6 seconds ago and is still busy is hung; one asleep
  // waiting for messages is not, whatever the time.
  return !thread.waiting_for_messages && SteadyClock::now() - thread.last_queue_check > kHungAfter;
}

// Delivers one message; false when it could not be delivered or answered.
bool DeliverLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                   const SendOptions& options, LRESULT* result) {
  *result = 0;
  Window* window = CheckWindowLocked(hwnd);
  if (!window) return false;
  ThreadState& self = CurrentThreadLocked();
  // A window without a thread, such as the desktop, is also called directly on the sender's
  // thread.
  if (!window->thread || window->thread_id == self.id) {
    *result = CallWindowLocked(lock, hwnd, message, wparam, lparam);
    return true;
  }
  // Own reference: the window may be destroyed while the lock is released, yet the target's queue
  // is needed again on timeout.
  std::shared_ptr<ThreadState> target = window->thread;
  if (target->ended) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (options.abort_if_hung && IsHungLocked(*target)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wparam = wparam;
  sent->lparam = lparam;
  // An empty sender marks a notification: completing it wakes nobody, and InSendMessageEx reports
  // ISMEX_NOTIFY.
  if (options.wait) sent->sender = CurrentThreadSharedLocked();
  target->incoming.push_back(sent);
  target->wake.notify_all();
  if (!options.wait) return true;

  while (!sent->done) {
    // Serving sends here is what keeps two threads that send to each other from deadlocking. With
    // block set, they wait until this send is over.
    if (!options.block && HandleOneIncomingSendLocked(lock, self)) continue;
    self.waiting_for_messages = true;
    if (options.deadline) {
      self.wake.wait_until(lock, *options.deadline);
    } else {
      self.wake.wait(lock);
    }
    self.waiting_for_messages = false;
    // done is tested first, so an answer that arrives right at the deadline still counts.
    if (!sent->done && options.deadline && SteadyClock::now() >= *options.deadline) {
      // Withdraws the send if it is still queued. If the target has already taken it, nothing is
      // erased, the handler runs on and its result is dropped.
      std::erase(target->incoming, sent);
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  if (sent->lost) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *result = sent->result;
  return true;
}

// Broadcasts go to every top-level window, one after the other.
bool BroadcastLocked(Lock& lock, UINT message, WPARAM wparam, LPARAM lparam,
                     const SendOptions& options) {
  // Works on handles, not Window pointers, because each delivery may release the lock and windows
  // may go; DeliverLocked looks each one up afresh.
  for (HWND hwnd : ChildHandlesLocked(DesktopLocked())) {
    LRESULT ignored;
    DeliverLocked(lock, hwnd, message, wparam, lparam, options, &ignored);
  }
  return true;
}

bool SendWithOptions(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                     const SendOptions& options, LRESULT* result) {
  Lock lock(WindowMutex());
  *result = 0;
  if (hwnd == HWND_BROADCAST) return BroadcastLocked(lock, message, wparam, lparam, options);
  return DeliverLocked(lock, hwnd, message, wparam, lparam, options, result);
}

}  // namespace

LRESULT CallWindowLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* window = CheckWindowLocked(hwnd);
  if (!window) return 0;
  // Copied out before unlocking, since the Window may be gone by the time the procedure returns.
  WNDPROC proc = window->proc;
  lock.unlock();
  if (message == WM_TK_RUN) {
    (*reinterpret_cast<const std::function<void()>*>(lparam))();
    lock.lock();
    return TRUE;
  }
  LRESULT result =
      proc ? proc(hwnd, message, wparam, lparam) : DefWindowProcA(hwnd, message, wparam, lparam);
  // Callers go on using shared state, so the lock must be held again on return.
  lock.lock();
  return result;
}

LRESULT SendLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (hwnd == HWND_BROADCAST) {
    BroadcastLocked(lock, message, wparam, lparam, {});
  } else {
    DeliverLocked(lock, hwnd, message, wparam, lparam, {}, &result);
  }
  return result;
}

void CompleteSendLocked(SentMessage& sent, LRESULT result) {
  sent.result = result;
  // Both fields are written under the lock, so a sender that sees done also sees the result.
  sent.done = true;
  if (sent.sender) sent.sender->wake.notify_all();
}

void LoseSendLocked(SentMessage& sent) {
  sent.lost = true;
  CompleteSendLocked(sent, 0);
}

bool HandleOneIncomingSendLocked(Lock& lock, ThreadState& thread) {
  if (thread.incoming.empty()) return false;
  std::shared_ptr<SentMessage> sent = thread.incoming.front();
  // Removed before it runs, so that a nested retrieval inside the handler cannot take the same
  // send again.
  thread.incoming.pop_front();
  thread.handling.push_back(sent);
  LRESULT result = 0;
  bool lost = false;
  if (sent->action) {
    lock.unlock();
    sent->action();
    lock.lock();
  } else if (FindWindowLocked(sent->hwnd)) {
    result = CallWindowLocked(lock, sent->hwnd, sent->message, sent->wparam, sent->lparam);
  } else {
    lost = true;
  }
  thread.handling.pop_back();
  // ReplyMessage may have answered already; its result stands and the procedure's return value is
  // ignored.
  if (!sent->done) {
    if (lost) {
      LoseSendLocked(*sent);
    } else {
      CompleteSendLocked(*sent, result);
    }
  }
  return true;
}

// The action has no sender, so nobody waits for it; the thread runs it in turn with its incoming
// sends.
void QueueActionLocked(ThreadState& thread, std::function<void()> action) {
  auto sent = std::make_shared<SentMessage>();
  sent->action = std::move(action);
  thread.incoming.push_back(std::move(sent));
  thread.wake.notify_all();
}

}  // namespace win

using namespace win;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  SendWithOptions(hWnd, Msg, wParam, lParam, {}, &result);
  return result;
}

LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                            UINT uTimeout, PDWORD_PTR lpdwResult) {
  SendOptions options;
  options.block = (fuFlags & SMTO_BLOCK) != 0;
  options.abort_if_hung = (fuFlags & SMTO_ABORTIFHUNG) != 0;
  if (!(fuFlags & SMTO_NOTIMEOUTIFNOTHUNG)) {
    // One absolute time, so all waits of a broadcast share a single timeout instead of getting one
    // each.
    options.deadline = SteadyClock::now() + std::chrono::milliseconds(uTimeout);
  }
  LRESULT result;
  bool ok = SendWithOptions(hWnd, Msg, wParam, lParam, options, &result);
  if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(result);
  return ok ? TRUE : FALSE;
}

BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  SendOptions options;
  options.wait = false;
  LRESULT result;
  return SendWithOptions(hWnd, Msg, wParam, lParam, options, &result) ? TRUE : FALSE;
}

BOOL InSendMessage() {
  // Stays TRUE after ReplyMessage, as the replied flag is not part of the test.
  return (InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY)) != 0 ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID) {
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  if (self.handling.empty() || !self.handling.back()) return ISMEX_NOSEND;
  const SentMessage& sent = *self.handling.back();
  DWORD flags = sent.sender ? ISMEX_SEND : ISMEX_NOTIFY;
  if (sent.replied) flags |= ISMEX_REPLIED;
  return flags;
}

BOOL ReplyMessage(LRESULT lResult) {
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  if (self.handling.empty() || !self.handling.back()) return FALSE;
  SentMessage& sent = *self.handling.back();
  // Only the first reply counts; the sender may already have gone on with it.
  if (sent.replied) return FALSE;
  sent.replied = true;
  CompleteSendLocked(sent, lResult);
  return TRUE;
}

BOOL RunOnWindowThread(HWND hWnd, const std::function<void()>& work) {
  // The target gets a pointer to the caller's function object, which stays valid because the send
  // waits without a deadline. A failed send gives 0, hence FALSE.
  return SendMessageA(hWnd, WM_TK_RUN, 0, reinterpret_cast<LPARAM>(&work)) == TRUE;
}
