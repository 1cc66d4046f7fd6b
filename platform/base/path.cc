/*
 * Works on paths as text where it can, and asks the file system only for the current folder, links
 * and the running program. Those calls take an error code instead of throwing, and each failure
 * has a plain fallback.
 */
#include "platform/base/path.h"

#include <filesystem>
#include <system_error>

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  size_t slash = path.rfind(kPathSeparator);
  // Searching for the dot only from here keeps one in a folder out of the extension: in
  // "/a.b/file" the name starts at 5 and has no dot.
  size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  parts.dir = std::string(path.substr(0, name_start));
  std::string_view name = path.substr(name_start);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    parts.fname = std::string(name);
  } else {
    parts.fname = std::string(name.substr(0, dot));
    parts.ext = std::string(name.substr(dot));
  }
  return parts;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!folder.empty() && folder.back() != kPathSeparator &&
      (name.empty() || name.front() != kPathSeparator)) {
    joined += kPathSeparator;
  }
  joined += name;
  return joined;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == kPathSeparator; }

std::string ParentFolder(std::string_view path) {
  // For "//Tavisko.so" dir is "//"; one separator is dropped and the size limit keeps the other as
  // the root.
  std::string folder = SplitPath(path).dir;
  while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
  return folder;
}

std::string AbsolutePath(std::string_view path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

std::string CanonicalPath(std::string_view path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
  return error ? std::filesystem::path(path).lexically_normal().string() : resolved.string();
}

std::string ExecutablePath() {
  std::error_code error;
  // On Linux this link names the running program's file; an empty result means it could not be
  // read.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}
