// Opening addresses, HTTP requests, reading and header queries.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/internet_handles.h"
#include "platform/inet/request.h"
#include "platform/inet/session.h"
#include "platform/inet/wininet.h"

namespace {

// The original platform's value; its name is declared with the window system's.

std::string TextOf(LPCSTR text) { return text != nullptr ? text : ""; }

// A header block as its non-empty lines. (DWORD)-1 or 0 as the length: a terminated text.
std::vector<std::string> HeaderLines(LPCSTR headers, DWORD length) {
  std::vector<std::string> lines;
  if (headers == nullptr) return lines;
  // An explicit length cuts the text at that many bytes, even in the middle of a longer block. The
  // view only borrows the caller's memory; the lines handed back are copies.
  std::string_view text = length == static_cast<DWORD>(-1) || length == 0
                              ? std::string_view(headers)
                              : std::string_view(headers, length);
  // CR and LF each end a line, so a CRLF leaves an empty piece that is dropped below: "A: 1\r\nB:
  // 2" splits into "A: 1", "" and "B: 2", and two lines remain. A block using "\n\r" comes out the
  // same.
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.emplace_back(line);
    // Must come before the prefix is removed: npos + 1 wraps to 0, the text would not shrink and
    // the loop would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool HasScheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
}

// A new request under `parent` in the table, announced with HANDLE_CREATED.
std::shared_ptr<InternetRequest> OpenRequest(std::shared_ptr<InternetSession> session,
                                     const InternetObject& parent, DWORD_PTR context,
                                     DWORD flags) {
  // The request enters the table before it is announced, so a callback that reacts to the
  // announcement can already use the handle.
  auto request = std::make_shared<InternetRequest>(std::move(session), parent, context, flags);
  AddHandle(request);
  request->NotifyCreated();
  return request;
}

// The part before the first colon without trailing blanks: "X-A : 1" gives "X-A" and ": 1" gives
// an empty name. A line with no colon comes back whole, so a caller that needs a colon has to test
// for it.
std::string NameOf(std::string_view line) {
  std::string_view name = line.substr(0, line.find(':'));
  size_t end = name.find_last_not_of(" \t");
  return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The text HttpQueryInfoA answers for `level`: ERROR_SUCCESS, or why there is none.
DWORD QueryText(const ResponseHead& head, DWORD level, std::string* text) {
  const std::string* header = nullptr;
  switch (level) {
    case HTTP_QUERY_STATUS_CODE: *text = std::to_string(head.status); return ERROR_SUCCESS;
    case HTTP_QUERY_STATUS_TEXT: *text = head.status_text; return ERROR_SUCCESS;
    case HTTP_QUERY_CONTENT_TYPE: header = head.Find("Content-Type"); break;
    case HTTP_QUERY_CONTENT_LENGTH: header = head.Find("Content-Length"); break;
    // An unsupported level is told apart from a supported one whose header did not arrive, which
    // ends in ERROR_HTTP_HEADER_NOT_FOUND.
    default: return ERROR_HTTP_INVALID_QUERY_REQUEST;
  }
  if (header == nullptr) return ERROR_HTTP_HEADER_NOT_FOUND;
  *text = *header;
  return ERROR_SUCCESS;
}

}  // namespace

// Opens and sends in one call, with the request placed directly under the session. An HTTP error
// status still yields a handle; null means that the arguments were refused or the send failed.
HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR lpszUrl, LPCSTR lpszHeaders,
                           DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR dwContext) {
  // No error is set when the lookup fails, because FindHandleOf has already recorded whether the
  // handle was unknown or of the wrong type. The other calls here rely on this too.
  std::shared_ptr<InternetSession> session = FindHandleOf<InternetSession>(hInternet);
  if (session == nullptr) return nullptr;
  std::string url = TextOf(lpszUrl);
  if (url.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!HasScheme(url, "http://") && !HasScheme(url, "https://")) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  // This reference keeps the request alive while Send blocks, even if another thread closes the
  // session meanwhile.
  std::shared_ptr<InternetRequest> request = OpenRequest(session, *session, dwContext, dwFlags);
  request->exchange.url = url;
  HINTERNET handle = request->handle();
  DWORD error = request->Send(HeaderLines(lpszHeaders, dwHeadersLength), "");
  // Completion is announced while the handle is still in the table. Its result is the new handle,
  // or 0 on failure.
  request->NotifyComplete(error == ERROR_SUCCESS ? reinterpret_cast<DWORD_PTR>(handle) : 0, error);
  if (error != ERROR_SUCCESS) {
    RemoveHandleTree(handle);
    // Set after the removal, so that nothing done while closing can replace the error the caller
    // reads.
    SetLastError(error);
    return nullptr;
  }
  return handle;
}

