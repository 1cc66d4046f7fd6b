// One HTTP request as the site server received it: what the request log holds.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SiteRequest {
  std::string method;
  std::string target;   // as sent, query included
  std::string version;  // "HTTP/1.1", "HTTP/1.0"
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  int status = 0;       // the status the server answered with

  // The value of the first header of that name (compared without regard to case), or "".
  std::string Header(std::string_view name) const;
};

// Fills `request` from a request head: the request line and the header lines, each ended
// by CRLF, without the blank line that ends the head. False when the request line is not
// "METHOD TARGET HTTP/x.y" or a header line has no colon.
bool ParseRequestHead(std::string_view head, SiteRequest& request);
