// Fetches what a browser window shows, through the window's internet session: the page
// itself, and the images it refers to so that the cache holds them too (the session
// stores every complete GET). Runs on the window's thread and blocks while it fetches.
#pragma once

#include <string>
#include <string_view>

#include "platform/inet/wininet.h"

struct FetchedPage {
  bool ok = false;
  DWORD status = 0;           // the HTTP status, 0 when no answer came
  std::string content_type;   // as the server named it, "" when it did not
  std::string body;
  std::string error;          // why it failed, for the error page; "" when ok
};

class PageLoader {
 public:
  PageLoader();
  ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  // A GET of `url`. Fails for addresses that are not http or https, for transport
  // errors and for statuses of 400 and above.
  FetchedPage Fetch(std::string_view url);

 private:
  HINTERNET session_ = nullptr;
};

// The page shown for an address that could not be loaded.
std::string ErrorPageHtml(std::string_view url, std::string_view reason);
// Plain text as a page (escaped, in <pre>).
std::string TextPageHtml(std::string_view text);
