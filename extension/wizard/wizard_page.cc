/*
 * Runs a page as a modal dialog and routes its messages to the page object. Show passes the object
 * as the dialog's start parameter; Proc stores it with the window on WM_INITDIALOG and fetches it
 * again for each command. The buttons set a flag or ask the page's hooks before ending the dialog,
 * and Show turns the result code and the flags into a PageEnd.
 */
#include "extension/wizard/wizard_page.h"

#include "extension/resources/wizard_pages.h"
#include "platform/base/text.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/window.h"

PageEnd WizardPage::Show(HINSTANCE module) {
  EnsureWizardPages(module);
  INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(template_id_), GetActiveWindow(), Proc,
                                   reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
  if (result == IDOK && !cancelled_) return PageEnd::kNext;
  if (result == kWizardBackId && back_) return PageEnd::kBack;
  // Also reached when the dialog could not be created: the result is then neither button's id, and
  // the flag is set here because no Cancel handler ran.
  cancelled_ = true;
  return PageEnd::kCancel;
}

INT_PTR WizardPage::Proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<WizardPage*>(lparam);
    SetWindowLongPtrA(page, DWLP_USER, lparam);
    self->window_ = page;
    self->cancelled_ = false;
    self->back_ = false;
    return self->OnOpen(page) ? TRUE : FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* self = reinterpret_cast<WizardPage*>(GetWindowLongPtrA(page, DWLP_USER));
  // A control can send a command before WM_INITDIALOG has stored the pointer.
  if (self == nullptr) return FALSE;
  const int id = LOWORD(wparam);
  switch (id) {
    case IDOK:
      if (self->OnNext(page)) EndDialog(page, IDOK);
      return TRUE;
    case IDCANCEL:
      // Escape and the close box do nothing where Cancel is disabled.
      if (!IsWindowEnabled(GetDlgItem(page, IDCANCEL))) return TRUE;
      self->cancelled_ = true;
      EndDialog(page, IDCANCEL);
      return TRUE;
    case kWizardBackId:
      // Runs while the controls still exist, so a page can save what was typed.
      self->OnBack(page);
      self->back_ = true;
      EndDialog(page, kWizardBackId);
      return TRUE;
    default:
      return self->OnCommand(page, id, HIWORD(wparam)) ? TRUE : FALSE;
  }
}

std::string PageFieldText(HWND page, int id, size_t max_chars) {
  return std::string(Utf8Prefix(DialogItemText(page, id), max_chars));
}

void RefuseEntry(HWND page, const char* text) { MessageBoxA(page, text, "Invalid Input", MB_OK | MB_ICONERROR); }

void EnsureWizardPages(HINSTANCE module) {
  DialogTemplate registered;
  // One template stands for the whole set: if it is found, the pages were registered earlier and
  // are not registered again.
  if (!FindDialogTemplate(module, MAKEINTRESOURCEA(kOpenDatabasePageId), &registered)) {
    RegisterWizardPageResources(module);
  }
}
