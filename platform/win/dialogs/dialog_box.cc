// Creating dialogs from templates, running them modally and ending them.
#include <algorithm>

#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/dialog_model.h"
#include "platform/win/window.h"

namespace {

using tkdlg::DialogModel;

// Multiplies before dividing, so that a fraction is lost only once: with 6 x 13 base units, 10
// units become 60 / 4 = 15 pixels across and 130 / 8 = 16 down.
int ToPixelsX(const DialogModel& m, int units) { return units * m.base_x / 4; }
int ToPixelsY(const DialogModel& m, int units) { return units * m.base_y / 8; }

// Base units of a font size in points: 6 x 13 pixels for 8 points, in proportion
// otherwise, so that layouts never depend on installed fonts.
void SetBaseUnits(DialogModel* m, int points) {
  if (points <= 0) points = 8;
  // Adding 4 before dividing by 8 rounds to the nearest pixel: 10 points give 64 / 8 = 8 and 134 /
  // 8 = 16.
  m->base_x = std::max(1, (points * 6 + 4) / 8);
  m->base_y = std::max(1, (points * 13 + 4) / 8);
}

// Finds the window that can own a dialog. A control inside a window is replaced by its root; null,
// the desktop or a destroyed window gives null, which means no owner.
HWND TopLevelOf(HWND window) {
  if (window == nullptr || window == GetDesktopWindow() || !IsWindow(window)) return nullptr;
  HWND root = GetAncestor(window, GA_ROOT);
  return root != nullptr ? root : window;
}

// Builds the dialog and its items hidden and runs WM_INITDIALOG before returning, so callers
// decide when to show it. They must check `ended`, since the procedure may already have called
// EndDialog.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc,
                        LPARAM init_param, bool modal) {
  RegisterDialogClasses();
  bool child = (dialog.style & WS_CHILD) != 0;
  HWND owner = child ? parent : TopLevelOf(parent);
  if (child && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A temporary model, because the pixel size is needed before the window and its own model exist.
  DialogModel units;
  SetBaseUnits(&units, dialog.font_size);
  int x = ToPixelsX(units, dialog.x), y = ToPixelsY(units, dialog.y);
  if (!child && owner != nullptr && !(dialog.style & DS_ABSALIGN)) {
    // A top-level dialog is placed relative to its owner.
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    x += origin.x;
    y += origin.y;
  }
  HWND hwnd = CreateWindowExA(dialog.ex_style, WC_DIALOG, dialog.title.c_str(), dialog.style & ~WS_VISIBLE, x, y,
                              ToPixelsX(units, dialog.cx), ToPixelsY(units, dialog.cy), owner, nullptr, instance,
                              nullptr);
  if (hwnd == nullptr) return nullptr;
  DialogModel* model = tkdlg::DialogModelOf(hwnd);
  model->modal = modal;
  model->base_x = units.base_x;
  model->base_y = units.base_y;
  // Set once the window exists, so the DLGPROC does not see the messages of the dialog's own
  // creation.
  SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

  for (const DialogItem& item : dialog.items) {
    HWND control = CreateWindowExA(item.ex_style, item.class_name.c_str(), item.text.c_str(),
                                   item.style | WS_CHILD | WS_VISIBLE, ToPixelsX(*model, item.x),
                                   ToPixelsY(*model, item.y), ToPixelsX(*model, item.cx),
                                   ToPixelsY(*model, item.cy), hwnd,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
    if (control == nullptr && !(dialog.style & DS_NOFAILCREATE)) {
      // The error is saved first because DestroyWindow may overwrite it. With DS_NOFAILCREATE a
      // failed item is skipped and the dialog goes on without it.
      DWORD error = GetLastError();
      DestroyWindow(hwnd);
      SetLastError(error);
      return nullptr;
    }
    if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(model->font), FALSE);
  }
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(model->font), FALSE);
  if (dialog.style & DS_CENTER) CenterWindow(hwnd, owner);

  // WM_INITDIALOG comes after all items are created and have their font, so that the procedure can
  // look them up and fill them.
  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  LRESULT focus_default = SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init_param);
  // The procedure may have destroyed the dialog, or just the item due to get the focus, so both
  // handles are tested again.
  if (!IsWindow(hwnd)) return nullptr;
  if (focus_default != 0 && first != nullptr && IsWindow(first)) tkdlg::FocusDialogItem(first);
  return hwnd;
}

