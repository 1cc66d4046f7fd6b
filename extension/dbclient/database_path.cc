/*
 * Converts between a full path and its directory and file name, using the platform path helpers.
 */
#include "extension/dbclient/database_path.h"

#include "platform/base/path.h"

DatabaseLocation SplitDatabasePath(std::string_view path) {
  std::string whole(path);
  // The empty test must come before front() and back(); "./db.xml" becomes "./db.xml/", leaving no
  // file name.
  if (!whole.empty() && whole.front() == '.' && whole.back() != kPathSeparator) whole += kPathSeparator;
  PathParts parts = SplitPath(whole);
  return DatabaseLocation{parts.fname + parts.ext, parts.drive + parts.dir};
}

std::string JoinDatabasePath(std::string_view directory, std::string_view file_name) {
  return JoinPath(directory, file_name);
}
