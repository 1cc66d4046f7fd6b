/*
 * Answers the combo box messages from a model attached to each window: the lines, the selection,
 * the typed text and a dropped flag. ComboProc fetches that model for every message, and until
 * WM_CREATE has made it the other messages go to DefWindowProcA. Changes asked for by the program
 * go through Select, which stays silent, while keys go through UserSelect, which limits the index
 * and tells the parent. Painting, WM_GETTEXT and the text rendering all take the visible text from
 * ShownText, so they agree.
 */
#include "platform/win/dialogs/combo_box.h"

#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/control_paint.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

// Creating, fetching and destroying the model must all use this same name.
constexpr char kModel[] = "tk.combobox";

struct Line {
  std::string text;
  // A value of the caller's, stored and returned without being interpreted.
  LPARAM data = 0;
};

// `selection` is -1 or a valid index into `lines`. Code that inserts or removes lines has to
// adjust it, because ShownText and Select index with it unchecked.
struct ComboModel {
  std::vector<Line> lines;
  int selection = -1;
  std::string edit_text;  // CBS_DROPDOWN: what the user typed or the chosen line
  // Only a flag for the button's look, the notifications and CB_GETDROPPEDSTATE; no window opens
  // with it.
  bool dropped = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
// The style is a two-bit number, not a set of flags: CBS_DROPDOWNLIST (3) contains the bits of
// both CBS_SIMPLE (1) and CBS_DROPDOWN (2), so both bits are compared. CBS_SIMPLE therefore
// behaves as an editable box here.
bool IsDropDownList(HWND hwnd) { return (Style(hwnd) & 0x3) == CBS_DROPDOWNLIST; }

// WPARAM is unsigned, so a -1 from the caller becomes a huge number and is refused by this one
// comparison.
bool ValidIndex(const ComboModel& m, WPARAM index) { return index < m.lines.size(); }

// A negative index means "add": at the end, or at the sorted place with CBS_SORT. An explicit
// index is used as given, up to and including the line count, which appends. Returns the index
// where the line landed.
LRESULT Insert(HWND hwnd, ComboModel* m, intptr_t index, const char* text) {
  if (text == nullptr) text = "";
  size_t at;
  if (index < 0) {
    at = m->lines.size();
    if (Style(hwnd) & CBS_SORT) {
      // Skips every line that sorts before or equal to the new one, ignoring case, so equal texts
      // keep their order of arrival: "Beta" added to alpha, beta, gamma lands at 2. This relies on
      // the lines already being in order.
      at = 0;
      while (at < m->lines.size() && strcasecmp(m->lines[at].text.c_str(), text) <= 0) ++at;
    }
  } else if (static_cast<size_t>(index) > m->lines.size()) {
    return CB_ERR;
  } else {
    at = static_cast<size_t>(index);
  }
  m->lines.insert(m->lines.begin() + static_cast<ptrdiff_t>(at), Line{text, 0});
  // Keeps the same line selected: with selection 1, an insertion at 1 moves it to 2 and one at 2
  // leaves it. A selection of -1 stays, as `at` is never negative.
  if (m->selection >= static_cast<int>(at)) ++m->selection;
  return static_cast<LRESULT>(at);
}

// Index of the first line from `start` + 1 (wrapping) whose text equals `text`
// (exact) or begins with it, ignoring case.
LRESULT Find(const ComboModel& m, intptr_t start, const char* text, bool exact) {
  // The empty check also protects the modulo below from a zero line count.
  if (text == nullptr || m.lines.empty()) return CB_ERR;
  size_t n = m.lines.size();
  size_t length = std::string(text).size();
  size_t first = start < 0 || static_cast<size_t>(start) >= n ? 0 : static_cast<size_t>(start) + 1;
  for (size_t k = 0; k < n; ++k) {
    size_t i = (first + k) % n;
    const std::string& line = m.lines[i].text;
    bool match = exact ? strcasecmp(line.c_str(), text) == 0
                       : line.size() >= length && strncasecmp(line.c_str(), text, length) == 0;
    if (match) return static_cast<LRESULT>(i);
  }
  return CB_ERR;
}

// The index must be -1 or valid; callers check it. In an editable box the line's text replaces
// what was typed, and -1 empties it.
void Select(HWND hwnd, ComboModel* m, int index) {
  m->selection = index;
  if (!IsDropDownList(hwnd)) m->edit_text = index >= 0 ? m->lines[static_cast<size_t>(index)].text : "";
}

std::string ShownText(HWND hwnd, const ComboModel& m) {
  if (!IsDropDownList(hwnd)) return m.edit_text;
  return m.selection >= 0 ? m.lines[static_cast<size_t>(m.selection)].text : "";
}

// The user picks a line: the selection moves and the parent hears of it.
void UserSelect(HWND hwnd, ComboModel* m, int index) {
  // Without this, the upper limit for clamp would be -1, below the lower one, which std::clamp
  // does not allow.
  if (m->lines.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(m->lines.size()) - 1);
  // Down on the last line is clamped back to that line, so the parent hears nothing.
  if (index == m->selection) return;
  Select(hwnd, m, index);
  // Sent after the change, so a parent that asks for CB_GETCURSEL in its handler gets the new
  // line.
  tkdlg::NotifyCommand(hwnd, CBN_SELCHANGE);
}

void OnKeyDown(HWND hwnd, ComboModel* m, WPARAM key) {
  int last = static_cast<int>(m->lines.size()) - 1;
  switch (key) {
    case VK_DOWN:
      // With nothing selected this is -1 + 1, the first line; past the end, UserSelect limits it.
      UserSelect(hwnd, m, m->selection + 1);
      break;
    case VK_UP:
      UserSelect(hwnd, m, m->selection < 0 ? 0 : m->selection - 1);
      break;
    case VK_HOME:
      UserSelect(hwnd, m, 0);
      break;
    case VK_END:
      UserSelect(hwnd, m, last);
      break;
    default:
      break;
  }
}

void OnChar(HWND hwnd, ComboModel* m, WPARAM code) {
  if (IsDropDownList(hwnd)) {
    // A letter picks the next line that begins with it.
    if (code < 0x20 || code >= 0x80) return;
    char prefix[2] = {static_cast<char>(code), 0};
    // Searching from the selection makes a repeated letter cycle: in Ann, Bob, Al with Ann
    // selected, "a" picks Al and the next "a" wraps back to Ann.
    LRESULT found = Find(*m, m->selection, prefix, false);
    if (found != CB_ERR) UserSelect(hwnd, m, static_cast<int>(found));
    return;
  }
  if (code == '\b') {
    // Removes as many bytes as the last character takes, so a character of several bytes is not
    // cut in half.
    std::vector<std::string> chars = tkdlg::SplitCharacters(m->edit_text);
    if (chars.empty()) return;
    m->edit_text.resize(m->edit_text.size() - chars.back().size());
  } else if (code >= 0x20) {
    m->edit_text += static_cast<char>(code);
  } else {
    return;
  }
  // Edited text no longer stands for a chosen line, even if it happens to equal one.
  m->selection = -1;
  tkdlg::NotifyCommand(hwnd, CBN_EDITUPDATE);
  tkdlg::NotifyCommand(hwnd, CBN_EDITCHANGE);
}

// Writes a header such as `[ComboBox id=1136 "XML files" v]` and then all lines, whether or not
// the list is dropped, with "*" before the selected one.
void Render(HWND hwnd, const ComboModel& m, std::string* out) {
  std::string line = "[ComboBox id=" + std::to_string(GetDlgCtrlID(hwnd)) + " " +
                     tkdlg::Quoted(ShownText(hwnd, m)) + " v]";
  if (!IsWindowEnabled(hwnd)) line += " (disabled)";
  *out += line + "\n";
  for (size_t i = 0; i < m.lines.size(); ++i) {
    *out += std::string(static_cast<int>(i) == m.selection ? "  * " : "    ") + tkdlg::Quoted(m.lines[i].text) + "\n";
  }
}

// The closed box: a sunken field with the shown text and the drop-down button. The
// list is not drawn (it opens as no window of its own).
void Paint(HWND hwnd, const ComboModel& m) {
  tkdlg::PaintControl(hwnd, [&](HDC dc, const RECT& client) {
    RECT field = client;
    // BF_ADJUST shrinks `field` to the inside of the edge; the fill, the button and the text are
    // all placed relative to that smaller rectangle.
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const bool enabled = IsWindowEnabled(hwnd);
    FillRect(dc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT button{field.right - GetSystemMetrics(SM_CXVSCROLL), field.top, field.right, field.bottom};
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (m.dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    // Ends one pixel before the button: with a field ending at 138 and a scroll bar width of 17,
    // the button starts at 121 and the text stops at 120.
    RECT text{field.left + 3, field.top, button.left - 1, field.bottom};
    const std::string shown = ShownText(hwnd, m);
    DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  });
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ComboModel* m = tkdlg::GetModel<ComboModel>(hwnd, kModel);
  // WM_CREATE has to pass without a model, since it is the message that makes one.
  if (m == nullptr && message != WM_CREATE) return DefWindowProcA(hwnd, message, wparam, lparam);
  if (LRESULT answer; tkdlg::HandleFontMessage(hwnd, message, wparam, &answer)) return answer;
  switch (message) {
    case WM_CREATE:
      tkdlg::CreateModel<ComboModel>(hwnd, kModel);
      return 0;
    case WM_NCDESTROY:
      tkdlg::DestroyModel<ComboModel>(hwnd, kModel);
      // Goes on to DefWindowProcA; `m` must not be used after the model is destroyed.
      break;
    case CB_ADDSTRING:
      return Insert(hwnd, m, -1, reinterpret_cast<const char*>(lparam));
    case CB_INSERTSTRING:
      // An index of -1 is turned into the line count, so it appends even with CBS_SORT. Passed on
      // as -1, it would be sorted in like CB_ADDSTRING.
      return Insert(hwnd, m, static_cast<intptr_t>(wparam) == -1 ? static_cast<intptr_t>(m->lines.size()) : static_cast<intptr_t>(wparam),
                    reinterpret_cast<const char*>(lparam));
    case CB_DELETESTRING: {
      if (!ValidIndex(*m, wparam)) return CB_ERR;
      m->lines.erase(m->lines.begin() + static_cast<ptrdiff_t>(wparam));
      if (m->selection == static_cast<int>(wparam)) {
        m->selection = -1;
      } else if (m->selection > static_cast<int>(wparam)) {
        --m->selection;
      }
      return static_cast<LRESULT>(m->lines.size());
    }
    case CB_RESETCONTENT:
      m->lines.clear();
      m->selection = -1;
      m->edit_text.clear();
      return CB_OKAY;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(m->lines.size());
    case CB_GETCURSEL:
      return m->selection;
    case CB_SETCURSEL: {
      if (!ValidIndex(*m, wparam)) {
        Select(hwnd, m, -1);
        return CB_ERR;  // also for -1, which clears the selection
      }
      Select(hwnd, m, static_cast<int>(wparam));
      return static_cast<LRESULT>(wparam);
    }
    case CB_GETLBTEXT:
      if (!ValidIndex(*m, wparam) || lparam == 0) return CB_ERR;
      // The caller's buffer holds CB_GETLBTEXTLEN + 1 bytes, as in Win32.
      return tkdlg::CopyTextOut(m->lines[wparam].text, reinterpret_cast<char*>(lparam), m->lines[wparam].text.size() + 1);
    case CB_GETLBTEXTLEN:
      return ValidIndex(*m, wparam) ? static_cast<LRESULT>(m->lines[wparam].text.size()) : CB_ERR;
    case CB_FINDSTRING:
      return Find(*m, static_cast<intptr_t>(wparam), reinterpret_cast<const char*>(lparam), false);
    case CB_FINDSTRINGEXACT:
      return Find(*m, static_cast<intptr_t>(wparam), reinterpret_cast<const char*>(lparam), true);
    case CB_SELECTSTRING: {
      LRESULT found = Find(*m, static_cast<intptr_t>(wparam), reinterpret_cast<const char*>(lparam), false);
      // Uses Select, not UserSelect, as the program made the choice: no CBN_SELCHANGE. When
      // nothing matches, the selection stays.
      if (found != CB_ERR) Select(hwnd, m, static_cast<int>(found));
      return found;
    }
    case CB_GETITEMDATA:
      return ValidIndex(*m, wparam) ? m->lines[wparam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!ValidIndex(*m, wparam)) return CB_ERR;
      m->lines[wparam].data = lparam;
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      // Only a real change notifies; asking for the current state again is silent.
      if ((wparam != 0) != m->dropped) {
        m->dropped = wparam != 0;
        tkdlg::NotifyCommand(hwnd, m->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return m->dropped ? TRUE : FALSE;
    case WM_SETTEXT:
      if (IsDropDownList(hwnd)) {
        // A drop-down list has no text of its own, so setting its text selects the line that
        // equals it, ignoring case. An unknown text returns CB_ERR and leaves the selection.
        LRESULT found = Find(*m, -1, reinterpret_cast<const char*>(lparam), true);
        if (found == CB_ERR) return CB_ERR;
        Select(hwnd, m, static_cast<int>(found));
      } else {
        m->edit_text = lparam ? reinterpret_cast<const char*>(lparam) : "";
        m->selection = -1;
      }
      return TRUE;
    case WM_GETTEXT:
      return tkdlg::CopyTextOut(ShownText(hwnd, *m), reinterpret_cast<char*>(lparam), wparam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(ShownText(hwnd, *m).size());
    case WM_KEYDOWN:
      OnKeyDown(hwnd, m, wparam);
      return 0;
    case WM_CHAR:
      OnChar(hwnd, m, wparam);
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog's keyboard handling to leave arrows and characters to the control;
      // otherwise it would use the arrows to move the focus.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      tkdlg::NotifyCommand(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      tkdlg::NotifyCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_TK_RENDERTEXT:
      // `lparam` is a std::string pointer that the text is appended to, so the sender must be in
      // the same process.
      if (lparam) Render(hwnd, *m, reinterpret_cast<std::string*>(lparam));
      return 0;
    case WM_PAINT:
      Paint(hwnd, *m);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace tkdlg {
WNDPROC ComboBoxWindowProc() { return ComboProc; }
}  // namespace tkdlg
