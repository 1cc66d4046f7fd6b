/*
 * Runs the shell's folder dialog with the caller's string as both starting point and result. The
 * callback reads the string through lParam when the dialog opens; it is written only after a
 * usable path has come back, so each failing exit leaves it untouched.
 */
#include "extension/pagetools/choose_folder.h"

#include <cstring>

#include "platform/win/dialogs/folder_chooser.h"
#include "platform/win/window.h"

namespace {

int CALLBACK ChooserEvents(HWND chooser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    // The chooser is handed at most a path's worth of the starting folder.
    char start[MAX_PATH] = {};
    // strncpy adds no terminator when it cuts a long path; the zeroed last byte supplies it.
    std::strncpy(start, reinterpret_cast<const std::string*>(data)->c_str(), MAX_PATH - 1);
    SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start));
  } else if (message == BFFM_VALIDATEFAILEDA) {
    return 1;  // not an existing folder: the user chooses again
  }
  return 0;
}

}  // namespace

bool ChooseFolder(HWND owner, std::string& folder, const std::string& title) {
  char name[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner != nullptr ? owner : GetActiveWindow();
  info.pszDisplayName = name;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_VALIDATE;
  info.lpfn = ChooserEvents;
  info.lParam = reinterpret_cast<LPARAM>(&folder);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (chosen == nullptr) return false;
  char path[MAX_PATH] = {};
  const bool has_path = SHGetPathFromIDListA(chosen, path) != FALSE;
  // The caller owns the returned item list, so it is freed before either exit below.
  CoTaskMemFree(chosen);
  if (!has_path || path[0] == '\0') return false;
  folder = path;
  return true;
}
