// The maker's web site: its home page (the address saved pages and copies end with)
// and the pages the extension opens on it. A reserved name that never reaches a real
// host.
#pragma once

inline constexpr char kMakerHomePage[] = "http://www.orvane.example/";
inline constexpr char kMakerSupportPage[] = "http://www.orvane.example/tavisko/support.html";
