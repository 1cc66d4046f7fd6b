/*
 * Implements the rebar control's window class: a container that stacks bands, each hosting a child
 * window beside a gripper and title. Every rebar window owns a Rebar, created in WM_NCCREATE,
 * reached through the window's user data and deleted in WM_NCDESTROY. The RB_ messages handled by
 * RebarProc change the band list and then call Layout, which places the child windows and records
 * each band's row; Paint draws the headers from those rows. RegisterRebarClass has to run before
 * such a window can be created.
 */
#include "platform/web/browser/rebar.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

constexpr int kDefaultBandHeight = 24;
// A band's header, left of its window: the gripper, then the title with room around it.
constexpr int kGripperWidth = 8;
constexpr int kTitlePadding = 4;

// What a host has set for a band, plus the row Layout gives it. The width is stored and handed
// back on request but plays no part in Layout, where each row spans the whole rebar.
struct Band {
  UINT style = 0;
  std::string text;
  HWND child = nullptr;
  UINT min_width = 0;
  UINT min_height = 0;
  UINT width = 0;
  UINT id = 0;
  LPARAM param = 0;
  RECT row{};  // where the band lies in the rebar, header included; empty while hidden
};

struct Rebar {
  std::vector<Band> bands;
};

// Null until WM_NCCREATE has stored the pointer, and again after WM_NCDESTROY.
Rebar* RebarOf(HWND hwnd) { return reinterpret_cast<Rebar*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The structure's own size tells which fields it has; the older, shorter layout is
// what band hosts send, so nothing past it is read.
bool Valid(const REBARBANDINFOA* info) { return info != nullptr && info->cbSize >= sizeof(REBARBANDINFOA); }

// Takes over the fields named in the mask and leaves the others, so the same code fills a new band
// and changes an existing one. The text is copied, so the host's buffer need not last.
void Apply(const REBARBANDINFOA& info, Band& band) {
  if (info.fMask & RBBIM_STYLE) band.style = info.fStyle;
  if (info.fMask & RBBIM_TEXT) band.text = info.lpText ? info.lpText : "";
  if (info.fMask & RBBIM_CHILD) band.child = info.hwndChild;
  if (info.fMask & RBBIM_CHILDSIZE) {
    band.min_width = info.cxMinChild;
    band.min_height = info.cyMinChild;
  }
  if (info.fMask & RBBIM_SIZE) band.width = info.cx;
  if (info.fMask & RBBIM_ID) band.id = info.wID;
  if (info.fMask & RBBIM_LPARAM) band.param = info.lParam;
}

// The reverse of Apply: the caller's mask picks the fields to write, and the rest of its structure
// is left alone.
void Fill(const Band& band, REBARBANDINFOA& info) {
  if (info.fMask & RBBIM_STYLE) info.fStyle = band.style;
  if ((info.fMask & RBBIM_TEXT) && info.lpText && info.cch > 0) {
    // Leaves room for the terminator, so "Links" in a buffer of 4 becomes "Lin". The test for cch
    // > 0 above keeps the subtraction from wrapping around.
    size_t n = std::min<size_t>(band.text.size(), info.cch - 1);
    std::memcpy(info.lpText, band.text.data(), n);
    info.lpText[n] = '\0';
  }
  if (info.fMask & RBBIM_CHILD) info.hwndChild = band.child;
  if (info.fMask & RBBIM_CHILDSIZE) {
    info.cxMinChild = band.min_width;
    info.cyMinChild = band.min_height;
  }
  if (info.fMask & RBBIM_SIZE) info.cx = band.width;
  if (info.fMask & RBBIM_ID) info.wID = band.id;
  if (info.fMask & RBBIM_LPARAM) info.lParam = band.param;
}

bool ShowsTitle(const Band& band) { return !band.text.empty() && (band.style & RBBS_HIDETITLE) == 0; }

// The width of a band's header: the gripper unless RBBS_NOGRIPPER, the title unless
// there is none or RBBS_HIDETITLE.
int HeaderWidth(const Band& band) {
  int width = (band.style & RBBS_NOGRIPPER) ? 0 : kGripperWidth;
  // With a title 40 pixels wide and a gripper this makes 8 + 40 + 8 = 56.
  if (ShowsTitle(band)) width += MeasureText(nullptr, band.text).cx + 2 * kTitlePadding;
  return width;
}

// One band per row; a band's window fills its row right of the band's header.
void Layout(HWND hwnd, Rebar& rebar) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int y = 0;
  for (Band& band : rebar.bands) {
    // Cleared first, so that a band skipped below, hidden or without a live window, keeps an empty
    // row; it takes no height and Paint passes over it.
    band.row = RECT{};
    bool shown = (band.style & RBBS_HIDDEN) == 0;
    if (band.child && IsWindow(band.child)) {
      // SW_SHOWNA shows the window without activating it, so a new layout does not take the focus
      // away.
      ShowWindow(band.child, shown ? SW_SHOWNA : SW_HIDE);
      if (!shown) continue;
      // A first band with a minimum height of 30 and a second without one get the rows 0-30 and
      // 30-54.
      int height = band.min_height ? static_cast<int>(band.min_height) : kDefaultBandHeight;
      // Limited to the rebar's width, so that the child's width can reach zero but not go
      // negative.
      const int header = std::min<int>(HeaderWidth(band), client.right);
      MoveWindow(band.child, header, y, client.right - header, height, TRUE);
      band.row = {0, y, client.right, y + height};
      y += height;
    }
  }
}

