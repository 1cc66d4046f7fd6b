// The site server's answer to one request, as the bytes to send: a GET or HEAD of a file
// below the served folder, or an error status. Every answer carries Content-Type,
// Content-Length and Connection; HEAD gets the same head as GET and no body.
#pragma once

#include <string>

#include "tools/tksite/site_request.h"

struct SiteResponse {
  int status = 0;
  std::string bytes;   // head and body, sent in one write
  bool close = false;  // the connection closes once these bytes are sent
};

// `root` is the canonical path of the served folder. The connection stays open as the
// request's version and Connection header ask, except after an answer to a request
// this server does not take (another method, a request body), which closes it.
SiteResponse AnswerRequest(const std::string& root, const SiteRequest& request);

// 405 for a method the server does not take here; it closes the connection.
SiteResponse MethodNotAllowedResponse();

// The answer to a request that could not be parsed; it closes the connection.
SiteResponse MalformedRequestResponse();