INT_PTR RunModal(HWND hwnd, HWND owner) {
  // The owner is disabled before the dialog shows, so that whoever answers the
  // announcement finds it so, and enabled again before the dialog goes.
  bool disabled_owner = owner != nullptr && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);
  DialogModel* model = tkdlg::DialogModelOf(hwnd);
  // A dialog ended during WM_INITDIALOG is neither shown nor announced, and the loop's condition
  // below already holds.
  if (!model->ended) {
    HWND focus = GetFocus();
    ShowWindow(hwnd, SW_SHOW);
    // Showing activates the dialog; the item that WM_INITDIALOG focused keeps the focus.
    if (focus != nullptr && IsChild(hwnd, focus) && GetFocus() != focus) SetFocus(focus);
    AnnounceModal(hwnd);
  }
  // The condition looks the model up each time, because a handler may destroy the window and the
  // model with it. The second callback gives IsDialogMessageA the first look at each message.
  RunModalLoop(
      hwnd, owner,
      [hwnd] {
        DialogModel* m = tkdlg::DialogModelOf(hwnd);
        return m == nullptr || m->ended;
      },
      [hwnd](MSG& msg) { return IsDialogMessageA(hwnd, &msg) != FALSE; });
  // Enabled before DestroyWindow, since a disabled owner could not take the activation back and
  // another window might get it.
  if (disabled_owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  model = tkdlg::DialogModelOf(hwnd);
  INT_PTR result = -1;  // destroyed without EndDialog
  if (model != nullptr) {
    // Reaching 0 means the loop stopped although the dialog still exists and was never ended.
    result = model->ended ? model->result : 0;
    DestroyWindow(hwnd);
  }
  // The owner may have gone during the loop, and it is activated only if it belongs to this
  // thread.
  if (disabled_owner && IsWindow(owner) && GetWindowThreadProcessId(owner, nullptr) == GetCurrentThreadId()) {
    SetActiveWindow(owner);
  }
  return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM init_param) {
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Works on a copy so the caller's template stays unchanged. Without WS_CHILD the dialog becomes
  // a top-level window whose owner RunModal can disable.
  DialogTemplate popup = *dialog;
  popup.style &= ~WS_CHILD;
  HWND hwnd = CreateFromTemplate(instance, popup, owner, proc, init_param, true);
  if (hwnd == nullptr) return -1;
  return RunModal(hwnd, TopLevelOf(owner));
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init_param) {
  DialogTemplate dialog;
  if (!FindDialogTemplate(instance, name, &dialog)) return -1;
  return DialogBoxIndirectParamA(instance, &dialog, owner, proc, init_param);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC proc,
                                LPARAM init_param) {
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND hwnd = CreateFromTemplate(instance, *dialog, parent, proc, init_param, false);
  // The template's WS_VISIBLE, held back during creation, takes effect here, unless WM_INITDIALOG
  // has already ended the dialog.
  if (hwnd != nullptr && (dialog->style & WS_VISIBLE) && !tkdlg::DialogModelOf(hwnd)->ended) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init_param) {
  DialogTemplate dialog;
  if (!FindDialogTemplate(instance, name, &dialog)) return nullptr;
  return CreateDialogIndirectParamA(instance, &dialog, parent, proc, init_param);
}

// Only records the result and never destroys the window, so the calling procedure can finish.
// RunModal destroys a modal dialog after its loop; a modeless one is just hidden and remains for
// its creator to destroy. A later call replaces the result as long as the model exists.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogModel* model = IsWindow(dialog) ? tkdlg::DialogModelOf(dialog) : nullptr;
  if (model == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  model->ended = true;
  model->result = result;
  if (model->modal) {
    PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the modal loop to look at the flag
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

BOOL IsDialogEnded(HWND dialog) {
  DialogModel* model = IsWindow(dialog) ? tkdlg::DialogModelOf(dialog) : nullptr;
  return model != nullptr && model->ended;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  DialogModel* model = IsWindow(dialog) ? tkdlg::DialogModelOf(dialog) : nullptr;
  if (model == nullptr || rect == nullptr) {
    SetLastError(model == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Converts each edge by itself and in place: with 6 x 13 base units, left 4, top 8, right 8,
  // bottom 16 become 6, 13, 12, 26.
  rect->left = ToPixelsX(*model, rect->left);
  rect->right = ToPixelsX(*model, rect->right);
  rect->top = ToPixelsY(*model, rect->top);
  rect->bottom = ToPixelsY(*model, rect->bottom);
  return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(6, 13); }

BOOL CenterWindow(HWND window, HWND center_on) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool child = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0;
  if (center_on == nullptr || !IsWindow(center_on)) {
    // A missing or dead target falls back to the parent or owner, and then to the desktop if there
    // is none.
    center_on = child ? GetParent(window) : GetWindow(window, GW_OWNER);
  }
  RECT area{}, rect{};
  GetWindowRect(window, &rect);
  if (center_on == nullptr || !IsWindow(center_on)) center_on = GetDesktopWindow();
  GetWindowRect(center_on, &area);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Half of the spare space goes on each side: a 200-pixel window over an area from 100 to 500
  // starts at 100 + 200 / 2 = 200.
  POINT at{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
  if (!child) {
    // Keep a top-level window on the screen.
    RECT screen{};
    GetWindowRect(GetDesktopWindow(), &screen);
    // The outer max wins, so a window larger than the screen keeps its left and top edges visible
    // and overflows to the right and bottom.
    at.x = std::max(screen.left, std::min(at.x, screen.right - width));
    at.y = std::max(screen.top, std::min(at.y, screen.bottom - height));
  } else {
    // SetWindowPos takes a child's position in its parent's client coordinates, while the centring
    // was done in screen coordinates.
    ScreenToClient(GetParent(window), &at);
  }
  return SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
