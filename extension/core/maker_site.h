// The maker's web site. The address is a reserved name that never reaches a real host;
// the update check reads its host from a setting whose default is this host.
#pragma once

#include <string_view>

inline constexpr std::string_view kMakerHost = "www.orvane.example";
inline constexpr std::string_view kMakerWebSite = "http://www.orvane.example/";
