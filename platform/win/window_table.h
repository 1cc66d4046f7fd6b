// The state behind window handles: classes, windows and their tree, kept in one
// table under one lock. Internal to the window system.
//
// Locking: WindowLock() guards every field below and every ThreadState. It is never
// held while a window procedure, a hook or a callback runs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/win_types.h"

namespace win {

std::mutex& WindowMutex();
using Lock = std::unique_lock<std::mutex>;

struct ThreadState;

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menu_name = nullptr;  // points into menu_name_text unless an integer id
  std::string menu_name_text;
  int window_count = 0;
};

struct Window : std::enable_shared_from_this<Window> {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> window_class;
  std::shared_ptr<ThreadState> thread;  // null for the desktop and the message root
  DWORD thread_id = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  UINT_PTR id = 0;
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  Window* parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<Window*> children;  // Z order: first is the top
  std::string text;
  RECT rect{};                     // in the parent's client coordinates
  RECT normal_rect{};              // the rectangle to restore to from minimised or maximised
  bool restore_maximized = false;  // minimised from maximised
  std::vector<uint8_t> extra;
  std::vector<std::pair<std::string, HANDLE>> props;  // folded names
  bool destroying = false;
  RECT update{};               // the area waiting for WM_PAINT, client coordinates; empty: none
  bool update_erase = false;   // the background is erased before that paint
};

// Looks a handle up (the desktop included); null for stale or made-up handles.
// Lock held.
Window* FindWindowLocked(HWND hwnd);
// As FindWindowLocked, but sets ERROR_INVALID_WINDOW_HANDLE when not found.
Window* CheckWindowLocked(HWND hwnd);

// Classes by name or MAKEINTATOM atom (window_class.cc); null when unknown.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name);

// The foreground window of the process (may be stale; check before use).
HWND& ForegroundLocked();

Window* DesktopLocked();
// Parent of message-only windows; not a window itself (not in the table).
Window* MessageRootLocked();
bool IsTopLevelLocked(const Window* window);
bool IsMessageOnlyLocked(const Window* window);
// GA_ROOT: the ancestor whose parent is the desktop or the message root.
Window* RootLocked(Window* window);

// Adds a new window to the table and to its parent's children (first when
// `at_top`, else last) and gives it its handle.
HWND InsertWindowLocked(std::shared_ptr<Window> window, bool at_top);
// Takes a window out of the table and out of its parent's children.
void RemoveWindowLocked(Window* window);
void UnlinkLocked(Window* window);
void LinkLocked(Window* window, Window* parent, bool at_top);

// Snapshots for enumeration, taken under the lock and used after it.
std::vector<HWND> ChildHandlesLocked(const Window* parent);
void DescendantHandlesLocked(const Window* parent, std::vector<HWND>* out);

// ASCII case folding for class and property names.
std::string FoldName(const char* name);
bool SameFoldedName(const std::string& a, const char* b);

// The screen position of a window's client origin.
POINT ScreenOriginLocked(const Window* window);

}  // namespace win
