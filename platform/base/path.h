// Splitting and joining file paths with the platform separator, by the C run time's
// _splitpath rules: the directory runs up to and including the last separator, the
// extension from the last "." after it, the file name is what lies between. There
// are no drive letters, so the drive is always empty.
#pragma once

#include <string>
#include <string_view>

constexpr char kPathSeparator = '/';

struct PathParts {
  std::string drive;
  std::string dir;
  std::string fname;
  std::string ext;
};

PathParts SplitPath(std::string_view path);

// The folder, one separator when the folder is non-empty, does not end with one and
// the name does not begin with one, then the name.
std::string JoinPath(std::string_view folder, std::string_view name);

bool IsAbsolutePath(std::string_view path);

// The folder `path` names a file in: SplitPath's dir without its trailing separators,
// except that the root stays "/". Empty for a bare name.
std::string ParentFolder(std::string_view path);

// `path` taken from the current folder when relative, then made lexically normal: "."
// and ".." parts and doubled separators resolved without looking at the files, so links
// stay as written. The path as given when the current folder cannot be read.
std::string AbsolutePath(std::string_view path);

// The path with the part that exists resolved through links, "." and "..", and the
// rest (a file not created yet) appended; made lexically normal when nothing resolves.
std::string CanonicalPath(std::string_view path);

// The full path of the running program.
std::string ExecutablePath();
