/*
 * Implements the window procedure of a text entry control. Each window owns an EditModel, made in
 * WM_CREATE and released in WM_NCDESTROY, and EditProc looks it up for every message. Typing,
 * deleting and pasting all end in ReplaceSelection, which edits the character list and calls
 * Changed to refresh the window system's copy of the text and notify the parent. Painting and the
 * text rendering read the same model and change nothing in it. Options such as read-only are read
 * from the window style each time they matter, so a style change takes effect at the next message.
 */
#include "platform/win/dialogs/edit.h"

#include <algorithm>
#include <string>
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

constexpr char kModel[] = "tk.edit";
// Applies until EM_LIMITTEXT sets another limit; counted in characters, not bytes.
constexpr size_t kDefaultLimit = 32767;

// Anchor and caret are indices between characters, so both may equal chars.size() but must never
// exceed it: ReplaceSelection turns them into iterators without checking. When they are equal
// nothing is selected. The caret may lie before the anchor, which is why readers go through
// SelStart and SelEnd.
struct EditModel {
  std::vector<std::string> chars;  // one UTF-8 sequence per character
  size_t anchor = 0;               // selection: anchor and caret, in characters
  size_t caret = 0;
  size_t limit = kDefaultLimit;
  // 0 shows the text as it is; any other value masks it.
  char password = 0;
  std::string pending;             // the leading bytes of a UTF-8 character being typed
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
bool Multiline(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }

size_t SelStart(const EditModel& m) { return std::min(m.anchor, m.caret); }
size_t SelEnd(const EditModel& m) { return std::max(m.anchor, m.caret); }

std::string Joined(const EditModel& m) {
  std::string text;
  for (const std::string& c : m.chars) text += c;
  return text;
}

// Has to run after each change to chars. With `notify` false the parent hears nothing, as when the
// window is given its initial text.
void Changed(HWND hwnd, EditModel* m, bool notify) {
  // The text goes straight to DefWindowProcA; sending WM_SETTEXT to the window would enter
  // SetText, which resets the selection and calls Changed again.
  std::string text = Joined(*m);
  // DefWindowProcA keeps a copy so that the window system's own text reads agree.
  DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (notify) {
    tkdlg::NotifyCommand(hwnd, EN_UPDATE);
    tkdlg::NotifyCommand(hwnd, EN_CHANGE);
  }
}

// Replaces the selection by `insert`, cut to what the limit leaves room for when
// `limited`. Returns false when nothing could be inserted of a non-empty `insert`.
bool ReplaceSelection(HWND hwnd, EditModel* m, std::vector<std::string> insert, bool limited) {
  size_t start = SelStart(*m), end = SelEnd(*m);
  bool refused = false;
  if (limited) {
    // The selected characters are about to go, so they do not count against the limit. With a
    // limit of 10, 8 characters and 2 of them selected, 6 remain and there is room for 4; pasting
    // 6 inserts the first 4.
    size_t remaining = m->chars.size() - (end - start);
    // The comparison keeps the unsigned subtraction from wrapping when WM_SETTEXT has already
    // stored more than the limit; the room is then 0.
    size_t room = m->limit > remaining ? m->limit - remaining : 0;
    if (insert.size() > room) {
      insert.resize(room);
      refused = true;
    }
  }
  // Nothing fits, so the text and the selection stay as they were and EN_CHANGE is not sent. An
  // `insert` that was empty from the start is not refused and goes on to delete the selection.
  if (refused && insert.empty()) {
    tkdlg::NotifyCommand(hwnd, EN_MAXTEXT);
    return false;
  }
  m->chars.erase(m->chars.begin() + static_cast<ptrdiff_t>(start),
                 m->chars.begin() + static_cast<ptrdiff_t>(end));
  m->chars.insert(m->chars.begin() + static_cast<ptrdiff_t>(start), insert.begin(), insert.end());
  // The caret ends up behind the inserted text with nothing selected.
  m->anchor = m->caret = start + insert.size();
  Changed(hwnd, m, true);
  // A partial insertion reports EN_UPDATE and EN_CHANGE first, then EN_MAXTEXT.
  if (refused) tkdlg::NotifyCommand(hwnd, EN_MAXTEXT);
  return true;
}

// Backspace (`before`) and Delete share this. An existing selection is removed whichever key it
// was; otherwise the neighbouring character is selected first and then removed the same way. At
// the edge of the text nothing happens and no notification goes out.
void DeleteAround(HWND hwnd, EditModel* m, bool before) {
  if (m->anchor == m->caret) {
    if (before && m->caret == 0) return;
    if (!before && m->caret >= m->chars.size()) return;
    // Delete a whole line break at once.
    size_t width = 1;
    // With "a", "\r", "\n" and the caret at 3, both halves of the break lie before the caret, so
    // the anchor moves to 1 and "a" is left. Removing one half would leave a stray "\r" or "\n" in
    // the list.
    if (before && m->caret >= 2 && m->chars[m->caret - 2] == "\r" && m->chars[m->caret - 1] == "\n") width = 2;
    if (!before && m->caret + 1 < m->chars.size() && m->chars[m->caret] == "\r" && m->chars[m->caret + 1] == "\n") width = 2;
    m->anchor = before ? m->caret - width : m->caret + width;
  }
  // An empty insertion needs no room, so the limit is not applied.
  ReplaceSelection(hwnd, m, {}, false);
}

// Applies the style filters to one complete character before it is inserted.
void TypeCharacter(HWND hwnd, EditModel* m, std::string c) {
  DWORD style = Style(hwnd);
  // With ES_NUMBER anything but an ASCII digit is dropped without a notification.
  if (style & ES_NUMBER && !(c.size() == 1 && c[0] >= '0' && c[0] <= '9')) return;
  // Case is changed for ASCII letters alone, which lie 32 apart: 'a' is 97 and becomes 65, 'A'.
  // Multi-byte characters pass unchanged.
  if (c.size() == 1 && style & ES_UPPERCASE && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 32);
  if (c.size() == 1 && style & ES_LOWERCASE && c[0] >= 'A' && c[0] <= 'Z') c[0] = static_cast<char>(c[0] + 32);
  ReplaceSelection(hwnd, m, {std::move(c)}, true);
}

void OnChar(HWND hwnd, EditModel* m, WPARAM code) {
  if (Style(hwnd) & ES_READONLY) return;
  if (code >= 0x80 && code <= 0xFF) {
    // One byte of a UTF-8 character: collect the sequence, then type it.
    unsigned char byte = static_cast<unsigned char>(code);
    // A byte that is not of the form 10xxxxxx starts a new character, so an unfinished earlier
    // sequence is thrown away.
    if ((byte & 0xC0) != 0x80) m->pending.clear();
    m->pending += static_cast<char>(byte);
    unsigned char lead = static_cast<unsigned char>(m->pending[0]);
    // The lead byte tells the length. For 0xC3 0xA9 the first byte gives 2 and the function waits;
    // the second completes the pair and it is typed as one character.
    size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (m->pending.size() >= expected) {
      std::string c = std::move(m->pending);
      // A moved-from string has no specified content, so it is emptied explicitly before the next
      // sequence starts.
      m->pending.clear();
      TypeCharacter(hwnd, m, std::move(c));
    }
    return;
  }
  // An ASCII code cannot continue a sequence, so leftover bytes are dropped rather than joined to
  // a later character.
  m->pending.clear();
  if (code == '\b') {
    DeleteAround(hwnd, m, true);
  } else if (code == '\r') {
    // Enter bypasses TypeCharacter, whose ES_NUMBER check would refuse it. The break is stored as
    // two characters and takes two from the limit.
    if (Multiline(hwnd)) ReplaceSelection(hwnd, m, {"\r", "\n"}, true);
  } else if (code == '\t') {
    if (Multiline(hwnd)) TypeCharacter(hwnd, m, "\t");
  } else if (code >= 0x20 && code < 0x80) {
    TypeCharacter(hwnd, m, std::string(1, static_cast<char>(code)));
  }
}

void OnKeyDown(HWND hwnd, EditModel* m, WPARAM key) {
  size_t size = m->chars.size();
  switch (key) {
    case VK_DELETE:
      if (!(Style(hwnd) & ES_READONLY)) DeleteAround(hwnd, m, false);
      return;
    case VK_LEFT:
      // With a selection, Left and Right collapse it to its near or far edge instead of moving one
      // character on from the caret.
      m->caret = m->anchor != m->caret ? SelStart(*m) : (m->caret > 0 ? m->caret - 1 : 0);
      break;
    case VK_RIGHT:
      m->caret = m->anchor != m->caret ? SelEnd(*m) : std::min(size, m->caret + 1);
      break;
    case VK_HOME:
      m->caret = 0;
      break;
    case VK_END:
      m->caret = size;
      break;
    default:
      // Returning here skips the collapse below, so keys that do not move the caret leave the
      // selection alone.
      return;
  }
  m->anchor = m->caret;
}

// Appends a one-line textual picture of the control to `out`. A masked field gives its password
// character once per character, so the real text does not appear.
void Render(HWND hwnd, EditModel* m, std::string* out) {
  std::string shown;
  if (m->password != 0) {
    shown.assign(m->chars.size(), m->password);
  } else {
    shown = Joined(*m);
  }
  std::string line = "[Edit id=" + std::to_string(GetDlgCtrlID(hwnd)) + " " + tkdlg::Quoted(shown) + "]";
  if (Style(hwnd) & ES_READONLY) line += " (read-only)";
  if (!IsWindowEnabled(hwnd)) line += " (disabled)";
  *out += line + "\n";
}

// The gap between the edge and the text.
constexpr LONG kTextInset = 3;
// What a password field shows for each character.
constexpr char kPasswordDot[] = "\xE2\x97\x8F";

// The characters as drawn: dots for a password.
std::vector<std::string> Shown(const EditModel& m) {
  if (m.password == 0) return m.chars;
  // One dot per character keeps the count equal, so selection indices from the model still fit the
  // drawn list.
  return std::vector<std::string>(m.chars.size(), kPasswordDot);
}

std::string Join(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < chars.size(); ++i) text += chars[i];
  return text;
}

