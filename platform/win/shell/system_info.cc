/*
 * Answers queries about version, colours, metrics and parameters from constants, except for the
 * screen's size, which comes from the desktop window. The functions keep no state of their own,
 * and none depends on an earlier call. Screen feeds both GetSystemMetrics and
 * SystemParametersInfoA, so the reported screen size and work area agree. GetVersionExA and
 * SystemParametersInfoA report refusals through the last error, while the two lookups just return
 * 0.
 */
#include "platform/win/shell/system_info.h"

#include <cstring>

#include "platform/win/window.h"

namespace {

// The classic scheme, by COLOR_* index; 25 names no colour.
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // (none)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};
// 31 entries, 0 to 30: a row added or dropped fails to compile, but two swapped rows do not, so
// the order needs care.
static_assert(std::size(kSysColors) == COLOR_MENUBAR + 1);

RECT Screen() {
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  return screen;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The caller must set the size beforehand, as it alone tells which structure `info` points at; a
  // refused call leaves the structure untouched.
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  // Both structures begin with the same six fields, so the writes above fit either; the fields
  // below lie beyond the end of the smaller one.
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto* extended = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    extended->wServicePackMajor = 0;
    extended->wServicePackMinor = 0;
    extended->wSuiteMask = 0;
    extended->wProductType = VER_NT_WORKSTATION;
    extended->wReserved = 0;
  }
  return TRUE;
}

DWORD GetSysColor(int index) {
  // The lower bound matters too: -1 would read before the table. 30 is the last index accepted,
  // and 31 gives 0.
  if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return Screen().right - Screen().left;
    case SM_CYSCREEN: return Screen().bottom - Screen().top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT ui_param, PVOID param, UINT win_ini) {
  if (param != nullptr && action == SPI_GETICONTITLELOGFONT &&
      (ui_param == 0 || ui_param == sizeof(LOGFONTA))) {
    // Filled as a zeroed local, so the fields not named here reach the caller as 0.
    LOGFONTA font{};
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Tahoma");
    std::memcpy(param, &font, sizeof(font));
    return TRUE;
  }
  if (param != nullptr && action == SPI_GETWORKAREA) {
    *static_cast<RECT*>(param) = Screen();
    return TRUE;
  }
  // Also reached for a font request with a wrong `ui_param`, before anything was written to
  // `param`.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
