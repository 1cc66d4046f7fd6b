// Modal loops and the announcement of modal windows to whoever plays the user.
#include <mutex>
#include <utility>

#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace {

std::mutex hook_mutex;
ModalHook modal_hook;

bool IsOwnWindow(HWND hwnd) {
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

// Waits for a posted message, or returns once a send to this thread was handled
// (a send may be what ends the modal loop).
void WaitForActivity() {
  win::Lock lock(win::WindowMutex());
  win::WaitForMessagesLocked(lock, win::CurrentThreadLocked(), {}, /*return_after_send=*/true);
}

}  // namespace

INT_PTR RunModalLoop(HWND modal, HWND owner, const std::function<bool()>& done,
                     const std::function<bool(MSG&)>& filter) {
  bool disabled_owner = false;
  if (owner && owner != GetDesktopWindow() && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled_owner = true;
  }
  INT_PTR result;
  for (;;) {
    if (done()) {
      result = 1;
      break;
    }
    if (modal && !IsWindow(modal)) {
      result = 0;
      break;
    }
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // PeekMessage handles sends itself; one of them may have ended the loop, and no
      // further activity need ever come.
      if (!done()) WaitForActivity();
      continue;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      result = -1;
      break;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (disabled_owner) EnableWindow(owner, TRUE);
  if (IsOwnWindow(owner)) SetActiveWindow(GetAncestor(owner, GA_ROOT));
  return result;
}

void SetModalHook(ModalHook hook) {
  std::lock_guard lock(hook_mutex);
  modal_hook = std::move(hook);
}

void AnnounceModal(HWND modal) {
  ModalHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = modal_hook;
  }
  if (hook) hook(modal);
}
