/*
 * Collects three passwords in a modal dialog, checks them here, and has the out-of-process
 * database server make the change. The dialog procedure and the loop around it share one
 * PasswordDialogState: the procedure fills it and closes the dialog, and only then are the entries
 * judged. The server is contacted only after an entry has passed, through an open of the
 * remembered database made just for this change.
 */
#include "extension/dbclient/password_dialog.h"

#include <cstdio>
#include <string>

#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/db_proxies.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/resources/database_dialogs.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/local_server.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"

namespace {

// Exchanged with the three edits when the dialog opens and when Change is pressed.
struct PasswordDialogState {
  std::string old_password;
  std::string new_password;
  std::string confirmation;
  bool cancelled = false;
};

void ShowPasswordMessage(const std::string& text) {
  MessageBoxA(GetDesktopWindow(), text.c_str(), "Tavisko Error", MB_OK | MB_ICONEXCLAMATION);
}

INT_PTR PasswordDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<PasswordDialogState*>(lparam);
    // Only WM_INITDIALOG carries the state pointer, so the window keeps it for the WM_COMMAND
    // messages that follow. The state must outlive the dialog, which holds because the dialog is
    // modal.
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    state->cancelled = false;
    CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
    SetDlgItemTextA(dialog, kOldPasswordId, state->old_password.c_str());
    SetDlgItemTextA(dialog, kNewPasswordId, state->new_password.c_str());
    SetDlgItemTextA(dialog, kConfirmPasswordId, state->confirmation.c_str());
    return TRUE;  // the first edit takes the focus
  }
  if (message != WM_COMMAND) return FALSE;
  auto* state = reinterpret_cast<PasswordDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (LOWORD(wparam)) {
    case kChangeButtonId:
      state->old_password = DialogItemText(dialog, kOldPasswordId);
      state->new_password = DialogItemText(dialog, kNewPasswordId);
      state->confirmation = DialogItemText(dialog, kConfirmPasswordId);
      EndDialog(dialog, kChangeButtonId);
      return TRUE;
    case kChangeCancelId:
    case IDCANCEL:  // Escape and the close box
      state->cancelled = true;
      EndDialog(dialog, kChangeCancelId);
      return TRUE;
    default:
      return FALSE;
  }
}

// Shows the dialog with its edits empty; false when it was cancelled or could not open.
bool AskForPasswords(HINSTANCE module, PasswordDialogState* state) {
  *state = PasswordDialogState{};
  INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(kChangePasswordDialogId), GetActiveWindow(),
                                   PasswordDialogProc, reinterpret_cast<LPARAM>(state));
  // DialogBoxParamA returns -1 or 0 when no dialog could be shown, so the comparison covers that
  // as well as a cancel.
  return result == kChangeButtonId && !state->cancelled;
}

}  // namespace

bool ChangeDatabasePassword(HINSTANCE module) {
  DialogTemplate registered;
  if (!FindDialogTemplate(module, MAKEINTRESOURCEA(kChangePasswordDialogId), &registered)) {
    RegisterDatabaseDialogResources(module);
  }

  PasswordDialogState entered;
  std::string remembered;
  for (;;) {
    if (!AskForPasswords(module, &entered)) return false;
    // Read again each round, since another process may have changed or forgotten it while the
    // dialog was open. With nothing remembered it is empty, and only an empty old password
    // matches.
    remembered = ReadRememberedPassword();
    // The first failing check decides the message: "nope" with an empty new password reports only
    // the old one.
    if (entered.old_password != remembered) {
      ShowPasswordMessage("The old password entered is invalid.");
    } else if (entered.new_password.empty()) {
      ShowPasswordMessage("The new password entered is invalid.");
    } else if (entered.new_password != entered.confirmation) {
      ShowPasswordMessage("The new and confirm new passwords do not match-up.");
    } else {
      break;
    }
  }

  InstallLocalServerActivator();
  RegisterDatabaseProxies();
  ComPtr<IDBObjMgr> manager;
  if (FAILED(CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(),
                              manager.ReceiveVoid()))) {
    return false;
  }
  uint32_t error_info = 0, cookie = 0;
  ComPtr<IDBConnection> connection;
  const BStr old_key = BStr::FromUtf8(remembered);
  HRESULT hr = manager->ConnectToDatabase(BStr::FromUtf8(ReadRememberedPath()).Get(), old_key.Get(), &error_info,
                                          &cookie, connection.Receive());
  if (FAILED(hr) || !connection) return false;

  hr = connection->ChangePassword(old_key.Get(), BStr::FromUtf8(entered.new_password).Get());
  // The connection is released before its cookie is given back, on success and failure alike; hr
  // still holds the result of ChangePassword.
  connection.Reset();
  manager->FreeDatabase(cookie, FALSE);
  if (FAILED(hr)) {
    char text[128];
    // %X takes an unsigned value, while a failed HRESULT is negative: 0x8063000E prints as
    // 8063000E. The text needs at most 68 bytes with its terminator.
    std::snprintf(text, sizeof text, "The operation did not complete successfully. (Error code 0x%X)",
                  static_cast<unsigned>(hr));
    ShowPasswordMessage(text);
    return false;
  }
  return true;
}
