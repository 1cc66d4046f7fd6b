/*
 * Performs blocking GETs through one WinINet session and turns each outcome into a FetchedPage.
 * Fetch reads the status, the content type and then the body; a failure on the way becomes words
 * in the error field, and ok is simply that field being empty. The two page builders at the end
 * wrap such a reason, or plain text, in markup and escape what they insert.
 */
#include "platform/web/browser/page_loader.h"

#include <cstdio>

namespace {

// A single pass over the input, so the ampersands of the entities it writes are not escaped again.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A header that is absent or does not fit the buffer makes the query fail and gives "". On success
// the length leaves out the terminating null.
std::string HeaderText(HINTERNET request, DWORD level) {
  char buffer[512];
  DWORD length = sizeof(buffer);
  if (!HttpQueryInfoA(request, level, buffer, &length, nullptr)) return "";
  return std::string(buffer, length);
}

// What went wrong in words, for the failures a user meets, then the code.
std::string DescribeError(std::string_view url, DWORD error) {
  std::string words;
  switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT: words = "connection refused"; break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED: words = "host not found"; break;
    case ERROR_INTERNET_INVALID_URL: words = "not a valid address"; break;
    case ERROR_INTERNET_TIMEOUT: words = "the server did not answer in time"; break;
    case ERROR_INTERNET_CONNECTION_ABORTED: words = "the connection was cut off"; break;
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: words = "the server's answer makes no sense"; break;
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: {
      size_t colon = url.find(':');
      words = colon == std::string_view::npos ? "not a valid address"
                                              : std::string(url.substr(0, colon)) + " addresses are not supported";
      break;
    }
    default: break;
  }
  char code[32];
  std::snprintf(code, sizeof(code), "error %lu", static_cast<unsigned long>(error));
  // A code without words of its own shows as the bare "error N"; 12029 becomes "connection refused
  // (error 12029)".
  return words.empty() ? code : words + " (" + code + ")";
}

}  // namespace

PageLoader::PageLoader() : session_(InternetOpenA("Tavisko Browser", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)) {}

PageLoader::~PageLoader() {
  if (session_) InternetCloseHandle(session_);
}

FetchedPage PageLoader::Fetch(std::string_view url) {
  FetchedPage page;
  if (session_ == nullptr) {
    page.error = "no internet session";
    return page;
  }
  std::string address(url);
  HINTERNET request = InternetOpenUrlA(session_, address.c_str(), nullptr, 0, 0, 0);
  if (request == nullptr) {
    page.error = DescribeError(url, GetLastError());
    return page;
  }
  // Stays 0 when the status cannot be read, which passes the check for 400 and above.
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
    page.status = status;
  page.content_type = HeaderText(request, HTTP_QUERY_CONTENT_TYPE);
  char buffer[16384];
  DWORD read = 0;
  bool complete = false;
  // A successful read of 0 bytes marks the end of the body. A failed read also ends the loop but
  // leaves `complete` false, so a cut-off body is not taken for a whole one.
  while (InternetReadFile(request, buffer, sizeof(buffer), &read)) {
    if (read == 0) {
      complete = true;
      break;
    }
    page.body.append(buffer, read);
  }
  // The error code is fetched before the handle is closed, since closing may overwrite it.
  if (!complete) page.error = DescribeError(url, GetLastError());
  InternetCloseHandle(request);
  // Checked only for a complete answer, so a status text does not replace a transport error. The
  // server's own body stays in the result.
  if (complete && page.status >= 400) page.error = "the server answered " + std::to_string(page.status);
  page.ok = page.error.empty();
  return page;
}

// The full stop is added here, so a reason is passed without one.
std::string ErrorPageHtml(std::string_view url, std::string_view reason) {
  return "<html><head><title>Cannot open page</title></head><body><h1>Cannot open page</h1><p>" +
         EscapeHtml(url) + " could not be opened: " + EscapeHtml(reason) + ".</p></body></html>";
}

std::string TextPageHtml(std::string_view text) {
  return "<html><body><pre>" + EscapeHtml(text) + "</pre></body></html>";
}
