/*
 * Turns a page address and a form name into the key paths under which the form and its fields are
 * stored. MakeFormKey splits the address with InternetCrackUrlA; FormKeyPath and FieldKeyPath
 * build on the key it returns.
 */
#include "extension/forms/form_key.h"

#include <vector>

#include "platform/inet/wininet.h"

namespace {

constexpr DWORD kComponentBuffer = 1024;
constexpr std::string_view kTrimmed = "\\/ ,.~";
constexpr std::string_view kUnnamedForm = "unnamedform";

// "/members/login.php" becomes "members/login.php"; text made up only of trimmed characters
// becomes empty.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kTrimmed);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> MakeFormKey(std::string_view url, std::string_view form_name) {
  if (url.empty()) return std::nullopt;
  const std::string address(url);
  char host[kComponentBuffer];
  char path[kComponentBuffer];
  // The query and fragment get a place of their own, big enough for any address, so
  // that they are kept out of the path without limiting their length.
  std::vector<char> extra(address.size() + 1);
  // Components left null and zero are not returned. For the others, the length goes in as the
  // buffer's size and comes back as the component's length.
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = kComponentBuffer;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = kComponentBuffer;
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!InternetCrackUrlA(address.data(), static_cast<DWORD>(address.size()), 0, &parts)) return std::nullopt;

  const std::string_view host_name(host, parts.dwHostNameLength);
  if (host_name.empty()) return std::nullopt;
  // Chosen before trimming, so the name "~." does not become "unnamedform" but trims to nothing.
  const std::string_view name = form_name.empty() ? kUnnamedForm : form_name;
  const std::string_view trimmed_path = Trim(std::string_view(path, parts.dwUrlPathLength));

  std::string key(host_name);
  key += '/';
  key += trimmed_path;
  // Avoids a double "/" for an empty path: the path "/" with the form "login" gives host +
  // "/login".
  if (!trimmed_path.empty()) key += '/';
  key += Trim(name);
  return key;
}

std::string FormKeyPath(std::string_view form_key) {
  std::string path = "Webforms/";
  path += form_key;
  return path;
}

std::optional<std::string> FieldKeyPath(std::string_view form_key, std::string_view field_name) {
  if (field_name.empty() || field_name == "/") return std::nullopt;
  std::string path = FormKeyPath(form_key);
  path += '/';
  path += field_name;
  return path;
}
