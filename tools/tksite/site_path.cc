#include "tools/tksite/site_path.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

namespace {

using Outcome = SitePath::Outcome;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; nothing when an escape is cut short, not hexadecimal, or a NUL.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// Checks the decoded path segment by segment; only the last segment may be empty
// (a folder's trailing slash).
bool StaysInside(std::string_view path) {
  for (size_t begin = 1; begin <= path.size();) {
    size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(begin, end - begin);
    if (segment == "..") return false;
    if (segment.empty() && end != path.size()) return false;
    begin = end + 1;
  }
  return true;
}

// The canonical form of `path` when it exists and lies in `root` or below it; links are
// resolved, so a link that points out of the folder is caught here.
std::optional<std::string> ContainedRealPath(const std::string& root, const std::string& path,
                                             bool& outside) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  std::string real(resolved);
  if (real != root && !(real.starts_with(root) && real[root.size()] == '/')) {
    outside = true;
    return std::nullopt;
  }
  return real;
}

}  // namespace

std::string_view PathOfTarget(std::string_view target) {
  return target.substr(0, target.find_first_of("?#"));
}

SitePath ResolveSitePath(const std::string& root, std::string_view target) {
  std::string_view raw = PathOfTarget(target);
  if (!raw.starts_with('/')) return {Outcome::kMalformed, {}};
  std::optional<std::string> path = PercentDecode(raw);
  if (!path) return {Outcome::kMalformed, {}};
  if (!StaysInside(*path)) return {Outcome::kRefused, {}};

  bool outside = false;
  std::optional<std::string> real = ContainedRealPath(root, root + *path, outside);
  if (real) {
    struct stat info;
    if (::stat(real->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      if (!path->ends_with('/')) return {Outcome::kNeedsSlash, {}};
      real = ContainedRealPath(root, *real + "/index.html", outside);
    }
  }
  if (outside) return {Outcome::kRefused, {}};
  struct stat info;
  if (!real || ::stat(real->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {Outcome::kNotFound, {}};
  }
  return {Outcome::kFile, *real};
}
