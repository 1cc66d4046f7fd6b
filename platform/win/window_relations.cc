// Parents, owners, siblings and the enumeration of windows in Z order.
#include <algorithm>
#include <vector>

#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

constexpr DWORD kErrorControlIdNotFound = 1421;

// GetParent: the parent of a child, the owner of a popup, otherwise none.
Window* ParentOrOwnerLocked(Window* window) {
  // The desktop and the message root do not count as parents, so their direct children fall
  // through to the owner test.
  if (window->parent && window->parent != DesktopLocked() &&
      window->parent != MessageRootLocked()) {
    return window->parent;
  }
  // The owner is kept as a handle, so an owner that has been destroyed yields null instead of a
  // dangling pointer.
  if (window->style & WS_POPUP) return FindWindowLocked(window->owner);
  return nullptr;
}

bool ClassMatchesLocked(const Window* window, LPCSTR class_name) {
  if (!class_name) return true;
  // The pointer may really be a small integer atom, which must be compared as a number and not
  // read as a string.
  if (IS_INTRESOURCE(class_name)) {
    return window->window_class->atom == reinterpret_cast<uintptr_t>(class_name);
  }
  return SameFoldedName(FoldName(window->window_class->name.c_str()), class_name);
}

// A null title matches every window. Otherwise the comparison is exact, including case.
bool TitleMatches(const Window* window, LPCSTR title) { return !title || window->text == title; }

// Calls `callback` for each window still alive; false when it stopped.
bool EnumerateHandles(const std::vector<HWND>& handles, WNDENUMPROC callback, LPARAM lparam) {
  // Must run without the lock, since IsWindow and callbacks may take it. A window destroyed by an
  // earlier callback is skipped, and its handle cannot name a newer window because handles are not
  // reused.
  for (HWND hwnd : handles) {
    if (!IsWindow(hwnd)) continue;
    if (!callback(hwnd, lparam)) return false;
  }
  return true;
}

}  // namespace
}  // namespace win

using namespace win;