// The face, then each shown band's header: a gripper of two raised ridges and the title.
void Paint(HWND hwnd, const Rebar& rebar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (const Band& band : rebar.bands) {
    if (band.row.bottom <= band.row.top) continue;
    int x = band.row.left;
    if (!(band.style & RBBS_NOGRIPPER)) {
      // Each ridge is 3 pixels wide, so the two cover pixels 2 to 8 and end where the gripper
      // does.
      for (int ridge : {2, 5}) {
        RECT r{x + ridge, band.row.top + 2, x + ridge + 3, band.row.bottom - 2};
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      }
      x += kGripperWidth;
    }
    if (ShowsTitle(band)) {
      RECT title{x + kTitlePadding, band.row.top, x + HeaderWidth(band), band.row.bottom};
      DrawTextA(dc, band.text.c_str(), -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  EndPaint(hwnd, &ps);
}

// WPARAM is unsigned, so an index of -1 arrives as a huge number and is refused too.
bool InRange(const Rebar& rebar, WPARAM index) { return index < rebar.bands.size(); }

LRESULT RebarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Rebar* rebar = RebarOf(hwnd);
  switch (message) {
    case WM_NCCREATE:
      // Goes on to DefWindowProcA, whose result lets the creation continue; returning 0 here would
      // stop it.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Rebar));
      break;
    case WM_NCDESTROY:
      delete rebar;
      // Cleared so that RebarOf can't return the deleted object.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_SIZE:
      // The check covers a size message that comes while no Rebar is attached.
      if (rebar) Layout(hwnd, *rebar);
      break;
    case WM_PAINT:
      Paint(hwnd, *rebar);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole face
    case RB_INSERTBANDA: {
      auto* info = reinterpret_cast<const REBARBANDINFOA*>(lparam);
      if (!Valid(info)) return FALSE;
      Band band;
      Apply(*info, band);
      // Refused before anything has changed, so a failed insert leaves the list and the window's
      // parent as they were.
      if (band.child && !IsWindow(band.child)) return FALSE;
      if (band.child) SetParent(band.child, hwnd);
      auto index = static_cast<int>(static_cast<intptr_t>(wparam));
      // A negative index or one past the end appends: with 3 bands, both -1 and 7 become 3.
      if (index < 0 || static_cast<size_t>(index) > rebar->bands.size()) index = static_cast<int>(rebar->bands.size());
      rebar->bands.insert(rebar->bands.begin() + index, band);
      Layout(hwnd, *rebar);
      return TRUE;
    }
    case RB_DELETEBAND: {
      if (!InRange(*rebar, wparam)) return FALSE;
      // Read before the erase, which destroys the band that holds it.
      HWND child = rebar->bands[wparam].child;
      rebar->bands.erase(rebar->bands.begin() + static_cast<ptrdiff_t>(wparam));
      // The window is hidden, not destroyed, and remains a child of the rebar.
      if (child && IsWindow(child)) ShowWindow(child, SW_HIDE);
      Layout(hwnd, *rebar);
      return TRUE;
    }
    case RB_GETBANDCOUNT:
      return static_cast<LRESULT>(rebar->bands.size());
    case RB_SHOWBAND:
      if (!InRange(*rebar, wparam)) return FALSE;
      if (lparam)
        rebar->bands[wparam].style &= ~RBBS_HIDDEN;
      else
        rebar->bands[wparam].style |= RBBS_HIDDEN;
      Layout(hwnd, *rebar);
      return TRUE;
    case RB_GETBANDINFOA: {
      auto* info = reinterpret_cast<REBARBANDINFOA*>(lparam);
      if (!InRange(*rebar, wparam) || !Valid(info)) return FALSE;
      Fill(rebar->bands[wparam], *info);
      return TRUE;
    }
    case RB_SETBANDINFOA: {
      auto* info = reinterpret_cast<const REBARBANDINFOA*>(lparam);
      if (!InRange(*rebar, wparam) || !Valid(info)) return FALSE;
      Band& band = rebar->bands[wparam];
      HWND old_child = band.child;
      Apply(*info, band);
      // Reparents only when the message brought in a different window; the previous one is neither
      // hidden nor given back to its old parent.
      if (band.child != old_child && band.child) SetParent(band.child, hwnd);
      Layout(hwnd, *rebar);
      return TRUE;
    }
    case RB_IDTOINDEX:
      for (size_t i = 0; i < rebar->bands.size(); ++i) {
        // The first match wins. Bands inserted without an id have 0, so looking up 0 finds the
        // first of those.
        if (rebar->bands[i].id == wparam) return static_cast<LRESULT>(i);
      }
      return -1;
    case WM_TK_RENDERTEXT:
      // lparam points to the caller's string, which this adds to and does not replace.
      if (lparam) {
        *reinterpret_cast<std::string*>(lparam) +=
            "Rebar: " + std::to_string(rebar->bands.size()) + " band(s)\n";
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

void RegisterRebarClass() {
  static std::once_flag once;
  // Further calls, from other threads too, do nothing, so each user of the control can call this
  // without checking.
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // Makes the class available to every module in the process, not just the one that registered
    // it.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = RebarProc;
    wc.lpszClassName = REBARCLASSNAMEA;
    RegisterClassExA(&wc);
  });
}
