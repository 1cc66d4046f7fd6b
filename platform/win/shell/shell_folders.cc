#include "platform/win/shell/shell_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/user_state.h"

namespace {

// Makes `folder` and its missing parents with mode 0755 (less the umask): the desktop
// is an ordinary user folder, made as a desktop session makes it.
bool MakeUserFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !MakeUserFolder(parent)) return false;
  return ::mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && std::filesystem::is_directory(folder, error));
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create) {
  if (path == nullptr) return FALSE;
  path[0] = '\0';
  if (csidl != CSIDL_DESKTOP && csidl != CSIDL_DESKTOPDIRECTORY) return FALSE;
  std::string folder = UserStateFolder(UserState::kDesktop);
  if (folder.size() >= MAX_PATH) return FALSE;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error) && !(create && MakeUserFolder(folder))) return FALSE;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}
