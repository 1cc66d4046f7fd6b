#include "platform/rpc/run_folder.h"

#include <unistd.h>

#include <cerrno>

#include "platform/base/path.h"
#include "platform/base/trace.h"
#include "platform/base/user_state.h"

namespace {

HRESULT ErrnoResult() { return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno)); }

// Creates `folder` and its missing parents with mode 0700; what exists is left as it is
// (the caller checks the last level).
HRESULT CreateMissingFolders(const std::string& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) == 0) return S_OK;
  std::string parent = SplitPath(folder).dir;
  while (parent.size() > 1 && parent.back() == kPathSeparator) parent.pop_back();
  if (!parent.empty() && parent != folder) {
    HRESULT hr = CreateMissingFolders(parent);
    if (FAILED(hr)) return hr;
  }
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // The umask may have taken bits away; put back exactly 0700.
    return ::chmod(folder.c_str(), 0700) == 0 ? S_OK : ErrnoResult();
  }
  return errno == EEXIST ? S_OK : ErrnoResult();
}

}  // namespace

bool IsPrivateFolder(const struct stat& st, uid_t uid) {
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

HRESULT OpenRunFolder(std::string* folder) {
  std::string path = UserStateFolder(UserState::kRun);
  HRESULT hr = CreateMissingFolders(path);
  if (FAILED(hr)) return hr;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return ErrnoResult();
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
