/*
 * Makes the per-user run folder, checks it and builds the paths of a server's files inside it.
 * ServerFilePath validates the name, then goes through OpenRunFolder, so the check is repeated for
 * each path handed out. No state is kept between calls, and the output strings are written only on
 * success.
 */
#include "platform/rpc/run_folder.h"

#include <unistd.h>

#include <cerrno>

#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/base/trace.h"
#include "platform/base/user_state.h"

bool IsPrivateFolder(const struct stat& st, uid_t uid) {
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

HRESULT OpenRunFolder(std::string* folder) {
  std::string path = UserStateFolder(UserState::kRun);
  DWORD error = CreatePrivateFolders(path);
  struct stat st;
  // lstat reports a link as a link, so one placed here fails the directory test below instead of
  // being followed. `st` is filled only when this succeeds, hence the error return before it is
  // read.
  if (error == ERROR_SUCCESS && ::lstat(path.c_str(), &st) != 0) error = Win32ErrorFromErrno(errno);
  if (error != ERROR_SUCCESS) {
    Trace("rpc: run folder %s cannot be made or used: %s", path.c_str(), Win32ErrorText(error).c_str());
    return HRESULT_FROM_WIN32(error);
  }
  // A link to a private folder, or a folder of this user that others may read, is
  // accepted as a folder but not as the run folder.
  if (!IsPrivateFolder(st, ::getuid())) {
    Trace("rpc: run folder %s is not a private folder of this user; refused", path.c_str());
    return E_ACCESSDENIED;
  }
  *folder = std::move(path);
  return S_OK;
}

bool IsValidServerName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

HRESULT ServerFilePath(std::string_view name, ServerFile file, std::string* path) {
  // Checked first, so a bad name creates no folder.
  if (!IsValidServerName(name)) return E_INVALIDARG;
  std::string folder;
  HRESULT hr = OpenRunFolder(&folder);
  if (FAILED(hr)) return hr;
  const char* suffix = file == ServerFile::kSocket       ? ".sock"
                       : file == ServerFile::kStartLock  ? ".lock"
                       : file == ServerFile::kListenLock ? ".listen"
                                                         : ".log";
  *path = JoinPath(folder, std::string(name) + suffix);
  return S_OK;
}
