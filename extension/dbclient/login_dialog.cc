#include "extension/dbclient/login_dialog.h"

#include <atomic>
#include <optional>
#include <string>

#include "dbserver/server/db_interfaces.h"
#include "extension/dbclient/database_path.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/server_activation.h"
#include "extension/resources/database_dialogs.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"

namespace {

constexpr size_t kMaxFieldChars = 4096;
// Dialog attempts after the first one, and after a silent attempt.
constexpr int kMaxRetries = 3;
// Low 16 bits of the server's status codes that let the user try again.
constexpr uint32_t kWrongPassword = 6;
constexpr uint32_t kUnusablePath = 7;
constexpr uint32_t kNotADatabase = 8;

constexpr char kInvalidPathMessage[] = "The database filename or path do not appear to be valid.";

struct LoginEntry {
  std::string path;
  std::string password;
};

std::atomic<DatabaseWizardPage> wizard_page{nullptr};

// What the dialog opens with and what it hands back, and what its wizard button needs.
struct LoginDialogState {
  std::string path;
  std::string password;
  bool cancelled = false;
  LoginState* login = nullptr;
  HINSTANCE module = nullptr;
};

// "Database Wizard": the page starts from the dialog's stored path, not from what was
// typed into the field meanwhile, and its answer becomes the stored path.
void RunWizardPage(HWND dialog, LoginDialogState& state) {
  DatabaseWizardPage page = wizard_page.load();
  if (page == nullptr) return;
  DatabaseLocation location = SplitDatabasePath(state.path);
  page(*state.login, state.module, location.file_name, location.directory);
  state.path = JoinDatabasePath(location.directory, location.file_name);
  SetDlgItemTextA(dialog, kLoginPathId, state.path.c_str());
}

void ShowLoginMessage(const std::string& text, UINT icon) {
  MessageBoxA(GetDesktopWindow(), text.c_str(), "Tavisko Error", MB_OK | icon);
}

// An item's text, cut to `max_chars` characters.
std::string ItemText(HWND dialog, int id, size_t max_chars) {
  return std::string(Utf8Prefix(DialogItemText(dialog, id), max_chars));
}

INT_PTR LoginDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<LoginDialogState*>(lparam);
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    state->cancelled = false;
    CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
    SetDlgItemTextA(dialog, kLoginPathId, state->path.c_str());
    SetFocus(GetDlgItem(dialog, kLoginPasswordId));
    return FALSE;  // the focus is set
  }
  if (message != WM_COMMAND) return FALSE;
  auto* state = reinterpret_cast<LoginDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (LOWORD(wparam)) {
    case IDOK:
      state->path = ItemText(dialog, kLoginPathId, kMaxFieldChars);
      state->password = ItemText(dialog, kLoginPasswordId, kMaxFieldChars);
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      state->cancelled = true;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case kLoginWizardId:
      RunWizardPage(dialog, *state);
      return TRUE;
    default:
      return FALSE;
  }
}

// Shows the login dialog with `path`; nothing when it was cancelled or could not open.
std::optional<LoginEntry> AskForLogin(LoginState& login, HINSTANCE module, const std::string& path) {
  LoginDialogState state;
  state.path = path;
  state.login = &login;
  state.module = module;
  INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(kLoginDialogId), GetActiveWindow(), LoginDialogProc,
                                   reinterpret_cast<LPARAM>(&state));
  if (result != IDOK || state.cancelled) return std::nullopt;
  return LoginEntry{state.path, state.password};
}

bool IsComplete(const std::string& path, const std::string& password) {
  DatabaseLocation location = SplitDatabasePath(path);
  return !location.file_name.empty() && !location.directory.empty() && !password.empty();
}

void EnsureDialogResources(HINSTANCE module) {
  DialogTemplate registered;
  if (!FindDialogTemplate(module, MAKEINTRESOURCEA(kLoginDialogId), &registered)) {
    RegisterDatabaseDialogResources(module);
  }
}

}  // namespace

void SetDatabaseWizardPage(DatabaseWizardPage page) { wizard_page.store(page); }

bool LoginToDatabase(LoginState& state, HINSTANCE module) {
  EnsureDialogResources(module);
  ComPtr<IDBObjMgr> manager = ActivateObjectManager();
  if (!manager) return false;

  int retries = 0;
  for (;;) {
    LoginEntry entry{ReadRememberedPath(), ReadRememberedPassword()};
    if (retries > 0 || !IsComplete(entry.path, entry.password)) {
      std::optional<LoginEntry> typed = AskForLogin(state, module, entry.path);
      if (!typed) return false;
      // Remembered whatever the server says; a registry failure is shown there and
      // the attempt goes on with what was typed.
      SaveRememberedLogin(typed->path, typed->password);
      entry = *typed;
      if (!IsComplete(entry.path, entry.password)) {
        ShowLoginMessage(kInvalidPathMessage, MB_ICONEXCLAMATION);
        if (retries >= kMaxRetries) return false;
        continue;  // not counted
      }
    }

    uint32_t error_info = 0, cookie = 0;
    ComPtr<IDBConnection> connection;
    HRESULT hr = manager->ConnectToDatabase(BStr::FromUtf8(entry.path).Get(),
                                            BStr::FromUtf8(entry.password).Get(), &error_info, &cookie,
                                            connection.Receive());
    if (SUCCEEDED(hr) && connection) {
      connection->Test();
      state.SetLoggedIn(true);
      state.Broadcast();
      // The observers hold their own opens by now.
      connection.Reset();
      manager->FreeDatabase(cookie, FALSE);
      return true;
    }

    switch (FAILED(hr) ? HRESULT_CODE(hr) : 0) {
      case kWrongPassword:
        ShowLoginMessage("The password entered is invalid.", MB_ICONEXCLAMATION);
        ForgetRememberedPassword();
        break;
      case kUnusablePath:
        ShowLoginMessage(kInvalidPathMessage, MB_ICONEXCLAMATION);
        break;
      case kNotADatabase:
        ShowLoginMessage("The file does not appear to be a valid Tavisko database.", MB_ICONERROR);
        break;
      default:
        ShowLoginMessage(WithStatus("An error has occured while logging in. Error code 0x%X.", hr), MB_ICONERROR);
        manager->FreeDatabase(cookie, FALSE);
        return false;
    }
    if (retries >= kMaxRetries) return false;
    ++retries;
  }
}
