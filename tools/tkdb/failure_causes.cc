/*
 * Turns a status code into a sentence about its cause. ServerCause, OpenCause and KeyCause first
 * sort by status; where one status can have several causes, the helpers probe the file system and
 * name the first obstacle they find. An empty string tells the caller to fall back on the code.
 * The probes run after the failure, so they describe the files as they are now.
 */
#include "tools/tkdb/failure_causes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"
#include "dbserver/engine/key_path.h"
#include "dbserver/server/db_interfaces.h"
#include "platform/com/class_factory.h"

namespace {

std::string ErrnoText(int error) { return Win32ErrorText(Win32ErrorFromErrno(error)); }

// Why the file at `path` cannot be opened as a database, from what is there.
std::string NotOpenable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? "there is no file " + path : "cannot look at " + path + ": " + ErrnoText(errno);
  }
  if (S_ISDIR(st.st_mode)) return path + " is a folder";
  // Opening the file tests read permission, which stat does not. If this works too, the content is
  // the remaining explanation.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read " + path + ": " + ErrnoText(errno);
  ::close(fd);
  return path + " is not a database";
}

// Why no new file could be made at `path`.
std::string NotCreatable(const std::string& path, uint32_t error_info) {
  struct stat st {};
  // Anything already at the path explains the failure, so this is tested before the folder and the
  // system code.
  if (::stat(path.c_str(), &st) == 0) return path + (S_ISDIR(st.st_mode) ? " is a folder" : " already exists");
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT) return "there is no folder " + folder;
  const std::string text = Win32ErrorText(error_info);
  return "cannot create " + path + (text.empty() ? "" : ": " + text);
}

}  // namespace

std::string ServerCause(HRESULT hr) {
  if (hr == REGDB_E_CLASSNOTREG) return "the database server is not registered (run TKDBSvr /RegServer)";
  if (hr != CO_E_SERVER_EXEC_FAILURE) return "";
  // The registered path of the server program tells a missing file from a program that is there
  // but failed to start.
  const std::string program = ClassServerPath(CLSID_DBObjMgr, "LocalServer32");
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return "the database server program is missing: " + program;
  return "the database server " + program + " did not start";
}

std::string OpenCause(HRESULT hr, const std::string& path, bool create, uint32_t error_info,
                      bool password_empty) {
  // These two statuses mean the same for open and create, so they are handled before the split.
  if (hr == DBE_BAD_PASSWORD) return password_empty ? "the password is empty" : "the password is wrong";
  if (hr == DBE_ALREADY_OPEN) return path + " is open already";
  if (create) return hr == DBE_FILE_WRITE ? NotCreatable(path, error_info) : "";
  switch (hr) {
    case DBE_BAD_LOCATION:
    case DBE_LOAD_EXCEPTION:
    case DBE_BAD_DBINFO:
      return NotOpenable(path);
    default:
      return "";
  }
}

std::string KeyCause(HRESULT hr, std::string_view key) {
  if (hr != DBE_KEY_NOT_FOUND) return "";
  std::string cause = "there is no key " + std::string(key);
  std::vector<std::string_view> components;
  // The hint is added when the first component is no tree name: "foo/x" gets it, "Userdata/x" does
  // not.
  if (SplitKeyPath(key, &components) && !components.empty() && !IsTreeName(components[0])) {
    cause += " (key paths begin with Userdata/ or Webforms/)";
  }
  return cause;
}

bool HasEmptyComponent(std::string_view key) {
  std::vector<std::string_view> components;
  // A path that cannot be split is not reported as having an empty component.
  if (!SplitKeyPath(key, &components)) return false;
  for (std::string_view component : components) {
    if (component.empty()) return true;
  }
  return false;
}
