#include "extension/wizard/create_new_database.h"


#include "dbserver/server/db_interfaces.h"
#include "extension/dbclient/database_path.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/server_activation.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/wizard/create_wizard.h"
#include "extension/wizard/database_backup.h"
#include "extension/wizard/starter_data.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/com/bstr.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/shell/shell_folders.h"
#include "platform/win/window.h"

namespace {

// Low 16 bits of the server's status codes that are told apart here.
constexpr uint32_t kAlreadyOpen = 4;
constexpr uint32_t kFileNotWritten = 0x0E;

void ShowMessage(const std::string& text, const char* caption, UINT icon) {
  MessageBoxA(GetDesktopWindow(), text.c_str(), caption, MB_OK | icon);
}

void ShowError(const std::string& text) { ShowMessage(text, "Tavisko Error", MB_ICONERROR); }

// The desktop's "Tavisko" folder, made when missing (the desktop too, as a desktop
// session would make it); empty when there is no desktop folder to be had.
std::string DefaultDirectory() {
  char desktop[MAX_PATH] = "";
  if (!SHGetSpecialFolderPathA(GetDesktopWindow(), desktop, CSIDL_DESKTOPDIRECTORY, TRUE) || desktop[0] == '\0') {
    return "";
  }
  std::string directory = JoinPath(desktop, "Tavisko");
  CreateFolder(directory);  // one that exists already is fine
  return directory;
}

struct NewDatabase {
  HRESULT status = E_FAIL;
  uint32_t cookie = 0;
  ComPtr<IDBConnection> connection;
  bool told = false;  // the user has been told why it failed
};

NewDatabase Create(IDBObjMgr* manager, const std::string& path, const std::string& password) {
  NewDatabase made;
  uint32_t error_info = 0;  // not looked at
  made.status = manager->CreateDatabase(BStr::FromUtf8(path).Get(), BStr::FromUtf8(password).Get(), &error_info,
                                        &made.cookie, made.connection.Receive());
  return made;
}

// Creates the database at `path`; when the user agreed to replace a file there, that
// file goes into "Backups" first. The server refuses a file it has open before anything
// is moved.
NewDatabase CreateReplacing(IDBObjMgr* manager, const std::string& path, const std::string& password,
                            bool replace_existing) {
  NewDatabase made = Create(manager, path, password);
  // A failed call brings no error information back from the server: the file is looked
  // at here.
  const bool file_there =
      FAILED(made.status) && HRESULT_CODE(made.status) == kFileNotWritten && CanReadFile(path);
  if (!replace_existing || !file_there) return made;
  std::string moved_to;
  const DWORD moved = MoveToBackups(path, ClockNow(), &moved_to);
  if (moved != ERROR_SUCCESS) {
    ShowMessage("Could not move the database '" + path + "' into its Backups folder (" + Win32ErrorText(moved) +
                    "). Nothing was changed.",
                "Filesystem Error", MB_ICONERROR);
    made.status = HRESULT_FROM_WIN32(moved);
    made.told = true;
    return made;
  }
  ShowMessage("The database that was at '" + path + "' has been kept as '" + moved_to + "'.",
              "Database Exists", MB_ICONINFORMATION);
  return Create(manager, path, password);
}

}  // namespace

bool CreateNewDatabase(LoginState& state, HINSTANCE module, std::string& file_name, std::string& directory) {
  {
    RegistryKey key;
    if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, /*create=*/true)) {
      ShowError("Error accessing the Windows Registry. Please contact support.");
      return false;
    }
  }
  std::string chosen_directory = directory.empty() ? DefaultDirectory() : directory;
  if (chosen_directory.empty()) return false;
  std::string chosen_name = file_name.empty() ? "MyTKDB.xml" : file_name;

  std::string owner, password;
  WizardData data;
  if (!RunCreateWizard(module, chosen_directory, chosen_name, owner, password, data)) return false;

  ComPtr<IDBObjMgr> manager = ActivateObjectManager();
  if (!manager) return false;

  const std::string path = JoinDatabasePath(chosen_directory, chosen_name);
  NewDatabase made = CreateReplacing(manager.Get(), path, password, data.replace_existing);
  if (made.told) return false;
  if (FAILED(made.status) && HRESULT_CODE(made.status) == kAlreadyOpen) {
    ShowError("The database '" + path +
              "' is open in another window or program and cannot be replaced. Close it there, or choose another "
              "location.");
    return false;
  }
  if (FAILED(made.status) || !made.connection) {
    ShowError(WithStatus("An error has occured while creating the database. Error code 0x%X. Please contact support.",
                         FAILED(made.status) ? made.status : E_FAIL));
    return false;
  }

  IDBConnection* db = made.connection.Get();
  db->SetOwner(BStr::FromUtf8(owner).Get());
  const BStr master = BStr::FromUtf8(password);
  // A starter item that cannot be written is passed over; the database is still made.
  for (const auto& [key, value] : StarterData(data)) {
    db->CreateKey(master.Get(), BStr::FromUtf8(key).Get(), BStr::FromUtf8(value).Get());
  }
  db->Commit();
  made.connection.Reset();
  manager->FreeDatabase(made.cookie, TRUE);
  manager.Reset();

  SaveRememberedLogin(path, password);
  state.SetLoggedIn(true);
  state.Broadcast();
  file_name = chosen_name;
  directory = chosen_directory;
  return true;
}
