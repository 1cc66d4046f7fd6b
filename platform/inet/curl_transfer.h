// One HTTP exchange over libcurl, driven on the calling thread: Start sends the request
// and returns once the last response's headers are in (redirects followed), Read then
// hands out the body. Cancel may be called from any other thread; the transfer then
// fails at once (ERROR_INTERNET_OPERATION_CANCELLED) and stays failed.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/inet/connection_pool.h"
#include "platform/inet/wininet.h"

struct HttpExchange {
  std::string url;
  std::string verb = "GET";
  bool http10 = false;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  bool follow_redirects = true;
  std::string user;
  std::string password;
  std::string agent;
  DWORD access_type = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string proxy_bypass;
};

struct ResponseHead {
  DWORD status = 0;
  std::string status_text;
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order

  // The first header of that name (compared without regard to case), or null.
  const std::string* Find(std::string_view name) const;
};

// Receives the INTERNET_STATUS_* progress of a transfer.
using StatusSink = std::function<void(DWORD status, const void* info, DWORD length)>;

class CurlTransfer {
 public:
  CurlTransfer(std::shared_ptr<ConnectionPool> pool, StatusSink sink);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // ERROR_SUCCESS once the headers are in, whatever the status; a WinINet error
  // otherwise. A second Start sends the exchange afresh.
  DWORD Start(const HttpExchange& exchange);
  // Fills `buffer` or reads to the end of the body (*read 0 at the end).
  DWORD Read(char* buffer, size_t size, size_t* read);
  void Cancel();

  const ResponseHead& head() const { return head_; }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int OnPrerequest(void* self, char* primary_ip, char* local_ip, int primary_port,
                          int local_port);
  static CURLcode OnSslContext(CURL* easy, void* ssl_ctx, void* self);

  void Configure(const HttpExchange& exchange);
  void EndHeaderBlock();
  std::string Resolve(const std::string& location) const;
  void Detach();
  template <class Enough>
  DWORD Drive(Enough enough, bool* waited = nullptr);
  void Notify(DWORD status, const std::string& text);

  std::shared_ptr<ConnectionPool> pool_;
  StatusSink sink_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* header_list_ = nullptr;
  std::atomic<bool> cancelled_{false};
  bool follow_redirects_ = true;
  bool head_complete_ = false;
  bool finished_ = false;
  DWORD error_ = ERROR_SUCCESS;
  DWORD header_bytes_ = 0;
  bool new_connection_ = false;  // a socket was opened for this request
  ResponseHead head_;
  std::string body_;  // received, not read yet
  std::string user_trust_;  // the user's trusted certificates (PEM), read at Start
};
