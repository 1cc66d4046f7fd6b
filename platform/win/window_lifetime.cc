// Creating and destroying windows, with their messages in the customary order.
#include <vector>

#include "platform/win/thread_state.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

// Creates windows and takes them down again, sending messages at each stage. CreateWindowExA puts
// the window into the table first and only then sends to it, so its handlers can already use the
// handle. DestroyWindow marks the window, tells parents, destroys owned windows, sends WM_DESTROY
// down the subtree, and ends in FinishDestroy, which sends WM_NCDESTROY and removes each window.
// State is read or changed under WindowMutex, but messages are sent without it. Handlers can
// destroy windows, so code here carries handles across a send and looks them up again.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// WM_PARENTNOTIFY goes up the parent chain while the windows are children that
// did not ask to be left out.
void NotifyParents(HWND hwnd, WORD event) {
  std::vector<HWND> parents;
  UINT_PTR id = 0;
  {
    Lock lock(WindowMutex());
    Window* window = FindWindowLocked(hwnd);
    if (!window) return;
    id = window->id;
    // The walk ends at a parent with no thread. For a button in a panel in a frame, both panel and
    // frame are told, but if the panel has WS_EX_NOPARENTNOTIFY only the panel is.
    for (Window* w = window; (w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOPARENTNOTIFY) &&
                             w->parent && w->parent->thread;
         w = w->parent) {
      parents.push_back(w->parent->handle);
    }
  }
  for (HWND parent : parents) {
    // Every level gets the handle and id of the window that started the notice, not of the child
    // nearest to it.
    SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
  }
}

// Only the desktop's children are searched, since an owner is given to top-level windows. The
// handles are collected first because DestroyWindow takes the lock itself and changes this list.
void DestroyOwnedWindows(HWND owner) {
  std::vector<HWND> owned;
  {
    Lock lock(WindowMutex());
    DWORD self = CurrentThreadLocked().id;
    for (Window* window : DesktopLocked()->children) {
      if (window->owner != owner || window->destroying) continue;
      // DestroyWindow refuses a window of another thread, so only windows of the calling thread
      // are queued.
      if (window->thread_id == self) {
        owned.push_back(window->handle);
      } else {
        window->owner = nullptr;  // another thread's window outlives its owner
      }
    }
  }
  for (HWND hwnd : owned) DestroyWindow(hwnd);
}

// Forgets everything that refers to a window whose WM_NCDESTROY has been handled.
void ForgetWindowLocked(Window* window) {
  // Copied because the window is removed at the end and the steps before that all compare handles.
  HWND hwnd = window->handle;
  if (ThreadState* thread = window->thread.get()) {
    KillWindowTimersLocked(*thread, hwnd);
    std::erase_if(thread->posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
    std::erase_if(thread->incoming, [hwnd](const std::shared_ptr<SentMessage>& sent) {
      // Sends that carry an action, or are meant for another window, stay in the queue. The others
      // are passed to LoseSendLocked before they are dropped.
      if (sent->action || sent->hwnd != hwnd) return false;
      LoseSendLocked(*sent);
      return true;
    });
    if (thread->focus == hwnd) thread->focus = nullptr;
    if (thread->active == hwnd) thread->active = nullptr;
  }
  if (ForegroundLocked() == hwnd) ForegroundLocked() = nullptr;
  // Pairs with the increment in CreateWindowExA. At zero, UnregisterClassA accepts the class
  // again.
  window->window_class->window_count--;
  window->props.clear();
  // Last, because the steps above still read the window.
  RemoveWindowLocked(window);
}

// WM_NCDESTROY children first, then the window leaves the table.
void FinishDestroy(HWND hwnd) {
  std::vector<HWND> children;
  {
    Lock lock(WindowMutex());
    Window* window = FindWindowLocked(hwnd);
    if (!window) return;
    children = ChildHandlesLocked(window);
  }
  // The recursion finishes each child before the parent gets its own WM_NCDESTROY, so the deepest
  // windows go first.
  for (HWND child : children) FinishDestroy(child);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  Lock lock(WindowMutex());
  // The handler may have caused the window to be removed already, and then there is nothing left
  // to forget.
  if (Window* window = FindWindowLocked(hwnd)) ForgetWindowLocked(window);
}

}  // namespace
}  // namespace win

