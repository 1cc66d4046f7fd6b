/*
 * Splits the entered path, makes its folder, then asks before an existing file may be replaced; a
 * refusal at one step keeps the later ones from running.
 */
#include "extension/wizard/location_check.h"

#include "extension/dbclient/database_path.h"
#include "extension/wizard/wizard_page.h"
#include "platform/base/file.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"

bool CheckLocation(HWND page, const std::string& path, bool* replace_existing) {
  *replace_existing = false;
  const DatabaseLocation location = SplitDatabasePath(path);
  if (location.file_name.empty() || location.directory.empty()) {
    RefuseEntry(page, "The location field is empty, please enter or browse for a database location.");
    return false;
  }
  // A folder that is there already comes back as ERROR_ALREADY_EXISTS, which is as good as having
  // made it.
  const DWORD made = CreateFolder(location.directory);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
    RefuseEntry(page, "The database directory is invalid, please browse to a valid directory.");
    return false;
  }
  const std::string full = JoinDatabasePath(location.directory, location.file_name);
  if (!CanReadFile(full)) return true;
  const std::string question = "The database '" + full + "' already exists, overwrite?";
  if (MessageBoxA(page, question.c_str(), "Database Exists", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  *replace_existing = true;
  return true;
}