// One line, the selection of a focused single-line edit in the highlight colours.
void PaintLine(HDC dc, HWND hwnd, const EditModel& m, const std::vector<std::string>& chars,
               RECT line, bool selection) {
  HFONT font = tkdlg::ControlFont(hwnd);
  // Without a selection both bounds are 0: the first two pieces are empty and the whole line is
  // drawn as `after`. The model's indices refer to the whole text, so `selection` may be true only
  // when `chars` is the whole text too.
  const size_t start = selection ? SelStart(m) : 0, end = selection ? SelEnd(m) : 0;
  const std::string before = Join(chars, 0, start), chosen = Join(chars, start, end),
                    after = Join(chars, end, chars.size());
  // DT_NOPREFIX makes an ampersand in the text appear as itself instead of underlining the next
  // character.
  const UINT format = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
  RECT at = line;
  DrawTextA(dc, before.c_str(), static_cast<int>(before.size()), &at, format);
  // Each piece starts where the previous one ended, by its measured width.
  at.left += MeasureText(font, before).cx;
  if (!chosen.empty()) {
    const COLORREF text_color = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(dc, OPAQUE);
    DrawTextA(dc, chosen.c_str(), static_cast<int>(chosen.size()), &at, format);
    // The text after the selection must not get the highlight background, so the mode and the
    // colour go back before it is drawn.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_color);
    at.left += MeasureText(font, chosen).cx;
  }
  DrawTextA(dc, after.c_str(), static_cast<int>(after.size()), &at, format);
}