// Null means either a bad handle, which sets an error code, or a window with no parent or owner to
// report, which does not.
HWND GetParent(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return nullptr;
  Window* parent = ParentOrOwnerLocked(window);
  return parent ? parent->handle : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWndChild);
  if (!window) return nullptr;
  // A null new parent means the desktop. All checks come before the unlinking, so a refused call
  // leaves the tree as it was.
  Window* new_parent = DesktopLocked();
  // HWND_MESSAGE is a special value and not a handle in the table, so it has to be tested before
  // the lookup.
  if (hWndNewParent == HWND_MESSAGE) {
    new_parent = MessageRootLocked();
  } else if (hWndNewParent) {
    new_parent = CheckWindowLocked(hWndNewParent);
    if (!new_parent) return nullptr;
  }
  // Neither the desktop nor a window's own descendant can take the window.
  for (Window* w = new_parent; w; w = w->parent) {
    // The walk starts at the new parent itself, so a window cannot become its own parent either. A
    // cycle would make every loop that follows parent links run forever.
    if (w == window) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  if (window == DesktopLocked()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Saved first because UnlinkLocked clears the link.
  Window* old_parent = window->parent;
  UnlinkLocked(window);
  LinkLocked(window, new_parent, /*at_top=*/true);
  // The message root is not a window in the table, so it is reported as null.
  return old_parent == MessageRootLocked() ? nullptr : old_parent->handle;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return nullptr;
  // The stored owner handle is returned only while that window still exists.
  if (uCmd == GW_OWNER) return FindWindowLocked(window->owner) ? window->owner : nullptr;
  if (uCmd == GW_CHILD)
    return window->children.empty() ? nullptr : window->children.front()->handle;
  if (uCmd == GW_ENABLEDPOPUP) return nullptr;
  // GW_OWNER, GW_CHILD and GW_ENABLEDPOPUP lie above GW_HWNDPREV but were answered earlier, so a
  // larger value here is unknown.
  if (uCmd > GW_HWNDPREV) {
    SetLastError(ERROR_INVALID_GW_COMMAND);
    return nullptr;
  }
  // The desktop has no parent and therefore no siblings.
  if (!window->parent) return nullptr;
  const auto& siblings = window->parent->children;
  // The search finds the window because LinkLocked sets the parent link and the list entry
  // together.
  auto it = std::find(siblings.begin(), siblings.end(), window);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings.front()->handle;
    case GW_HWNDLAST:
      return siblings.back()->handle;
    case GW_HWNDNEXT:
      // Next means lower in Z order, since the list runs from top to bottom.
      return it + 1 == siblings.end() ? nullptr : (*(it + 1))->handle;
    default:
      return it == siblings.begin() ? nullptr : (*(it - 1))->handle;
  }
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hwnd);
  // The desktop has no ancestors. Returning here also keeps the null parent link from being
  // followed below.
  if (!window || window == DesktopLocked()) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      return window->parent == MessageRootLocked() ? nullptr : window->parent->handle;
    case GA_ROOT:
      return RootLocked(window)->handle;
    case GA_ROOTOWNER: {
      // Alternates between climbing to the root and stepping to its owner. A popup owned by a
      // frame's child window leads to the child and then to the frame. An owned window without
      // WS_POPUP ends the walk, as ParentOrOwnerLocked ignores its owner.
      Window* root = RootLocked(window);
      while (Window* up = ParentOrOwnerLocked(root)) root = RootLocked(up);
      return root->handle;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  Lock lock(WindowMutex());
  // An unknown window simply gives FALSE, with no error code set. A window is not its own child,
  // because the comparison begins with its parent.
  Window* window = FindWindowLocked(hWnd);
  // Only parent links of child windows count, not owners.
  for (Window* w = window; w && (w->style & WS_CHILD) && w->parent; w = w->parent) {
    if (w->parent->handle == hWndParent) return TRUE;
  }
  return FALSE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hDlg);
  if (!window) return nullptr;
  for (Window* child : window->children) {
    // Only direct children are searched, and the topmost wins if ids repeat. The double cast keeps
    // a negative id from being sign-extended: -1 is compared as 0xFFFFFFFF.
    if (child->id == static_cast<UINT_PTR>(static_cast<UINT>(nIDDlgItem))) return child->handle;
  }
  SetLastError(kErrorControlIdNotFound);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  // A 0 can be a real id or a failed lookup; only the latter sets an error code.
  return window ? static_cast<int>(window->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  std::vector<HWND> handles;
  {
    Lock lock(WindowMutex());
    // The handles are copied under the lock and the callbacks run after it is released. Windows
    // created meanwhile are not reported.
    handles = ChildHandlesLocked(DesktopLocked());
  }
  return EnumerateHandles(handles, lpEnumFunc, lParam) ? TRUE : FALSE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!hWndParent) return EnumWindows(lpEnumFunc, lParam);
  if (!lpEnumFunc) return FALSE;
  std::vector<HWND> handles;
  {
    Lock lock(WindowMutex());
    Window* parent = CheckWindowLocked(hWndParent);
    if (!parent) return FALSE;
    // Collects the whole subtree, not just the direct children.
    DescendantHandlesLocked(parent, &handles);
  }
  return EnumerateHandles(handles, lpEnumFunc, lParam) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  if (!lpfn) return FALSE;
  std::vector<HWND> handles;
  {
    Lock lock(WindowMutex());
    for (Window* window : DesktopLocked()->children) {
      if (window->thread_id == dwThreadId) handles.push_back(window->handle);
    }
  }
  // A thread without top-level windows gives FALSE, although EnumerateHandles would return true
  // for an empty list.
  if (handles.empty()) return FALSE;
  return EnumerateHandles(handles, lpfn, lParam) ? TRUE : FALSE;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
  Lock lock(WindowMutex());
  Window* parent = DesktopLocked();
  if (hWndParent == HWND_MESSAGE) {
    parent = MessageRootLocked();
  } else if (hWndParent) {
    parent = CheckWindowLocked(hWndParent);
    if (!parent) return nullptr;
  }
  const auto& children = parent->children;
  auto it = children.begin();
  if (hWndChildAfter) {
    Window* after = CheckWindowLocked(hWndChildAfter);
    if (!after) return nullptr;
    // The search resumes just below the given window, so repeated calls can step through all
    // matches. A window that is not a direct child of this parent finds nothing.
    it = std::find(children.begin(), children.end(), after);
    if (it == children.end()) return nullptr;
    ++it;
  }
  for (; it != children.end(); ++it) {
    if (ClassMatchesLocked(*it, lpszClass) && TitleMatches(*it, lpszWindow)) return (*it)->handle;
  }
  return nullptr;
}

HWND GetDesktopWindow() {
  Lock lock(WindowMutex());
  return DesktopLocked()->handle;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return 0;
  // Windows in the table belong to this process, so its own id is the answer. On a bad handle the
  // output is left untouched.
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return window->thread_id;
}
