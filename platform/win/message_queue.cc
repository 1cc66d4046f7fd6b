// The posted side of a thread's queue: posting, retrieving in the order sent
// messages, posted messages, quit, timers; waiting; translating and dispatching.
#include <chrono>

#include "platform/base/clock.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace win {
namespace {

// Posts messages to a thread's deque and hands them back one at a time. Retrieval serves queued
// sends first, then tries posted messages, the quit flag, paint and due timers; GetMessageA sleeps
// on the thread's wake condition between tries. WindowMutex guards this state: functions ending in
// Locked expect it held, and those that take the Lock may release it while a window procedure runs
// or the thread sleeps. A retrieved message then goes to TranslateMessage, which may put a
// character at the front of the deque, and to DispatchMessageA, which calls the procedure.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(intptr_t{-1});

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The 64-bit tick count is cut to its low 32 bits, so message times wrap after about 49.7 days.
  MSG msg{hwnd, message, wparam, lparam, static_cast<DWORD>(GetTickCount64()), {0, 0}};
  GetCursorPos(&msg.pt);
  return msg;
}

void PostToThreadLocked(ThreadState& thread, const MSG& msg, bool at_front = false) {
  if (at_front) {
    thread.posted.push_front(msg);
  } else {
    thread.posted.push_back(msg);
  }
  thread.wake.notify_all();
}

bool PostLocked(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* window = CheckWindowLocked(hwnd);
  if (!window) return false;
  // The desktop has no thread: what is posted to it is dropped.
  if (window->thread)
    PostToThreadLocked(*window->thread, MakeMessage(hwnd, message, wparam, lparam));
  return true;
}

bool TimerDueLocked(ThreadState& thread) {
  std::optional<uint64_t> due = NextTimerDueLocked(thread);
  return due && *due <= GetTickCount64();
}

bool PostedWaitingLocked(const ThreadState& thread, const MessageFilter& filter) {
  for (const MSG& msg : thread.posted) {
    if (MessageMatchesLocked(msg.hwnd, msg.message, filter)) return true;
  }
  return false;
}

bool PaintWaitingLocked(ThreadState& thread, const MessageFilter& filter) {
  MSG paint;
  // Probes by building the paint message into a scratch MSG. This relies on TakePaintLocked
  // leaving the paint pending, since the real retrieval comes later.
  return TakePaintLocked(thread, filter, &paint);
}

