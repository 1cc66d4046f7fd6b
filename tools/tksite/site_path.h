// Maps a request target to a file below the served folder, refusing every path that
// would leave it: ".." segments (plain or percent-encoded), empty segments (after
// which the rest would read as an absolute path), and links that resolve outside.
#pragma once

#include <string>
#include <string_view>

struct SitePath {
  enum class Outcome {
    kFile,        // `file` is the canonical path of a regular file inside the folder
    kNeedsSlash,  // a folder asked for without its trailing slash
    kNotFound,
    kRefused,     // the path would leave the folder
    kMalformed,   // not an origin-form target, or a bad percent escape
  };
  Outcome outcome = Outcome::kNotFound;
  std::string file;
};

// The target's path: what precedes its query ("?") or fragment ("#").
std::string_view PathOfTarget(std::string_view target);

// `root` is the canonical path of the served folder. A folder asked for with a trailing
// slash stands for its index.html.
SitePath ResolveSitePath(const std::string& root, std::string_view target);
