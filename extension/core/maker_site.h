// The maker's web site: its home page (the address saved pages and copies end with),
// the pages the extension opens on it, and its host, which the update check asks unless
// the setting GenUpdateHost names another. A reserved name that never reaches a real
// host.
#pragma once

#include <string_view>

inline constexpr char kMakerHomePage[] = "http://www.orvane.example/";
inline constexpr char kMakerSupportPage[] = "http://www.orvane.example/tavisko/support.html";
inline constexpr std::string_view kMakerHost = "www.orvane.example";
