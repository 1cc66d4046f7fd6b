#include "extension/pagetools/content_url.h"

#include "platform/inet/wininet.h"

namespace {

constexpr DWORD kPartSize = 1024;

// The characters a file name never contains; the search for the last one stops short
// of the path's first character.
bool EndsAName(char c) {
  return c == '\\' || c == '/' || c == '=' || c == '?' || c == '&' || c == '~' || c == '+';
}

std::string NameOfPath(const std::string& path) {
  if (path.empty()) return "";
  for (size_t i = path.size() - 1; i >= 1; --i) {
    if (EndsAName(path[i])) return path.substr(i + 1);
  }
  return path.substr(1);
}

}  // namespace

std::optional<SplitAddress> SplitUrl(const std::string& address) {
  char host[kPartSize] = {};
  char path[kPartSize] = {};
  char extra[kPartSize] = {};
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = kPartSize;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = kPartSize;
  // Asked for apart, so that the path leaves the query out.
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = kPartSize;
  if (!InternetCrackUrlA(address.c_str(), 0, 0, &parts)) return std::nullopt;
  SplitAddress split{host, path, ""};
  split.name = NameOfPath(split.path);
  return split;
}

std::optional<std::string> HostOfUrl(const std::string& address) {
  std::optional<SplitAddress> split = SplitUrl(address);
  if (!split || split->host.empty()) return std::nullopt;
  return split->host;
}

std::optional<std::string> FileNameOfUrl(const std::string& address) {
  std::optional<SplitAddress> split = SplitUrl(address);
  if (!split) return std::nullopt;
  return split->name;
}
