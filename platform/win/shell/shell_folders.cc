/*
 * Finds the desktop folder's path, makes the folder if asked, and copies the path out once the
 * folder exists.
 */
#include "platform/win/shell/shell_folders.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/file.h"
#include "platform/base/user_state.h"

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create) {
  if (path == nullptr) return FALSE;
  // Done before the checks that follow, so that each later failure leaves the empty string.
  path[0] = '\0';
  if (csidl != CSIDL_DESKTOP && csidl != CSIDL_DESKTOPDIRECTORY) return FALSE;
  std::string folder = UserStateFolder(UserState::kDesktop);
  // The ending null needs room too, so the longest path has MAX_PATH - 1 bytes. Checking this
  // before creating anything means that a path too long to return leaves no folder behind.
  if (folder.size() >= MAX_PATH) return FALSE;
  std::error_code error;
  // The desktop is an ordinary user folder, made as a desktop session makes it.
  if (!std::filesystem::is_directory(folder, error) && !(create && CreateUserFolders(folder) == ERROR_SUCCESS)) {
    return FALSE;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}
