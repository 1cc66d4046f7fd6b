/*
 * Keeps a position and its range for each window and lets the user step through it. Clicks and
 * arrow keys both end in Step, which reads the buddy, asks the parent, moves the position, writes
 * the buddy and then reports the scroll. The UDM messages read or set the same model directly,
 * without asking or telling the parent. With UDS_SETBUDDYINT the buddy's text takes precedence
 * over the stored position whenever it holds a number.
 */
#include "platform/win/dialogs/up_down.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/control_paint.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/window.h"

namespace {

constexpr char kModel[] = "tk.updown";

struct UpDownModel {
  int lower = 100;  // the default range runs from 100 down to 0, as in Win32
  int upper = 0;
  int pos = 0;
  // Not owned, and it may be destroyed at any time, so IsWindow is asked before each use of its
  // text.
  HWND buddy = nullptr;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

// The range may run either way, so lower can be the larger number; comparisons and std::clamp need
// the ends in numeric order.
int Low(const UpDownModel& m) { return std::min(m.lower, m.upper); }
int High(const UpDownModel& m) { return std::max(m.lower, m.upper); }

void ShowInBuddy(HWND hwnd, const UpDownModel& m) {
  if ((Style(hwnd) & UDS_SETBUDDYINT) && IsWindow(m.buddy)) {
    SetWindowTextA(m.buddy, std::to_string(m.pos).c_str());
  }
}

// With UDS_SETBUDDYINT the buddy's text is the position; a number in it is taken.
// Returns false when the buddy holds no number.
bool ReadBuddy(HWND hwnd, UpDownModel* m) {
  // With no buddy text to consult the stored position stands, and that counts as success.
  if (!(Style(hwnd) & UDS_SETBUDDYINT) || !IsWindow(m->buddy)) return true;
  std::string text = tkdlg::WindowText(m->buddy);
  std::string digits;
  for (char c : text) {
    // Thousands separators are dropped, so "1,234" is read as 1234.
    if (c != ',') digits += c;
  }
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  // Text left over after the number, as in "12a", makes the whole text invalid and leaves the
  // position as it was. The range is not applied here.
  if (digits.empty() || *end != '\0') return false;
  m->pos = static_cast<int>(value);
  return true;
}

// One click on an arrow.
void Step(HWND hwnd, UpDownModel* m, bool up) {
  ReadBuddy(hwnd, m);
  // Up always moves towards upper. In the default range, lower 100 and upper 0, that makes an up
  // click -1; with lower 0 and upper 100 it is 1.
  int delta = (up == (m->upper >= m->lower)) ? 1 : -1;
  NMUPDOWN notify{};
  notify.iPos = m->pos;
  notify.iDelta = delta;
  if (tkdlg::NotifyParent(hwnd, &notify.hdr, UDN_DELTAPOS) != 0) return;
  // The delta is read back from the block after the call, so the parent can change the size of the
  // step as well as refuse it.
  long target = static_cast<long>(m->pos) + notify.iDelta;
  if (target > High(*m)) {
    // In a range 0..10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and stays at 10
    // without it.
    target = (Style(hwnd) & UDS_WRAP) ? Low(*m) : High(*m);
  } else if (target < Low(*m)) {
    target = (Style(hwnd) & UDS_WRAP) ? High(*m) : Low(*m);
  }
  m->pos = static_cast<int>(target);
  ShowInBuddy(hwnd, *m);
  HWND parent = GetParent(hwnd);
  UINT scroll = (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  constexpr WORD kThumbPosition = 4, kEndScroll = 8;  // SB_THUMBPOSITION, SB_ENDSCROLL
  // Both messages go out even when the position stayed at the end of the range. Only its low 16
  // bits fit in the high word.
  SendMessageA(parent, scroll, MAKEWPARAM(kThumbPosition, static_cast<WORD>(m->pos)), reinterpret_cast<LPARAM>(hwnd));
  SendMessageA(parent, scroll, MAKEWPARAM(kEndScroll, static_cast<WORD>(m->pos)), reinterpret_cast<LPARAM>(hwnd));
}

void Render(HWND hwnd, const UpDownModel& m, std::string* out) {
  *out += "[UpDown id=" + std::to_string(GetDlgCtrlID(hwnd)) + " " + std::to_string(m.pos) + " in " +
          std::to_string(m.lower) + ".." + std::to_string(m.upper) + "]\n";
}

// Two arrow buttons: up above down, or left beside right with UDS_HORZ; grey when
// disabled.
void Paint(HWND hwnd) {
  tkdlg::PaintControl(hwnd, [&](HDC dc, const RECT& client) {
    const bool horizontal = (Style(hwnd) & UDS_HORZ) != 0;
    const UINT inactive = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
    RECT first = client, second = client;
    if (horizontal) {
      // The halves share this edge, so an odd pixel goes to the second button.
      first.right = second.left = client.left + (client.right - client.left) / 2;
    } else {
      first.bottom = second.top = client.top + (client.bottom - client.top) / 2;
    }
    DrawFrameControl(dc, &first, DFC_SCROLL, (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive);
    DrawFrameControl(dc, &second, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive);
  });
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  UpDownModel* m = tkdlg::GetModel<UpDownModel>(hwnd, kModel);
  if (m == nullptr && message != WM_CREATE) return DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      m = tkdlg::CreateModel<UpDownModel>(hwnd, kModel);
      // Looked up once, at creation, so the buddy has to exist before this control does.
      if (Style(hwnd) & UDS_AUTOBUDDY) m->buddy = GetWindow(hwnd, GW_HWNDPREV);
      return 0;
    case WM_NCDESTROY:
      tkdlg::DestroyModel<UpDownModel>(hwnd, kModel);
      break;
    case UDM_SETRANGE:
      // The upper end is in the low word. The casts to SHORT keep the sign: 0xFFF6 is -10, not
      // 65526. The position is not adjusted to the new range until it is next set or stepped.
      m->upper = static_cast<SHORT>(LOWORD(lparam));
      m->lower = static_cast<SHORT>(HIWORD(lparam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(m->upper), static_cast<WORD>(m->lower));
    case UDM_SETRANGE32:
      m->lower = static_cast<int>(static_cast<intptr_t>(wparam));
      m->upper = static_cast<int>(lparam);
      return 0;
    case UDM_GETRANGE32:
      if (wparam) *reinterpret_cast<int*>(wparam) = m->lower;
      if (lparam) *reinterpret_cast<int*>(lparam) = m->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int previous = m->pos;
      int value = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lparam)) : static_cast<int>(lparam);
      // Out-of-range values are moved to the nearest end; UDS_WRAP plays no part here.
      m->pos = std::clamp(value, Low(*m), High(*m));
      ShowInBuddy(hwnd, *m);
      return previous;
    }
    case UDM_GETPOS: {
      bool ok = ReadBuddy(hwnd, m);
      // A high word of 1 tells the caller that the buddy's text was no number and the position is
      // the last known one.
      return MAKELONG(static_cast<WORD>(m->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      bool ok = ReadBuddy(hwnd, m);
      // The flag reports an error, so it is TRUE when reading failed.
      if (lparam) *reinterpret_cast<BOOL*>(lparam) = ok ? FALSE : TRUE;
      return m->pos;
    }
    case UDM_SETBUDDY: {
      HWND previous = m->buddy;
      m->buddy = reinterpret_cast<HWND>(wparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(m->buddy);
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(hwnd)) return 0;
      RECT rect{};
      GetClientRect(hwnd, &rect);
      // With UDS_HORZ the right half counts as up, otherwise the upper half does.
      bool up = (Style(hwnd) & UDS_HORZ) ? GET_X_LPARAM(lparam) >= rect.right / 2
                                         : GET_Y_LPARAM(lparam) < rect.bottom / 2;
      Step(hwnd, m, up);
      return 0;
    }
    case WM_KEYDOWN:
      if ((Style(hwnd) & UDS_ARROWKEYS) && (wparam == VK_UP || wparam == VK_DOWN)) Step(hwnd, m, wparam == VK_UP);
      return 0;
    case WM_TK_RENDERTEXT:
      if (lparam) Render(hwnd, *m, reinterpret_cast<std::string*>(lparam));
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace tkdlg {
WNDPROC UpDownWindowProc() { return UpDownProc; }
}  // namespace tkdlg
