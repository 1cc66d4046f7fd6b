/*
 * Builds and runs a modal message box out of an ordinary dialog template. `Answers` turns the type
 * bits into an ordered list of buttons, and both `Layout` and `MessageBoxProc` call it, so the
 * default button's index refers to the same row that was laid out. The type travels as the
 * dialog's init parameter and is then kept in DWLP_USER, where the command handler reads it again.
 * The id passed to EndDialog becomes the return value of `MessageBoxA`.
 */
#include "platform/win/dialogs/message_box.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

namespace {

struct Answer {
  int id;
  const char* label;
};

// The order is both the left-to-right order on screen and the order that the MB_DEFBUTTON bits
// count in. The list has at least one entry for any type, which the index clamp in
// `MessageBoxProc` relies on.
std::vector<Answer> Answers(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
      return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// Null means no sign: `Layout` then adds no icon item and starts the text at the left margin.
const char* IconName(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return "error";
    case MB_ICONQUESTION:
      return "question";
    case MB_ICONWARNING:
      return "warning";
    case MB_ICONINFORMATION:
      return "information";
    default:
      return nullptr;
  }
}

// The window system's icon of the sign `IconName` names.
LPCSTR SystemIcon(UINT type) {
  // The default case stands for the information sign, since the caller asks only when the icon
  // Static exists, which needs a non-null `IconName`.
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return IDI_ERROR;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONWARNING:
      return IDI_WARNING;
    default:
      return IDI_INFORMATION;
  }
}

// The layout, in dialog units: the text's longest line sets the width, its line count
// the height; the buttons sit in one row below.
DialogTemplate Layout(const std::string& text, const std::string& caption, UINT type) {
  constexpr int kButtonWidth = 50, kButtonHeight = 14, kGap = 6, kMargin = 10, kIcon = 22;
  std::vector<Answer> answers = Answers(type);
  int lines = 1, longest = 0, current = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // UTF-8 continuation bytes (10xxxxxx) are not counted, so "é" with its two bytes counts as
      // one character.
      longest = std::max(longest, ++current);
    }
  }
  const char* icon = IconName(type);
  int text_x = kMargin + (icon ? kIcon + kGap : 0);
  // Four units per character, kept within 40 to 300: a longest line of 32 characters gives 128.
  int text_width = std::min(std::max(longest * 4, 40), 300);
  int text_height = std::max(lines * 8, icon ? 20 : 8);
  // The last button has no gap after it: three buttons take 3 * 56 - 6 = 162 units.
  int buttons_width = static_cast<int>(answers.size()) * (kButtonWidth + kGap) - kGap;
  int width = std::max(text_x + text_width + kMargin, buttons_width + 2 * kMargin);

  DialogTemplate dialog;
  dialog.title = caption;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE;
  dialog.cx = width;
  int button_y = kMargin + text_height + kMargin;
  dialog.cy = button_y + kButtonHeight + kMargin;
  if (icon) dialog.items.push_back(DialogItem::Picture(icon, kMessageBoxIconId, SS_ICON, kMargin, kMargin, kIcon, 20));
  dialog.items.push_back(
      DialogItem::LText(text, kMessageBoxTextId, text_x, kMargin, text_width, text_height));
  // Centres the row: in a box 176 units wide a single OK button starts at (176 - 50) / 2 = 63.
  int x = (width - buttons_width) / 2;
  for (const Answer& answer : answers) {
    dialog.items.push_back(DialogItem::PushButton(answer.label, answer.id, x, button_y, kButtonWidth, kButtonHeight));
    x += kButtonWidth + kGap;
  }
  return dialog;
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      UINT type = static_cast<UINT>(lparam);
      // WM_COMMAND does not carry the type, so it is stored here for that handler.
      SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(type));
      if (HWND sign = GetDlgItem(dialog, kMessageBoxIconId)) {
        SendMessageA(sign, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, SystemIcon(type))), 0);
      }
      std::vector<Answer> answers = Answers(type);
      // MB_DEFBUTTON3 is 0x200, which gives index 2. An index past the row falls back to the last
      // button, so MB_OK with MB_DEFBUTTON2 still picks OK.
      size_t index = std::min<size_t>((type & MB_DEFMASK) >> 8, answers.size() - 1);
      int default_id = answers[index].id;
      SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(default_id), 0);
      SetFocus(GetDlgItem(dialog, default_id));
      if (type & MB_SETFOREGROUND) SetForegroundWindow(dialog);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      UINT type = static_cast<UINT>(GetWindowLongPtrA(dialog, DWLP_USER));
      if (id == IDCANCEL && GetDlgItem(dialog, IDCANCEL) == nullptr) {
        // Escape or the close box without a Cancel button.
        if ((type & MB_TYPEMASK) == MB_OK) EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Only an id that belongs to a child can end the box, and the text and icon Statics are
      // ruled out because their ids are not answers.
      if (id != kMessageBoxTextId && id != kMessageBoxIconId && GetDlgItem(dialog, id) != nullptr) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (owner != nullptr && owner != GetDesktopWindow() && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  DialogTemplate dialog = Layout(text != nullptr ? text : "", caption != nullptr ? caption : "Error", type);
  INT_PTR result = DialogBoxIndirectParamA(nullptr, &dialog, owner, MessageBoxProc, static_cast<LPARAM>(type));
  // A negative dialog result means that the box could not be run; callers see that as 0, which is
  // no button's id.
  return result < 0 ? 0 : static_cast<int>(result);
}
