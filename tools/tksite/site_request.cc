#include "tools/tksite/site_request.h"

#include <strings.h>

namespace {

std::string_view Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool ParseRequestLine(std::string_view line, SiteRequest& request) {
  size_t first = line.find(' ');
  size_t second = line.find(' ', first == std::string_view::npos ? first : first + 1);
  if (first == 0 || first == std::string_view::npos || second == std::string_view::npos ||
      second == first + 1 || line.find(' ', second + 1) != std::string_view::npos) {
    return false;
  }
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  request.version = line.substr(second + 1);
  return request.version.size() == 8 && request.version.starts_with("HTTP/") &&
         request.version[6] == '.';
}

}  // namespace

std::string SiteRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return "";
}

bool ParseRequestHead(std::string_view head, SiteRequest& request) {
  size_t end = head.find("\r\n");
  if (!ParseRequestLine(head.substr(0, end), request)) return false;
  while (end != std::string_view::npos) {
    head.remove_prefix(end + 2);
    end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return true;
}