// Only prepares the exchange from the connection's server, port and credentials; HttpSendRequestA
// puts it on the wire.
HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                           LPCSTR lpszVersion, LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes,
                           DWORD dwFlags, DWORD_PTR dwContext) {
  std::shared_ptr<InternetConnection> connect = FindHandleOf<InternetConnection>(hConnect);
  if (connect == nullptr) return nullptr;
  std::string version = TextOf(lpszVersion);
  if (!version.empty() && version != "HTTP/1.0" && version != "HTTP/1.1") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool secure = (dwFlags & INTERNET_FLAG_SECURE) != 0;
  // A port given to the connection wins over the scheme's default, with or without the secure
  // flag.
  INTERNET_PORT port = connect->port != INTERNET_INVALID_PORT_NUMBER
                           ? connect->port
                           : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  std::string host = connect->server;
  // A colon in the host marks an IPv6 literal, which needs brackets to keep its last group apart
  // from the port: "::1" with port 80 becomes "[::1]:80".
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  std::string object = TextOf(lpszObjectName);
  if (object.empty() || object.front() != '/') object.insert(0, "/");

  std::shared_ptr<InternetRequest> request = OpenRequest(connect->session, *connect, dwContext, dwFlags);
  HttpExchange& exchange = request->exchange;
  exchange.url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) +
                 object;
  exchange.verb = lpszVerb != nullptr && *lpszVerb != '\0' ? lpszVerb : "GET";
  exchange.http10 = version == "HTTP/1.0";
  exchange.user = connect->user;
  exchange.password = connect->password;
  if (!TextOf(lpszReferrer).empty()) exchange.headers.push_back("Referer: " + TextOf(lpszReferrer));
  // The array ends at its first null entry and becomes a single header: {"text/html", "image/png",
  // nullptr} gives "Accept: text/html, image/png".
  if (lplpszAcceptTypes != nullptr && lplpszAcceptTypes[0] != nullptr) {
    std::string accept = "Accept: ";
    for (LPCSTR* type = lplpszAcceptTypes; *type != nullptr; ++type) {
      accept += (type == lplpszAcceptTypes ? "" : ", ") + std::string(*type);
    }
    exchange.headers.push_back(accept);
  }
  // An HTTP/1.0 connection closes after one answer unless both sides ask to keep it.
  if (exchange.http10 && (dwFlags & INTERNET_FLAG_KEEP_CONNECTION) != 0) {
    exchange.headers.push_back("Connection: Keep-Alive");
  }
  return request->handle();
}

