// DefDlgProcA: the window procedure of the dialog class.
#include <string>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/dialog_model.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/window.h"

namespace tkdlg {

namespace {
// The key the model is stored under; the three functions below must agree on it.
constexpr char kModel[] = "tk.dialog";
}

DialogModel* DialogModelOf(HWND hwnd) { return GetModel<DialogModel>(hwnd, kModel); }
DialogModel* CreateDialogModel(HWND hwnd) { return CreateModel<DialogModel>(hwnd, kModel); }
void DestroyDialogModel(HWND hwnd) { DestroyModel<DialogModel>(hwnd, kModel); }

void FocusDialogItem(HWND control) {
  if (control == nullptr) return;
  SetFocus(control);
  // Only controls that report DLGC_HASSETSEL get EM_SETSEL; 0 to -1 selects the whole text, so
  // typing replaces it.
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageA(control, EM_SETSEL, 0, -1);
  }
}

}  // namespace tkdlg

namespace {

using tkdlg::DialogModel;

// Messages whose DLGPROC return value is the result itself, not DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
  // For these the return value carries data, such as the brush of a WM_CTLCOLOR message or a
  // comparison result, so it cannot double as a plain "handled" flag.
  return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
         message == WM_CHARTOITEM || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// Looks at direct children only and asks each for its dialog code, so it finds the button that is
// the default now, whatever style it was created with.
HWND FindDefaultButton(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return child;
  }
  return nullptr;
}

// The low word is the id and the high word DC_HASDEFID, so a caller can tell a real id from none.
// An id set by DM_SETDEFID wins over a button's own default style.
LRESULT GetDefaultId(HWND dialog, DialogModel* model) {
  int id = model->default_id;
  if (id == 0) {
    HWND button = FindDefaultButton(dialog);
    if (button != nullptr) id = GetDlgCtrlID(button);
  }
  return id != 0 ? MAKELONG(static_cast<WORD>(id), DC_HASDEFID) : 0;
}

void SetDefaultId(HWND dialog, DialogModel* model, int id) {
  // The old default must be found before default_id changes. Until an id has been set, it is
  // whichever button currently reports itself as default.
  HWND old_button = model->default_id != 0 ? GetDlgItem(dialog, model->default_id) : FindDefaultButton(dialog);
  if (old_button != nullptr && (SendMessageA(old_button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
    SendMessageA(old_button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  model->default_id = id;
  HWND new_button = GetDlgItem(dialog, id);
  // Only a plain push button is restyled. The id is kept even if it names no control or one of
  // another kind, and Enter will still send it.
  if (new_button != nullptr && (SendMessageA(new_button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
    SendMessageA(new_button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

LRESULT DefaultDialogHandling(HWND dialog, DialogModel* model, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button also blocks the close box; with no Cancel button the command is
      // sent anyway. Nothing is destroyed here: ending the dialog is left to whoever handles
      // IDCANCEL.
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case DM_GETDEFID:
      return GetDefaultId(dialog, model);
    case DM_SETDEFID:
      SetDefaultId(dialog, model, static_cast<int>(wparam));
      return TRUE;
    case WM_SETFONT:
      model->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(model->font);
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // A focus outside the dialog is not remembered, so the last good item is kept.
        if (focus != nullptr && IsChild(dialog, focus)) model->saved_focus = focus;
      } else {
        // The saved item may have been destroyed or moved out of the dialog since, so it is
        // checked before use; otherwise the first tab stop is taken.
        HWND target = IsWindow(model->saved_focus) && IsChild(dialog, model->saved_focus)
                          ? model->saved_focus
                          : GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (target != nullptr) {
          SetFocus(target);
        } else {
          SetFocus(dialog);
        }
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lParam makes wParam the target window; otherwise wParam is a
      // direction, nonzero meaning the previous tab stop.
      HWND target = LOWORD(lparam) ? reinterpret_cast<HWND>(wparam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wparam != 0);
      tkdlg::FocusDialogItem(target);
      return 0;
    }
    case WM_TK_RENDERTEXT:
      // lParam is a std::string pointer owned by the sender; the line is appended to what it
      // already holds.
      if (lparam) *reinterpret_cast<std::string*>(lparam) += "Dialog " + tkdlg::Quoted(tkdlg::WindowText(dialog)) + "\n";
      return 0;
    default:
      return DefWindowProcA(dialog, message, wparam, lparam);
  }
}

}  // namespace

// The dialog's own procedure sees each message first, and the default handling runs only if it
// returns 0. The model is created at WM_NCCREATE; messages that find no model go straight to
// DefWindowProcA.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  DialogModel* model = tkdlg::DialogModelOf(dialog);
  if (message == WM_NCCREATE && model == nullptr) model = tkdlg::CreateDialogModel(dialog);
  if (model == nullptr) return DefWindowProcA(dialog, message, wparam, lparam);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
  if (proc != nullptr) {
    // Cleared before each call, so a procedure that returns TRUE without setting a result yields 0
    // and not one left from an earlier message.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(dialog, message, wparam, lparam);
    // WM_INITDIALOG returns here even for FALSE, because that answer is itself the result.
    if (handled != 0 || message == WM_INITDIALOG) {
      if (ReturnsDirectly(message)) return handled;
      // The procedure may have destroyed the dialog.
      if (!IsWindow(dialog)) return 0;
      return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    if (!IsWindow(dialog)) return 0;
    // Fetched again because the procedure can run any code, and the pointer taken before the call
    // may no longer be valid.
    model = tkdlg::DialogModelOf(dialog);
    if (model == nullptr) return DefWindowProcA(dialog, message, wparam, lparam);
  }
  // The model goes after the procedure has seen its last message, and no default handling may use
  // it past this point.
  if (message == WM_NCDESTROY) {
    tkdlg::DestroyDialogModel(dialog);
    return DefWindowProcA(dialog, message, wparam, lparam);
  }
  return DefaultDialogHandling(dialog, model, message, wparam, lparam);
}
