/*
 * Renames a database file into a sibling "Backups" folder under a time-stamped name, and lets the
 * move itself report a name that is taken instead of looking first.
 */
#include "extension/wizard/database_backup.h"

#include <ctime>

#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/base/path.h"

namespace {

constexpr int kMaxTries = 100;

std::string Stamp(int64_t now) {
  const std::tm local = LocalTime(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
  return text;
}

}  // namespace

DWORD MoveToBackups(const std::string& path, int64_t now, std::string* moved_to) {
  const PathParts parts = SplitPath(path);
  const std::string folder = JoinPath(parts.drive + parts.dir, "Backups");
  const DWORD made = CreateFolder(folder);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return made;
  const std::string stem = parts.fname + "-" + Stamp(now);
  // Starting from ERROR_FILE_EXISTS lets the loop run its first try. Success or any other error
  // ends it; if all names up to "-100" are taken, ERROR_FILE_EXISTS is what the caller gets.
  DWORD error = ERROR_FILE_EXISTS;
  for (int n = 1; n <= kMaxTries && error == ERROR_FILE_EXISTS; ++n) {
    const std::string target = JoinPath(folder, stem + (n == 1 ? "" : "-" + std::to_string(n)) + parts.ext);
    error = MoveFileNoReplace(path, target);
    if (error == ERROR_SUCCESS) *moved_to = target;
  }
  return error;
}
