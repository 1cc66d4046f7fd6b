// Per-thread state of the window system: the message queue (posted messages,
// incoming sends, quit flag, timers), focus and activation, and the condition the
// thread waits on. Internal to the window system; every field is guarded by
// WindowMutex().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/win_types.h"
#include "platform/win/window_table.h"

namespace win {

// A message sent to a window of another thread, waiting for that thread.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  // Work to run on the receiving thread instead of a window procedure.
  std::function<void()> action;
  std::shared_ptr<ThreadState> sender;  // null when nobody waits (SendNotifyMessageA)
  bool done = false;
  bool replied = false;
  bool lost = false;  // the window or its thread went away before answering
  LRESULT result = 0;
};

struct Timer {
  HWND hwnd = nullptr;  // null for a thread timer
  UINT_PTR id = 0;
  UINT interval = 0;
  uint64_t due = 0;  // GetTickCount64() value
  TIMERPROC proc = nullptr;
  uint64_t order = 0;  // setting order, breaks ties between equal due times
};

struct ThreadState {
  DWORD id = 0;
  std::condition_variable wake;  // notified for anything this thread may wait for
  bool has_queue = false;
  bool ended = false;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<Timer> timers;
  bool quit_posted = false;
  int quit_code = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  // Windows of this thread that were given an update area, in that order (a window
  // validated or destroyed since is skipped and dropped when met).
  std::vector<HWND> needs_paint;
  // Inter-thread sends being handled, innermost last; null entries mark posted
  // messages dispatched inside them.
  std::vector<std::shared_ptr<SentMessage>> handling;
  DWORD message_time = 0;
  POINT message_pos{0, 0};
  // For SMTO_ABORTIFHUNG: a thread is hung when it is not waiting for messages and
  // has not looked at its queue for a while.
  bool waiting_for_messages = false;
  std::chrono::steady_clock::time_point last_queue_check = std::chrono::steady_clock::now();
};

// The calling thread's state, created on first use; `queue` marks that the thread
// now has a message queue (PostThreadMessageA needs one).
ThreadState& CurrentThreadLocked(bool queue = true);
std::shared_ptr<ThreadState> CurrentThreadSharedLocked();
ThreadState* FindThreadLocked(DWORD id);
void WakeAllThreadsLocked();
// Destroys the windows the calling thread owns and closes its queue: pending sends
// to it return 0. Runs when a thread ends.
void EndCurrentThread();
// The pre-chosen id of a thread started by CreateThread.
void AdoptThreadId(DWORD id);
DWORD AllocateThreadId();

// ---- Queue work (message_queue.cc, send_message.cc, timers.cc) ----

struct MessageFilter {
  HWND hwnd = nullptr;  // null: any; (HWND)-1: thread messages only
  UINT min = 0;
  UINT max = 0;
};
bool MessageInRange(UINT message, const MessageFilter& filter);
bool MessageMatchesLocked(HWND hwnd, UINT message, const MessageFilter& filter);

// Runs the first incoming send (lock released meanwhile); false when none.
bool HandleOneIncomingSendLocked(Lock& lock, ThreadState& thread);
// Completes a send with `result` and wakes its sender.
void CompleteSendLocked(SentMessage& sent, LRESULT result);
// Completes a send whose window or thread went away.
void LoseSendLocked(SentMessage& sent);
// Calls a window's procedure on the calling thread, the lock released meanwhile.
LRESULT CallWindowLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// SendMessageA with the lock held (released while waiting or calling).
LRESULT SendLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Runs `action` on the thread of `thread` without waiting for it.
void QueueActionLocked(ThreadState& thread, std::function<void()> action);

// Retrieves one message as PeekMessageA does (incoming sends handled first).
bool RetrieveMessageLocked(Lock& lock, ThreadState& thread, const MessageFilter& filter,
                           bool remove, MSG* msg);
// Waits until a posted message matching the filter, a quit or a due timer is there,
// handling incoming sends meanwhile; returns early after a send when
// `return_after_send`.
void WaitForMessagesLocked(Lock& lock, ThreadState& thread, const MessageFilter& filter,
                           bool return_after_send);
// True when something of `wake_mask` (QS_*) is waiting.
bool HasInputLocked(ThreadState& thread, DWORD wake_mask);

// Timers: the earliest due timer matching the filter, made into WM_TIMER.
bool TakeDueTimerLocked(ThreadState& thread, const MessageFilter& filter, bool remove, MSG* msg);
std::optional<uint64_t> NextTimerDueLocked(const ThreadState& thread);
// A WM_PAINT for the first window of the thread that matches the filter and has an
// update area (update_area.cc); it stays until the window is validated.
bool TakePaintLocked(ThreadState& thread, const MessageFilter& filter, MSG* msg);
void KillWindowTimersLocked(ThreadState& thread, HWND hwnd);
bool IsTimerProcLocked(const ThreadState& thread, HWND hwnd, UINT_PTR id, TIMERPROC proc);

// ---- Focus and activation (focus.cc) ----

// Moves activation away from `hwnd` (being hidden or destroyed): to its owner, else
// to the next visible top-level window of the thread, else to none.
void ActivateNextWindow(HWND hwnd);

}  // namespace win
