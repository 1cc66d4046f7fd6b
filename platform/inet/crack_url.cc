// InternetCrackUrlA over libcurl's URL parser.
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/inet/wininet.h"

namespace {

// The original platform's value; its name is declared with the window system's.

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct SchemeEntry {
  const char* name;
  INTERNET_SCHEME scheme;
};
constexpr SchemeEntry kSchemes[] = {
    {"ftp", INTERNET_SCHEME_FTP},   {"gopher", INTERNET_SCHEME_GOPHER},
    {"http", INTERNET_SCHEME_HTTP}, {"https", INTERNET_SCHEME_HTTPS},
    {"file", INTERNET_SCHEME_FILE}, {"news", INTERNET_SCHEME_NEWS},
    {"mailto", INTERNET_SCHEME_MAILTO},
};

INTERNET_SCHEME SchemeOf(const std::string& name) {
  for (const SchemeEntry& entry : kSchemes) {
    if (name == entry.name) return entry.scheme;
  }
  return INTERNET_SCHEME_UNKNOWN;
}

// Whether the URL has the component, and its text.
bool HasPart(CURLU* url, CURLUPart part, std::string* value, unsigned flags = 0) {
  char* text = nullptr;
  bool found = curl_url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr;
  *value = found ? text : "";
  curl_free(text);
  return found;
}

// One component of the URL; "" when the URL has none.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  std::string value;
  HasPart(url, part, &value, flags);
  return value;
}

// Copies `value` into a component asked for; ERROR_SUCCESS or why it cannot be.
DWORD Fill(const std::string& value, LPSTR buffer, DWORD* length) {
  if (*length == 0) return ERROR_SUCCESS;  // not asked for
  if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
  if (value.size() + 1 > *length) {
    *length = static_cast<DWORD>(value.size() + 1);
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  *length = static_cast<DWORD>(value.size());
  return ERROR_SUCCESS;
}

}  // namespace

BOOL InternetCrackUrlA(LPCSTR lpszUrl, DWORD dwUrlLength, DWORD dwFlags,
                       LPURL_COMPONENTSA lpUrlComponents) {
  URL_COMPONENTSA* parts = lpUrlComponents;
  if (lpszUrl == nullptr || parts == nullptr || parts->dwStructSize != sizeof(URL_COMPONENTSA) ||
      dwFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string text = dwUrlLength == 0 ? std::string(lpszUrl) : std::string(lpszUrl, dwUrlLength);
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  CURLUcode parsed = url ? curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                                        CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS)
                         : CURLUE_OUT_OF_MEMORY;
  if (parsed != CURLUE_OK) {
    SetLastError(parsed == CURLUE_BAD_SCHEME ? ERROR_INTERNET_UNRECOGNIZED_SCHEME
                                              : ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  std::string scheme = Part(url.get(), CURLUPART_SCHEME);
  std::string port = Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  std::string extra;
  std::string piece;
  if (HasPart(url.get(), CURLUPART_QUERY, &piece)) extra = "?" + piece;
  if (HasPart(url.get(), CURLUPART_FRAGMENT, &piece)) extra += "#" + piece;
  std::string path = Part(url.get(), CURLUPART_PATH);
  // Without a place of its own, the extra information stays with the path.
  if (parts->dwExtraInfoLength == 0) path += extra;

  parts->nScheme = SchemeOf(scheme);
  parts->nPort = static_cast<INTERNET_PORT>(std::strtoul(port.c_str(), nullptr, 10));
  DWORD error = ERROR_SUCCESS;
  auto fill = [&error](const std::string& value, LPSTR buffer, DWORD* length) {
    DWORD result = Fill(value, buffer, length);
    if (error == ERROR_SUCCESS) error = result;
  };
  fill(scheme, parts->lpszScheme, &parts->dwSchemeLength);
  fill(Part(url.get(), CURLUPART_HOST), parts->lpszHostName, &parts->dwHostNameLength);
  fill(Part(url.get(), CURLUPART_USER), parts->lpszUserName, &parts->dwUserNameLength);
  fill(Part(url.get(), CURLUPART_PASSWORD), parts->lpszPassword, &parts->dwPasswordLength);
  fill(path, parts->lpszUrlPath, &parts->dwUrlPathLength);
  fill(extra, parts->lpszExtraInfo, &parts->dwExtraInfoLength);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
