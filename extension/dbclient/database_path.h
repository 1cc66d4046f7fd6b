// Database paths: a full path to a database file is its directory and its file name.
// Paths use this platform's separator "/" and have no drive; the directory keeps its
// trailing separator, so a bare file name has an empty directory.
#pragma once

#include <string>
#include <string_view>

struct DatabaseLocation {
  std::string file_name;  // name and extension
  std::string directory;  // up to and including the last separator
};

// Splits by the C run time's path rules. A path that begins with "." and does not end
// with the separator is first taken as a directory ("." and ".." name folders), so it
// gives an empty file name. Any other path without a "." is split the same way as one
// with it: its last part is the file name, as files here need no extension.
DatabaseLocation SplitDatabasePath(std::string_view path);

// The directory, one separator when the directory is non-empty, does not end with one
// and the file name does not begin with one, then the file name.
std::string JoinDatabasePath(std::string_view directory, std::string_view file_name);