using namespace win;

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
  bool child = (dwStyle & WS_CHILD) != 0;
  // CW_USEDEFAULT in X decides for both coordinates, and Y is ignored. Width does the same for
  // height below.
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = child ? 0 : kDefaultWidth;
    nHeight = child ? 0 : kDefaultHeight;
  }
  if (nWidth < 0) nWidth = 0;
  if (nHeight < 0) nHeight = 0;

  HWND hwnd;
  {
    Lock lock(WindowMutex());
    std::shared_ptr<WindowClass> window_class = FindClassLocked(lpClassName);
    if (!window_class) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Without WS_CHILD a window sits under the desktop and hWndParent is only its owner.
    // HWND_MESSAGE is tested first, so it places the window under the message root whatever the
    // style says.
    Window* parent = DesktopLocked();
    HWND owner = nullptr;
    if (hWndParent == HWND_MESSAGE) {
      parent = MessageRootLocked();
    } else if (child) {
      if (!hWndParent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
      }
      parent = CheckWindowLocked(hWndParent);
      if (!parent) return nullptr;
    } else if (hWndParent) {
      Window* owner_window = CheckWindowLocked(hWndParent);
      if (!owner_window) return nullptr;
      // The owner is raised to the root of the window given, so passing a button makes its frame
      // the owner.
      if (owner_window != DesktopLocked()) owner = RootLocked(owner_window)->handle;
    }
    auto window = std::make_shared<Window>();
    window->window_class = window_class;
    window->thread = CurrentThreadSharedLocked();
    window->thread_id = window->thread->id;
    window->proc = window_class->proc;
    // Visibility and the show state come from ShowWindow below, with its messages.
    window->style = dwStyle;
    if (dwStyle & WS_VISIBLE) window->style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->ex_style = dwExStyle;
    // The hMenu argument has two uses, and for a child it is the id.
    window->id = child ? reinterpret_cast<UINT_PTR>(hMenu) : 0;
    window->instance = hInstance;
    window->owner = owner;
    window->parent = parent;
    window->rect = {X, Y, X + nWidth, Y + nHeight};
    window->normal_rect = window->rect;
    // resize fills the new bytes with zero, so extra bytes read as 0 until they are set.
    window->extra.resize(static_cast<size_t>(window_class->window_extra));
    // Counted under the same lock as the class lookup, so the class cannot be unregistered while
    // the creation messages run.
    window_class->window_count++;
    hwnd = InsertWindowLocked(std::move(window), /*at_top=*/parent == DesktopLocked());
  }

  // The fields run height before width and Y before X. Handlers see the adjusted position and size
  // but the style as the caller gave it, with WS_VISIBLE still in it.
  CREATESTRUCTA cs{lpParam,
                   hInstance,
                   hMenu,
                   hWndParent,
                   nHeight,
                   nWidth,
                   Y,
                   X,
                   static_cast<LONG>(dwStyle),
                   lpWindowName,
                   lpClassName,
                   dwExStyle};
  // A refusal here skips WM_DESTROY and goes straight to WM_NCDESTROY. The window is marked first
  // so that a DestroyWindow call from a handler returns at once.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    {
      Lock lock(WindowMutex());
      if (Window* window = FindWindowLocked(hwnd)) window->destroying = true;
    }
    FinishDestroy(hwnd);
    return nullptr;
  }
  // By now the window counts as created, so it gets the full DestroyWindow sequence.
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // WM_CREATE may succeed and still have destroyed the window. The last line of the function asks
  // again for the same reason.
  if (!IsWindow(hwnd)) return nullptr;
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(nWidth, nHeight));
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(X, Y));
  NotifyParents(hwnd, WM_CREATE);
  if (dwStyle & WS_VISIBLE) {
    // If both bits are set, maximised wins.
    int show = (dwStyle & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
               : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                         : SW_SHOW;
    ShowWindow(hwnd, show);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
  std::vector<HWND> subtree{hWnd};
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return FALSE;
    // Only the thread that created a window may destroy it. Windows without a thread are refused
    // too.
    if (!window->thread || window->thread_id != CurrentThreadLocked().id) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A handler that calls DestroyWindow again during the teardown gets TRUE, and the sequence
    // does not start twice.
    if (window->destroying) return TRUE;
    window->destroying = true;
  }
  NotifyParents(hWnd, WM_DESTROY);
  DestroyOwnedWindows(hWnd);
  if (GetActiveWindow() == hWnd) ActivateNextWindow(hWnd);
  {
    Lock lock(WindowMutex());
    Window* window = FindWindowLocked(hWnd);
    if (!window) return TRUE;
    // The descendants are read only now because the handlers run above may have added or removed
    // children. hWnd is already the first entry, which puts it first for WM_DESTROY.
    DescendantHandlesLocked(window, &subtree);
    // Marking the whole subtree keeps a WM_DESTROY handler that destroys its own children from
    // starting a second teardown for them. The lookups cannot fail, as the handles were collected
    // under this same lock.
    for (HWND hwnd : subtree) FindWindowLocked(hwnd)->destroying = true;
  }
  // WM_DESTROY goes to the window first, then to its descendants.
  for (HWND hwnd : subtree) SendMessageA(hwnd, WM_DESTROY, 0, 0);
  FinishDestroy(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  // The answer holds only for the moment of the call, since the lock is released on return.
  Lock lock(WindowMutex());
  return FindWindowLocked(hWnd) != nullptr ? TRUE : FALSE;
}