// The character a key gives on a US keyboard, or 0.
char CharacterOfKey(WPARAM key, bool shift, bool control, bool caps) {
  if (key >= 'A' && key <= 'Z') {
    // Control maps letters to 1 to 26 whatever shift and caps say: Control+C gives 'C' - 'A' + 1 =
    // 3.
    if (control) return static_cast<char>(key - 'A' + 1);
    // Shift and caps lock cancel each other, so both together give a lower-case letter.
    bool upper = shift != caps;
    return static_cast<char>(upper ? key : key - 'A' + 'a');
  }
  switch (key) {
    case VK_RETURN:
      return control ? '\n' : '\r';
    case VK_BACK:
      return control ? 0x7F : 0x08;
    case VK_TAB:
      return control ? 0 : '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_SPACE:
      return ' ';
  }
  if (control) return 0;
  // The string is indexed by the digit: shift+1 picks index 1, '!', and shift+0 picks index 0,
  // ')'.
  if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : static_cast<char>(key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<char>('0' + key - VK_NUMPAD0);
  struct Punctuation {
    int key;
    char plain;
    char shifted;
  };
  static constexpr Punctuation kPunctuation[] = {
      {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
      {VK_DECIMAL, '.', '.'},    {VK_DIVIDE, '/', '/'},    {VK_OEM_1, ';', ':'},
      {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
      {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
      {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
      {VK_OEM_7, '\'', '"'},
  };
  for (const Punctuation& p : kPunctuation) {
    if (static_cast<WPARAM>(p.key) == key) return shift ? p.shifted : p.plain;
  }
  return 0;
}

}  // namespace

bool MessageInRange(UINT message, const MessageFilter& filter) {
  // Zero for both bounds means no range at all, not "message 0 only".
  if (filter.min == 0 && filter.max == 0) return true;
  return message >= filter.min && message <= filter.max;
}

bool MessageMatchesLocked(HWND hwnd, UINT message, const MessageFilter& filter) {
  if (!MessageInRange(message, filter)) return false;
  if (filter.hwnd == nullptr) return true;
  // Thread messages are stored with a null hwnd, which is what this filter selects.
  if (filter.hwnd == kThreadMessagesOnly) return hwnd == nullptr;
  if (hwnd == filter.hwnd) return true;
  // Messages of the filter window's descendants match too.
  Window* window = FindWindowLocked(hwnd);
  // The climb starts at the parent because the window itself was compared above. If the window no
  // longer exists the loop does not run and nothing matches.
  for (Window* w = window ? window->parent : nullptr; w; w = w->parent) {
    if (w->handle == filter.hwnd) return true;
  }
  return false;
}

bool RetrieveMessageLocked(Lock& lock, ThreadState& thread, const MessageFilter& filter,
                           bool remove, MSG* msg) {
  // IsHungLocked reads this time, so even a peek that finds nothing shows that the thread is
  // alive.
  thread.last_queue_check = std::chrono::steady_clock::now();
  // Sends go first, and handling one may release the lock and let others post. The deque must
  // therefore not be walked until this loop is over.
  while (HandleOneIncomingSendLocked(lock, thread)) {
  }
  bool found = false;
  for (auto it = thread.posted.begin(); it != thread.posted.end(); ++it) {
    if (MessageMatchesLocked(it->hwnd, it->message, filter)) {
      *msg = *it;
      // The erase invalidates the iterator, so the message is copied out before it and the loop is
      // left right after.
      if (remove) thread.posted.erase(it);
      found = true;
      break;
    }
  }
  // Quit is a flag rather than a deque entry, so it shows up only when no posted message matches.
  // A peek without removal leaves the flag set for the next call.
  if (!found && thread.quit_posted && MessageInRange(WM_QUIT, filter)) {
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(thread.quit_code), 0);
    if (remove) thread.quit_posted = false;
    found = true;
  }
  if (!found) found = TakePaintLocked(thread, filter, msg);
  if (!found) found = TakeDueTimerLocked(thread, filter, remove, msg);
  if (found) {
    // Recorded for peeked messages too, so GetMessageTime and GetMessagePos describe the last
    // message found, removed or not.
    thread.message_time = msg->time;
    thread.message_pos = msg->pt;
  }
  return found;
}

void WaitForMessagesLocked(Lock& lock, ThreadState& thread, const MessageFilter& filter,
                           bool return_after_send) {
  for (;;) {
    bool handled = false;
    while (HandleOneIncomingSendLocked(lock, thread)) handled = true;
    // Lets the caller look at its own condition again, as a handled send may have changed it:
    // GetMessageA checks that its window still exists, a modal loop asks done().
    if (handled && return_after_send) return;
    if (PostedWaitingLocked(thread, filter) || thread.quit_posted || TimerDueLocked(thread) ||
        PaintWaitingLocked(thread, filter)) {
      return;
    }
    // While this is set the thread never counts as hung, however long it sleeps.
    thread.waiting_for_messages = true;
    if (std::optional<uint64_t> due = NextTimerDueLocked(thread)) {
      // Real time stands in for the clock's time; a moved ManualClock wakes us anyway.
      uint64_t now = GetTickCount64();
      // The comparison keeps the unsigned subtraction from wrapping: due 1050 at time 1000 waits
      // 50 ms, due 990 waits 0. An early wake-up does no harm, because the loop tests everything
      // again.
      thread.wake.wait_for(lock, std::chrono::milliseconds(*due > now ? *due - now : 0));
    } else {
      thread.wake.wait(lock);
    }
    thread.waiting_for_messages = false;
    // Without this a thread that slept for a minute would look hung as soon as the waiting flag is
    // cleared.
    thread.last_queue_check = std::chrono::steady_clock::now();
  }
}

// Only looks: incoming sends are left in their queue, unhandled.
bool HasInputLocked(ThreadState& thread, DWORD wake_mask) {
  constexpr DWORD kPostedKinds = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_INPUT | QS_HOTKEY;
  // The deque does not record what kind of input a message is, so asking for one of these kinds is
  // answered by whatever is posted, or by a pending quit.
  if ((wake_mask & kPostedKinds) && (!thread.posted.empty() || thread.quit_posted)) return true;
  if ((wake_mask & QS_SENDMESSAGE) && !thread.incoming.empty()) return true;
  if ((wake_mask & QS_PAINT) && PaintWaitingLocked(thread, {})) return true;
  return (wake_mask & QS_TIMER) && TimerDueLocked(thread);
}

}  // namespace win

using namespace win;

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Done before locking here, because PostThreadMessageA takes the lock itself.
  if (hWnd == nullptr) return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
  Lock lock(WindowMutex());
  if (hWnd == HWND_BROADCAST) {
    // Each handle is looked up again by PostLocked, and a window that fails does not stop the
    // others or change the TRUE result.
    for (HWND hwnd : ChildHandlesLocked(DesktopLocked())) PostLocked(hwnd, Msg, wParam, lParam);
    return TRUE;
  }
  return PostLocked(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Lock lock(WindowMutex());
  ThreadState* thread = FindThreadLocked(idThread);
  // A thread must already have a queue to be posted to; posting does not create one.
  if (!thread || !thread->has_queue || thread->ended) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostToThreadLocked(*thread, MakeMessage(nullptr, Msg, wParam, lParam));
  return TRUE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  for (;;) {
    // Checked on each pass, since the window can be destroyed while the lock is released for
    // waiting or for a send. Without it the call could sleep on for a window that is gone.
    if (hWnd && hWnd != kThreadMessagesOnly && !CheckWindowLocked(hWnd)) return -1;
    if (RetrieveMessageLocked(lock, self, filter, true, lpMsg)) {
      // The test is on the message, so a WM_QUIT posted like an ordinary message ends a message
      // loop just as PostQuitMessage does.
      return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    }
    WaitForMessagesLocked(lock, self, filter, true);
  }
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  if (hWnd && hWnd != kThreadMessagesOnly && !CheckWindowLocked(hWnd)) return FALSE;
  MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  return RetrieveMessageLocked(lock, self, filter, (wRemoveMsg & PM_REMOVE) != 0, lpMsg) ? TRUE
                                                                                         : FALSE;
}

BOOL WaitMessage() {
  Lock lock(WindowMutex());
  WaitForMessagesLocked(lock, CurrentThreadLocked(), {}, false);
  return TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  UINT message = lpMsg->message;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return TRUE;
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return FALSE;
  // A negative key state means the key is held; the low bit is the toggle, which is what counts
  // for caps lock.
  char character = CharacterOfKey(lpMsg->wParam, GetKeyState(VK_SHIFT) < 0,
                                  GetKeyState(VK_CONTROL) < 0, (GetKeyState(VK_CAPITAL) & 1) != 0);
  // TRUE says that this was a key message, not that a character was posted.
  if (character == 0) return TRUE;
  UINT char_message = message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  Lock lock(WindowMutex());
  ThreadState* thread = &CurrentThreadLocked();
  // The character goes to the thread that owns the window, which need not be the caller. A key
  // without a window stays with the caller.
  if (lpMsg->hwnd) {
    Window* window = CheckWindowLocked(lpMsg->hwnd);
    if (!window || !window->thread) return FALSE;
    thread = window->thread.get();
  }
  // The character comes next, before anything posted after the key.
  MSG msg = MakeMessage(lpMsg->hwnd, char_message,
                        static_cast<WPARAM>(static_cast<unsigned char>(character)), lpMsg->lParam);
  PostToThreadLocked(*thread, msg, /*at_front=*/true);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    // Only a timer's own procedure is called, never an address from a posted message.
    if (!IsTimerProcLocked(self, lpMsg->hwnd, lpMsg->wParam, proc)) return 0;
    // The procedure may call functions here that take the lock, so it must run unlocked.
    lock.unlock();
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  Window* window = CheckWindowLocked(lpMsg->hwnd);
  if (!window) return 0;
  if (window->thread_id != self.id) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  // The null entry marks a posted message. InSendMessageEx and ReplyMessage look only at the top
  // entry, so a dispatch nested inside a send's handler does not pass for that send.
  self.handling.push_back(nullptr);
  LRESULT result =
      CallWindowLocked(lock, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  self.handling.pop_back();
  return result;
}

void PostQuitMessage(int nExitCode) {
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  // No wake-up is needed, as the flag belongs to the calling thread, which is not asleep. A second
  // call before retrieval replaces the exit code.
  self.quit_posted = true;
  self.quit_code = nExitCode;
}

LONG GetMessageTime() {
  Lock lock(WindowMutex());
  return static_cast<LONG>(CurrentThreadLocked().message_time);
}

DWORD GetMessagePos() {
  Lock lock(WindowMutex());
  const POINT& pt = CurrentThreadLocked().message_pos;
  // x fills the low 16 bits and y the high 16: (10, 20) gives 20 * 65536 + 10 = 1310730.
  return static_cast<DWORD>(MAKELONG(pt.x, pt.y));
}
