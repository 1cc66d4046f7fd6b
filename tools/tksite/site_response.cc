#include "tools/tksite/site_response.h"

#include <strings.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "tools/tksite/content_type.h"
#include "tools/tksite/site_path.h"

namespace {

std::string_view ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
  }
  return "Error";
}

// Whether the comma-separated list `header` holds `token`, compared without regard to case.
bool HasToken(std::string_view header, std::string_view token) {
  while (!header.empty()) {
    size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    size_t begin = item.find_first_not_of(" \t");
    size_t end = item.find_last_not_of(" \t");
    if (begin != std::string_view::npos) item = item.substr(begin, end - begin + 1);
    if (item.size() == token.size() && strncasecmp(item.data(), token.data(), token.size()) == 0) {
      return true;
    }
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
  }
  return false;
}

bool KeepsAlive(const SiteRequest& request) {
  std::string connection = request.Header("Connection");
  if (request.version == "HTTP/1.0") return HasToken(connection, "keep-alive");
  return !HasToken(connection, "close");
}

SiteResponse Build(int status, std::string_view content_type, std::string_view body,
                   std::string_view extra_headers, bool head_only, bool close) {
  SiteResponse response{status, {}, close};
  response.bytes = "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonOf(status)) +
                   "\r\nContent-Type: " + std::string(content_type) +
                   "\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: " + (close ? "close" : "keep-alive") + "\r\n" +
                   std::string(extra_headers) + "\r\n";
  if (!head_only) response.bytes += body;
  return response;
}

SiteResponse Error(int status, std::string_view extra_headers, bool head_only, bool close) {
  std::string body = std::to_string(status) + " " + std::string(ReasonOf(status)) + "\n";
  return Build(status, "text/plain; charset=utf-8", body, extra_headers, head_only, close);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  content = bytes.str();
  return !file.bad() && file.is_open();
}

}  // namespace

SiteResponse MethodNotAllowedResponse() { return Error(405, "Allow: GET\r\n", false, true); }

SiteResponse AnswerRequest(const std::string& root, const SiteRequest& request) {
  bool head_only = request.method == "HEAD";
  if (!head_only && request.method != "GET") {
    return Error(405, "Allow: GET, HEAD\r\n", false, true);
  }
  // A body would have to be read past before the next request; none is taken.
  std::string length = request.Header("Content-Length");
  if ((!length.empty() && length != "0") || !request.Header("Transfer-Encoding").empty()) {
    return Error(400, "", head_only, true);
  }
  bool close = !KeepsAlive(request);
  SitePath path = ResolveSitePath(root, request.target);
  switch (path.outcome) {
    case SitePath::Outcome::kFile: {
      std::string content;
      if (!ReadWholeFile(path.file, content)) return Error(404, "", head_only, close);
      return Build(200, ContentTypeFor(path.file), content, "", head_only, close);
    }
    case SitePath::Outcome::kNeedsSlash: {
      std::string_view target = request.target;
      std::string_view raw_path = PathOfTarget(target);
      std::string location = "Location: " + std::string(raw_path) + "/" +
                             std::string(target.substr(raw_path.size())) + "\r\n";
      return Error(301, location, head_only, close);
    }
    case SitePath::Outcome::kNotFound: return Error(404, "", head_only, close);
    case SitePath::Outcome::kRefused: return Error(403, "", head_only, close);
    case SitePath::Outcome::kMalformed: return Error(400, "", head_only, true);
  }
  return Error(404, "", head_only, close);
}

SiteResponse MalformedRequestResponse() { return Error(400, "", false, true); }
