// The names the content downloader gives the files it saves. Any thread.
#pragma once

#include <string>

// The name a download takes when its own cannot be created.
inline constexpr char kInvalidFileName[] = "invalidfilename";

// Whether `name` (a file name or a host name from an address) is one path component
// that stays where it is put: not empty, no "/" or "\", no control characters, and not
// beginning with "." (so neither "." nor "..") or "-".
bool IsSafeNameComponent(const std::string& name);

// The n-th name tried when `name` is taken: "%s-%04d.%s" of the name without its
// extension, n and the extension ("a.jpg", 2: "a-0002.jpg").
std::string NumberedName(const std::string& name, int n);