void Paint(HWND hwnd, const EditModel& m) {
  tkdlg::PaintControl(hwnd, [&](HDC dc, const RECT& client) {
    RECT inside = client;
    const LONG_PTR ex_style = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    if (ex_style & WS_EX_CLIENTEDGE) {
      // BF_ADJUST shrinks `inside` to the area within the edge; the border branch below does the
      // same by hand with its one-pixel frame.
      DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    } else if (Style(hwnd) & WS_BORDER) {
      FrameRect(dc, &inside, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&inside, -1, -1);
    }
    const bool grey = !IsWindowEnabled(hwnd) || (Style(hwnd) & ES_READONLY);
    FillRect(dc, &inside, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    inside.left += kTextInset;
    inside.right -= kTextInset;
    const std::vector<std::string> chars = Shown(m);
    if (!Multiline(hwnd)) {
      PaintLine(dc, hwnd, m, chars, inside, GetFocus() == hwnd && IsWindowEnabled(hwnd));
      return;
    }
    const LONG height = MeasureText(tkdlg::ControlFont(hwnd), "").cy;
    RECT line{inside.left, inside.top + 1, inside.right, inside.top + 1 + height};
    size_t from = 0;
    // Runs one step past the last character so that the text after the final "\n" is drawn too.
    // For "a\r\nb" the first part ends at index 2 and the second at 4.
    for (size_t i = 0; i <= chars.size(); ++i) {
      if (i < chars.size() && chars[i] != "\n") continue;
      std::vector<std::string> part(chars.begin() + from, chars.begin() + i);
      // The "\r" of a line break belongs to the break and would otherwise be drawn.
      if (!part.empty() && part.back() == "\r") part.pop_back();
      PaintLine(dc, hwnd, m, part, line, false);
      OffsetRect(&line, 0, height);
      from = i + 1;
    }
  });
}

void SetText(HWND hwnd, EditModel* m, const char* text) {
  m->chars = tkdlg::SplitCharacters(text != nullptr ? text : "");
  m->anchor = m->caret = 0;
  // A single-line edit notifies its parent when its text is set; a multi-line one stays quiet.
  Changed(hwnd, m, !Multiline(hwnd));
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  EditModel* m = tkdlg::GetModel<EditModel>(hwnd, kModel);
  // Messages that arrive before WM_CREATE or after WM_NCDESTROY find no model and get the default
  // handling.
  if (m == nullptr && message != WM_CREATE) return DefWindowProcA(hwnd, message, wparam, lparam);
  if (LRESULT answer; tkdlg::HandleFontMessage(hwnd, message, wparam, &answer)) return answer;
  switch (message) {
    case WM_CREATE: {
      m = tkdlg::CreateModel<EditModel>(hwnd, kModel);
      if (Style(hwnd) & ES_PASSWORD) m->password = '*';
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      if (create != nullptr && create->lpszName != nullptr) {
        m->chars = tkdlg::SplitCharacters(create->lpszName);
        // The parent gets no EN_CHANGE for the text the window is created with.
        Changed(hwnd, m, false);
      }
      return 0;
    }
    case WM_NCDESTROY:
      tkdlg::DestroyModel<EditModel>(hwnd, kModel);
      break;
    case WM_SETTEXT:
      SetText(hwnd, m, reinterpret_cast<const char*>(lparam));
      return TRUE;
    case WM_GETTEXT:
      return tkdlg::CopyTextOut(Joined(*m), reinterpret_cast<char*>(lparam), wparam);
    case WM_GETTEXTLENGTH:
      // Counts bytes, as WM_GETTEXT copies bytes, while selection positions count characters: a
      // lone two-byte character has length 2 here but ends at position 1.
      return static_cast<LRESULT>(Joined(*m).size());
    case WM_CHAR:
      OnChar(hwnd, m, wparam);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(hwnd, m, wparam);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line edit that wants Enter takes both the key and the carriage return
      // it is translated to; the dialog would otherwise swallow the character.
      const MSG* msg = reinterpret_cast<const MSG*>(lparam);
      const bool enter = msg != nullptr && ((msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) ||
                                            (msg->message == WM_CHAR && msg->wParam == '\r'));
      // Both styles are required; with one missing, Enter is left to the dialog.
      if (enter && (Style(hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(SelStart(*m)), end = static_cast<DWORD>(SelEnd(*m));
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = start;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = end;
      // The packed result has 16 bits for each position, so it is -1 once either exceeds 65535.
      // The optional output variables above still receive the full values.
      return (start > 0xFFFF || end > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
    }
    case EM_SETSEL: {
      auto start = static_cast<intptr_t>(wparam);
      auto end = static_cast<intptr_t>(lparam);
      size_t size = m->chars.size();
      if (start == -1) {
        m->anchor = m->caret;  // no selection, the caret stays
        return 0;
      }
      // Negative or too large positions become the end of the text, so a start of 0 with an end of
      // -1 selects everything. The end becomes the caret, even when it lies before the start.
      auto clamp = [size](intptr_t v) { return v < 0 || static_cast<size_t>(v) > size ? size : static_cast<size_t>(v); };
      m->anchor = clamp(start);
      m->caret = clamp(end);
      return 0;
    }
    case EM_REPLACESEL:
      // A null pointer counts as empty text and deletes the selection. ES_READONLY is not checked
      // here, as it restrains the keyboard and not the program.
      ReplaceSelection(hwnd, m, tkdlg::SplitCharacters(lparam ? reinterpret_cast<const char*>(lparam) : ""), true);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit, which depends on whether the edit is multi-line. Text
      // already longer is not cut.
      m->limit = wparam != 0 ? static_cast<size_t>(wparam) : (Multiline(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(m->limit);
    case EM_SETREADONLY: {
      LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
      style = wparam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
      SetWindowLongPtrA(hwnd, GWL_STYLE, style);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      // Masking follows this field, while the style bit is kept in step for whoever reads the
      // window style. Zero switches both off.
      m->password = static_cast<char>(wparam);
      LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
      style = wparam ? (style | ES_PASSWORD) : (style & ~static_cast<LONG_PTR>(ES_PASSWORD));
      SetWindowLongPtrA(hwnd, GWL_STYLE, style);
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(m->password);
    case EM_GETLINECOUNT: {
      if (!Multiline(hwnd)) return 1;
      // Counts breaks, not visible rows; empty text is one line.
      return 1 + std::count(m->chars.begin(), m->chars.end(), std::string("\n"));
    }
    case WM_SETFOCUS:
      tkdlg::NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      tkdlg::NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_TK_RENDERTEXT:
      if (lparam) Render(hwnd, m, reinterpret_cast<std::string*>(lparam));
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
WNDPROC EditWindowProc() { return EditProc; }
}  // namespace tkdlg
