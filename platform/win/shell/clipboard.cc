/*
 * Keeps one process-wide clipboard as a list of format and memory block pairs, guarded by a mutex
 * that each public function takes before touching it. OpenClipboard records the calling thread and
 * window; closing, emptying, setting and getting then check that thread through OpenHere. The
 * usual order is open, empty, set, close: emptying is what passes ownership to the opening window,
 * so a caller that skips it leaves the old owner in place. The remaining queries need only the
 * mutex.
 */
#include "platform/win/shell/clipboard.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win/shell/global_memory.h"
#include "platform/win/window.h"

namespace {

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  DWORD opener_thread = 0;
  HWND opener = nullptr;
  // Outlives the opening, so it may name a destroyed window; GetClipboardOwner checks for that.
  HWND owner = nullptr;
  std::vector<std::pair<UINT, HGLOBAL>> data;  // in the order set
};

Clipboard& TheClipboard() {
  static Clipboard* clipboard = new Clipboard;  // never destroyed: used until exit
  return *clipboard;
}

// True when the calling thread has the clipboard open; otherwise sets the error. Call
// locked.
bool OpenHere(const Clipboard& clipboard) {
  if (clipboard.open && clipboard.opener_thread == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// Null when the format is absent. The pointer goes into the vector, so it is valid only until the
// list changes, and only under the lock.
HGLOBAL* Slot(Clipboard& clipboard, UINT format) {
  for (auto& [f, mem] : clipboard.data) {
    if (f == format) return &mem;
  }
  return nullptr;
}

}  // namespace

BOOL OpenClipboard(HWND new_owner) {
  if (new_owner != nullptr && !IsWindow(new_owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  DWORD thread = GetCurrentThreadId();
  // A window destroyed while it had the clipboard open no longer holds it.
  if (clipboard.open && clipboard.opener != nullptr && !IsWindow(clipboard.opener)) {
    clipboard.open = false;
  }
  // Openings are not counted: a repeat by the same thread and window changes nothing, and one
  // CloseClipboard ends it. The same thread with a different window is refused.
  if (clipboard.open) {
    if (clipboard.opener_thread == thread && clipboard.opener == new_owner) return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.open = true;
  clipboard.opener_thread = thread;
  clipboard.opener = new_owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!OpenHere(clipboard)) return FALSE;
  clipboard.open = false;
  clipboard.opener_thread = 0;
  clipboard.opener = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!OpenHere(clipboard)) return FALSE;
  for (auto& [format, mem] : clipboard.data) GlobalFree(mem);
  clipboard.data.clear();
  clipboard.owner = clipboard.opener;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!OpenHere(clipboard)) return nullptr;
  if (mem == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HGLOBAL block = static_cast<HGLOBAL>(mem);
  if (GlobalFlags(block) == GMEM_INVALID_HANDLE) return nullptr;
  // Replacing keeps one entry per format. Setting the very block already held must not free it, or
  // the slot would keep a dead handle.
  if (HGLOBAL* slot = Slot(clipboard, format)) {
    if (*slot != block) GlobalFree(*slot);
    *slot = block;
  } else {
    clipboard.data.emplace_back(format, block);
  }
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!OpenHere(clipboard)) return nullptr;
  HGLOBAL* slot = Slot(clipboard, format);
  return slot == nullptr ? nullptr : *slot;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return Slot(clipboard, format) != nullptr;
}

HWND GetClipboardOwner() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return clipboard.owner != nullptr && IsWindow(clipboard.owner) ? clipboard.owner : nullptr;
}

std::optional<std::string> ClipboardText() {
  Clipboard& clipboard = TheClipboard();
  // Held until the text is copied, so that no other thread can empty the clipboard and free the
  // block meanwhile.
  std::lock_guard lock(clipboard.mutex);
  HGLOBAL* slot = Slot(clipboard, CF_TEXT);
  if (slot == nullptr) return std::nullopt;
  size_t size = GlobalSize(*slot);
  const char* text = static_cast<const char*>(GlobalLock(*slot));
  if (text == nullptr) return std::string();
  std::string result(text, strnlen(text, size));
  GlobalUnlock(*slot);
  return result;
}