BOOL HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                            DWORD dwModifiers) {
  std::shared_ptr<InternetRequest> request = FindHandleOf<InternetRequest>(hRequest);
  if (request == nullptr) return FALSE;
  std::vector<std::string> lines = HeaderLines(lpszHeaders, dwHeadersLength);
  if (lines.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The whole block is checked before the first change, so a malformed line leaves the stored
  // headers untouched.
  for (const std::string& line : lines) {
    if (line.find(':') == std::string::npos || NameOf(line).empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  std::vector<std::string>& headers = request->exchange.headers;
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    auto existing = headers.begin();
    while (existing != headers.end() && !SameName(NameOf(*existing), name)) ++existing;
    // Replacing drops the first header of that name and appends the new line at the end; with none
    // present the line is simply added. An empty value, as in "X-B:", only removes.
    if ((dwModifiers & HTTP_ADDREQ_FLAG_REPLACE) != 0) {
      if (existing != headers.end()) headers.erase(existing);
      std::string_view value = std::string_view(line).substr(line.find(':') + 1);
      if (value.find_first_not_of(" \t") == std::string_view::npos) continue;
    } else if ((dwModifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) != 0 && existing != headers.end()) {
      SetLastError(ERROR_HTTP_HEADER_ALREADY_EXISTS);
      return FALSE;
    }
    headers.push_back(line);
  }
  return TRUE;
}

BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                      LPVOID lpOptional, DWORD dwOptionalLength) {
  std::shared_ptr<InternetRequest> request = FindHandleOf<InternetRequest>(hRequest);
  if (request == nullptr) return FALSE;
  std::string body;
  if (lpOptional != nullptr) body.assign(static_cast<const char*>(lpOptional), dwOptionalLength);
  DWORD error = request->Send(HeaderLines(lpszHeaders, dwHeadersLength), std::move(body));
  // Here the result is TRUE or FALSE, since the caller already has the handle. A failed send
  // leaves the request open for the caller to close.
  request->NotifyComplete(error == ERROR_SUCCESS ? TRUE : FALSE, error);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead) {
  // A null buffer is accepted only for a read of zero bytes. The count is cleared before the
  // handle is looked up, so a failed lookup reports 0 as well.
  if (lpdwNumberOfBytesRead == nullptr || (lpBuffer == nullptr && dwNumberOfBytesToRead > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpdwNumberOfBytesRead = 0;
  std::shared_ptr<InternetRequest> request = FindHandleOf<InternetRequest>(hFile);
  if (request == nullptr) return FALSE;
  DWORD error = request->Read(static_cast<char*>(lpBuffer), dwNumberOfBytesToRead,
                              lpdwNumberOfBytesRead);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                    LPDWORD lpdwBufferLength, LPDWORD lpdwIndex) {
  std::shared_ptr<InternetRequest> request = FindHandleOf<InternetRequest>(hRequest);
  if (request == nullptr) return FALSE;
  if (lpdwBufferLength == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // There is no head until a response has arrived, so a query before the send ends here.
  const ResponseHead* head = request->head();
  if (head == nullptr) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  std::string text;
  // The low word names the header, the high bits are modifiers.
  DWORD error = QueryText(*head, dwInfoLevel & 0xFFFF, &text);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  if ((dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) != 0) {
    char* end = nullptr;
    unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    // strtoull stops at the first character that is no digit, so "12 kB" is caught by *end. Empty
    // text would leave *end at NUL and pass as 0, and a minus sign would be accepted and wrapped,
    // hence their own tests. Overflow saturates and fails the range test, as does 4294967296.
    if (text.empty() || *end != '\0' || text[0] == '-' || number > 0xFFFFFFFFull) {
      SetLastError(ERROR_HTTP_INVALID_HEADER);
      return FALSE;
    }
    if (lpBuffer == nullptr || *lpdwBufferLength < sizeof(DWORD)) {
      *lpdwBufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    *static_cast<DWORD*>(lpBuffer) = static_cast<DWORD>(number);
    *lpdwBufferLength = sizeof(DWORD);
    return TRUE;
  }
  // The terminator counts in the size asked for but not in the length returned: a 9-character type
  // such as "text/html" needs 10 bytes and reports 9. A null buffer is a way to learn the size.
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (lpBuffer == nullptr || *lpdwBufferLength < needed) {
    *lpdwBufferLength = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpBuffer, text.c_str(), needed);
  *lpdwBufferLength = needed - 1;
  return TRUE;
}
