/*
 * Runs the item dialog over an ItemDialog that holds its state. Show passes the object's address
 * to Proc, which keeps it with the window for later commands; the fields are filled from the
 * object, and only Accept copies them back.
 */
#include "extension/sidepanel/item_dialog.h"

#include <utility>

#include "extension/resources/side_panel_dialogs.h"
#include "extension/sidepanel/dialog_fields.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/window.h"

ItemDialog::ItemDialog(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)), name_editable_(false) {}

bool ItemDialog::Show(HINSTANCE module, HWND owner) {
  EnsureSidePanelDialogs(module);
  // The object can be shown again, so an earlier cancel must not linger.
  cancelled_ = false;
  INT_PTR result =
      DialogBoxParamA(module, MAKEINTRESOURCEA(kItemDialogId), owner, Proc, reinterpret_cast<LPARAM>(this));
  // A dialog that could not be created gives 0 or -1, which is not IDOK either.
  return result == IDOK && !cancelled_;
}

bool ItemDialog::Accept(HWND dialog) {
  std::string name = DialogItemText(dialog, kItemNameId);
  std::string value = DialogItemText(dialog, kItemValueId);
  if (name.empty()) {
    ShowEntryRefused(dialog, "Your key name is empty.");
    return false;
  }
  if (value.empty()) {
    ShowEntryRefused(dialog, "Your key value is empty.");
    return false;
  }
  // Assigned only after both checks, so a refused entry changes neither member.
  name_ = std::move(name);
  value_ = std::move(value);
  return true;
}

INT_PTR ItemDialog::Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<ItemDialog*>(lparam);
    // Comes before the fields are filled: setting an edit's text sends WM_COMMAND notifications to
    // this procedure, which reads the pointer back.
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
    HWND name = GetDlgItem(dialog, kItemNameId);
    SetWindowTextA(name, self->name_.c_str());
    SetDlgItemTextA(dialog, kItemValueId, self->value_.c_str());
    if (!self->name_editable_) SendMessageA(name, EM_SETREADONLY, TRUE, 0);
    SetFocus(name);
    return FALSE;  // the focus is set
  }
  if (message != WM_COMMAND) return FALSE;
  auto* self = reinterpret_cast<ItemDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return AnswerOkOrCancel(dialog, wparam, &self->cancelled_, [&] { return self->Accept(dialog); });
}
