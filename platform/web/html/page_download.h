// Fetching a page's markup through the internet functions, for the hidden document.
#pragma once

#include <string>

#include "platform/base/hresult.h"

// The body of `url` (whatever the HTTP status, as a browser shows error pages). On failure
// a Windows error code, `body` holding what had arrived.
DWORD DownloadPage(const std::string& url, std::string& body);
