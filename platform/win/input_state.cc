// The keyboard and mouse state that whoever plays the user sets and the controls
// read: which keys are down or toggled, and where the cursor is.
#include <cstring>
#include <mutex>

#include "platform/win/window.h"

namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// Separate from the window lock, which is held while posted messages read the cursor.
std::mutex input_mutex;
BYTE key_state[256];
POINT cursor{0, 0};

SHORT KeyState(int key) {
  if (key < 0 || key > 255) return 0;
  std::lock_guard lock(input_mutex);
  BYTE state = key_state[key];
  return static_cast<SHORT>(((state & kDown) ? 0x8000 : 0) | ((state & kToggled) ? 1 : 0));
}

}  // namespace

SHORT GetKeyState(int nVirtKey) { return KeyState(nVirtKey); }

SHORT GetAsyncKeyState(int vKey) { return KeyState(vKey); }

BOOL GetKeyboardState(LPBYTE lpKeyState) {
  if (!lpKeyState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(input_mutex);
  std::memcpy(lpKeyState, key_state, sizeof key_state);
  return TRUE;
}

BOOL SetKeyboardState(LPBYTE lpKeyState) {
  if (!lpKeyState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(input_mutex);
  std::memcpy(key_state, lpKeyState, sizeof key_state);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(input_mutex);
  *lpPoint = cursor;
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  std::lock_guard lock(input_mutex);
  cursor = {X, Y};
  return TRUE;
}
