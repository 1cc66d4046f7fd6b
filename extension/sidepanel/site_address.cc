/*
 * Turns a label into an http address or refuses it. SiteAddress cuts the label at its first colon,
 * checks the rest as a port and the front as a host name, then builds the address from the whole
 * label, port included.
 */
#include "extension/sidepanel/site_address.h"

namespace {

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t dot = host.find('.', start);
    std::string_view name = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty name means a dot at either end or two together: in "shop..example" the second name
    // starts at 5, where the next dot already is.
    if (name.empty() || name.front() == '-' || name.back() == '-') return false;
    for (char c : name)
      if (!IsAsciiAlnum(c) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<std::string> SiteAddress(std::string_view label) {
  std::string_view host = label;
  if (size_t colon = label.find(':'); colon != std::string_view::npos) {
    if (!IsPort(label.substr(colon + 1))) return std::nullopt;
    host = label.substr(0, colon);
  }
  if (!IsHostName(host)) return std::nullopt;
  return "http://" + std::string(label) + "/";
}
