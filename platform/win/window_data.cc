// Data kept in a window: the GWL_* fields and extra bytes, properties, and the
// text functions that go through the window's messages.
#include <cstring>
#include <string>

#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

// Reads and writes the data attached to a window. The four public window-long functions differ
// only in the size they pass down to GetLong and SetLong, and both of those rely on ReadLongLocked
// to judge the index. Fields, extra bytes and properties are touched under WindowMutex, while
// style changes and window text go through messages that are sent with the lock released. Because
// a handler can destroy the window, SetStyle looks the handle up again after it sends.
bool ExtraFits(const Window* window, int index, size_t size) {
  // The sign is tested before the cast, which would turn a negative index into a huge one. With 16
  // extra bytes and size 8, index 8 fits (8 + 8 = 16) and index 9 does not (17).
  return index >= 0 && static_cast<size_t>(index) + size <= window->extra.size();
}

// Atoms and strings share one key space: MAKEINTATOM(7) becomes "#7", the same property that the
// string "#7" names.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return FoldName(name);
}

// Whether the property stored as `key` (a PropKey) is the one `name` asks for.
bool IsPropKeyOf(const std::string& key, LPCSTR name) {
  return IS_INTRESOURCE(name) ? key == PropKey(name) : SameFoldedName(key, name);
}

// Reads a field or `size` extra bytes (sign-extended); false for a bad index.
bool ReadLongLocked(Window* window, int index, size_t size, LONG_PTR* value) {
  // The named indexes are negative and offsets into the extra bytes start at 0, so the two cannot
  // clash. An unknown negative index drops through to ExtraFits, which refuses it.
  switch (index) {
    case GWLP_WNDPROC:
      *value = reinterpret_cast<LONG_PTR>(window->proc);
      return true;
    case GWLP_HINSTANCE:
      *value = reinterpret_cast<LONG_PTR>(window->instance);
      return true;
    case GWLP_HWNDPARENT: {
      // A child reports its parent. Other windows report their owner, which may be null.
      HWND up = (window->style & WS_CHILD) ? window->parent->handle : window->owner;
      *value = reinterpret_cast<LONG_PTR>(up);
      return true;
    }
    case GWLP_ID:
      *value = static_cast<LONG_PTR>(window->id);
      return true;
    case GWL_STYLE:
      *value = static_cast<LONG>(window->style);
      return true;
    case GWL_EXSTYLE:
      *value = static_cast<LONG>(window->ex_style);
      return true;
    case GWLP_USERDATA:
      *value = window->user_data;
      return true;
  }
  if (!ExtraFits(window, index, size)) return false;
  // memcpy is used because index may be any byte offset, aligned or not. The LONG goes through a
  // variable of its own so that the assignment extends its sign: four 0xFF bytes read as -1.
  if (size == sizeof(LONG)) {
    LONG small;
    std::memcpy(&small, window->extra.data() + index, sizeof small);
    *value = small;
  } else {
    std::memcpy(value, window->extra.data() + index, sizeof *value);
  }
  return true;
}

LONG_PTR GetLong(HWND hwnd, int index, size_t size) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hwnd);
  if (!window) return 0;
  LONG_PTR value = 0;
  // A failed read leaves value at 0, which can also be a real stored value. The last error is not
  // reset on success, so a caller who must tell the two apart clears it first.
  if (!ReadLongLocked(window, index, size, &value)) SetLastError(ERROR_INVALID_INDEX);
  return value;
}

// Style changes are announced before and after, and the window may adjust the new
// value in WM_STYLECHANGING.
LONG_PTR SetStyle(HWND hwnd, int index, DWORD new_style) {
  DWORD old_style;
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hwnd);
    if (!window) return 0;
    // Only the old value is taken under this lock. The lock is dropped before the send because the
    // window procedure runs there and may call back into these functions.
    old_style = index == GWL_STYLE ? window->style : window->ex_style;
  }
  STYLESTRUCT change{old_style, new_style};
  SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&change));
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hwnd);
    // The WM_STYLECHANGING handler may have destroyed the window, so the earlier pointer cannot be
    // reused.
    if (!window) return 0;
    (index == GWL_STYLE ? window->style : window->ex_style) = change.styleNew;
  }
  SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&change));
  // The cast to LONG keeps the sign, so a style with the top bit set, such as WS_POPUP, comes back
  // negative, as it does from ReadLongLocked.
  return static_cast<LONG>(old_style);
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  // Styles leave before the lock is taken, since SetStyle has to send messages without it.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    return SetStyle(hwnd, index, static_cast<DWORD>(value));
  }
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hwnd);
  if (!window) return 0;
  LONG_PTR old = 0;
  // This read supplies the return value and also checks the index, which is why the default case
  // below can write without a range check of its own.
  if (!ReadLongLocked(window, index, size, &old)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is refused before anything changes, so the window keeps the one it has.
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      window->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      window->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT: {
      HWND owner = reinterpret_cast<HWND>(value);
      if (owner && !CheckWindowLocked(owner)) return 0;
      if (!(window->style & WS_CHILD)) window->owner = owner;
      break;
    }
    case GWLP_ID:
      window->id = static_cast<UINT_PTR>(value);
      break;
    case GWLP_USERDATA:
      window->user_data = value;
      break;
    default:
      // A LONG store touches only its own bytes and leaves the other half of a pointer-sized slot
      // alone.
      if (size == sizeof(LONG)) {
        LONG small = static_cast<LONG>(value);
        std::memcpy(window->extra.data() + index, &small, sizeof small);
      } else {
        std::memcpy(window->extra.data() + index, &value, sizeof value);
      }
  }
  return old;
}

}  // namespace
}  // namespace win

using namespace win;

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
  return GetLong(hWnd, nIndex, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}

LONG GetWindowLongA(HWND hWnd, int nIndex) {
  // Tested before the handle is looked up, so this index gives ERROR_INVALID_INDEX even for a bad
  // window.
  if (nIndex == GWLP_WNDPROC) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<LONG>(GetLong(hWnd, nIndex, sizeof(LONG)));
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  if (nIndex == GWLP_WNDPROC) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<LONG>(SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
  if (!lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  std::string key = PropKey(lpString);
  // An existing entry is overwritten, which keeps each key in the list once. RemovePropA depends
  // on that when it stops at the first match.
  for (auto& [name, data] : window->props) {
    if (name == key) {
      data = hData;
      return TRUE;
    }
  }
  window->props.emplace_back(std::move(key), hData);
  return TRUE;
}

// A missing property and one stored with a null handle both return null.
HANDLE GetPropA(HWND hWnd, LPCSTR lpString) {
  if (!lpString) return nullptr;
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return nullptr;
  for (const auto& [name, data] : window->props) {
    if (IsPropKeyOf(name, lpString)) return data;
  }
  return nullptr;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR lpString) {
  if (!lpString) return nullptr;
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return nullptr;
  for (auto it = window->props.begin(); it != window->props.end(); ++it) {
    if (IsPropKeyOf(it->first, lpString)) {
      // Copied out first, because erase destroys the entry.
      HANDLE data = it->second;
      window->props.erase(it);
      return data;
    }
  }
  return nullptr;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  // Emptied before anything can fail, so the caller has a valid string even if the handle is bad
  // or the window writes nothing.
  lpString[0] = '\0';
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The count includes the terminator. The reply of the window procedure is the length returned.
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                       reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthA(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}
