// The maker's build-number file: plain text whose first run of decimal digits is the
// latest build's number. The reply comes from the network and is only ever searched
// for those digits.
#pragma once

#include <optional>
#include <string_view>

// The running build.
inline constexpr int kCurrentBuildNumber = 2000;

// The number of the first run of digits in `reply` (text before it skipped, text after
// it ignored) when it has four digits (1000 to 9999); nothing otherwise, or when there
// is no digit.
std::optional<int> AnnouncedBuildNumber(std::string_view reply);

// Whether `reply` announces a build newer than the running one.
bool AnnouncesNewerBuild(std::string_view reply);
