/*
 * Reads a page in chunks of up to 16384 bytes and appends each to the caller's string.
 */
#include "platform/web/html/page_download.h"

#include "platform/base/last_error.h"
#include "platform/inet/wininet.h"

namespace {

// Closes an internet handle when it goes out of scope.
struct HandleCloser {
  HINTERNET handle;
  ~HandleCloser() {
    if (handle) InternetCloseHandle(handle);
  }
};

}  // namespace

DWORD DownloadPage(const std::string& url, std::string& body) {
  body.clear();
  // Declared before request, so the request handle is closed first and its session after it.
  HandleCloser session{InternetOpenA("Tavisko", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
  if (!session.handle) return GetLastError();
  HandleCloser request{
      InternetOpenUrlA(session.handle, url.c_str(), nullptr, 0, INTERNET_FLAG_NO_UI, 0)};
  if (!request.handle) return GetLastError();
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    // The error code is read before the HandleCloser destructors run, so closing cannot change it.
    if (!InternetReadFile(request.handle, buffer, sizeof buffer, &read)) return GetLastError();
    // A successful read of zero bytes marks the end of the body.
    if (read == 0) return ERROR_SUCCESS;
    body.append(buffer, read);
  }
}
