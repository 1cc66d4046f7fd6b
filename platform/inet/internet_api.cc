// Sessions, connections, closing and status callbacks.
#include <memory>
#include <string>

#include "platform/inet/internet_handles.h"
#include "platform/inet/session.h"
#include "platform/inet/wininet.h"

namespace {

// Building a std::string from a null pointer is undefined, so optional arguments pass through here
// first.
std::string TextOf(LPCSTR text) { return text != nullptr ? text : ""; }

// The bypass list as libcurl's no-proxy list: names separated by commas.
std::string NoProxyList(LPCSTR bypass) {
  // Separators are replaced one for one: "a.com;b.com" becomes "a.com,b.com", and "a.com; b.com"
  // gets two commas in a row.
  std::string list = TextOf(bypass);
  for (char& c : list) {
    if (c == ';' || c == ' ' || c == '\t') c = ',';
  }
  return list;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                        LPCSTR lpszProxyBypass, DWORD dwFlags) {
  // Proxy access counts as known only with a proxy name, which is why lpszProxy can be assigned
  // below without a null check.
  bool known_access = dwAccessType == INTERNET_OPEN_TYPE_PRECONFIG ||
                      dwAccessType == INTERNET_OPEN_TYPE_DIRECT ||
                      (dwAccessType == INTERNET_OPEN_TYPE_PROXY && !TextOf(lpszProxy).empty());
  // Asynchronous sessions are refused outright, not quietly run as synchronous ones.
  if (!known_access || (dwFlags & INTERNET_FLAG_ASYNC) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<InternetSession>(dwFlags);
  session->agent = TextOf(lpszAgent);
  session->access_type = dwAccessType;
  if (dwAccessType == INTERNET_OPEN_TYPE_PROXY) {
    session->proxy = lpszProxy;
    session->proxy_bypass = NoProxyList(lpszProxyBypass);
  }
  return AddHandle(std::move(session));
}

HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService,
                           DWORD dwFlags, DWORD_PTR dwContext) {
  std::shared_ptr<InternetSession> session = FindHandleOf<InternetSession>(hInternet);
  if (session == nullptr) return nullptr;
  if (TextOf(lpszServerName).empty() || dwService != INTERNET_SERVICE_HTTP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connect = std::make_shared<InternetConnection>(session, dwContext);
  connect->server = lpszServerName;
  connect->port = nServerPort;
  connect->user = TextOf(lpszUserName);
  connect->password = TextOf(lpszPassword);
  // AddHandle sets the object's handle, which NotifyCreated then reports, so the order matters.
  // Passing a copy of the pointer keeps `connect` usable for that call.
  HINTERNET handle = AddHandle(connect);
  connect->NotifyCreated();
  return handle;
}

// The whole tree leaves the table first, so later lookups of these handles fail even while the
// callbacks run. `closed` keeps the objects alive until the last callback has returned.
BOOL InternetCloseHandle(HINTERNET hInternet) {
  auto closed = RemoveHandleTree(hInternet);
  if (closed.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stop every transfer first, so none waits for the callbacks below.
  for (const auto& object : closed) object->Cancel();
  // RemoveHandleTree puts children before parents, so a request reports its closing before its
  // connection, and the connection before its session.
  for (const auto& object : closed) {
    HINTERNET handle = object->handle();
    object->Notify(INTERNET_STATUS_HANDLE_CLOSING, &handle, sizeof handle);
  }
  return TRUE;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET hInternet,
                                                    INTERNET_STATUS_CALLBACK lpfnInternetCallback) {
  std::shared_ptr<InternetObject> object = FindHandle(hInternet);
  // Null cannot signal failure, because it is also the value for having no callback. FindHandle
  // has already set the error.
  if (object == nullptr) return INTERNET_INVALID_STATUS_CALLBACK;
  return object->SetCallback(lpfnInternetCallback);
}
