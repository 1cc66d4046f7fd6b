// A request handle: one HTTP exchange answered by the network through the session's
// connections, or by the per-user cache for a cache-only session or request. A GET
// answered by the network with a 2xx status is stored in the cache once it has been
// read to the end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/inet/curl_transfer.h"
#include "platform/inet/inet_cache.h"
#include "platform/inet/session.h"

class InternetRequest : public InternetObject {
 public:
  static constexpr Kind kKind = Kind::kRequest;

  // `parent` is the session or connection the request was opened through; the
  // exchange starts with the session's agent and proxy settings.
  InternetRequest(std::shared_ptr<InternetSession> session, const InternetObject& parent, DWORD_PTR context,
          DWORD flags);

  // What Send sends; the added headers collect in exchange.headers.
  HttpExchange exchange;

  // ERROR_SUCCESS once the response headers are in.
  DWORD Send(const std::vector<std::string>& extra_headers, std::string body);
  // Fills the buffer or reads to the end (*read 0 at the end).
  DWORD Read(char* buffer, DWORD size, DWORD* read);
  // The answer's headers; null before a successful Send.
  const ResponseHead* head() const { return answered_ ? &head_ : nullptr; }
  void Cancel() override;

 private:
  bool FromCache() const;
  DWORD AnswerFromCache();
  void KeepForCache(const char* data, size_t size, bool at_end);

  const std::shared_ptr<InternetSession> session_;
  const DWORD flags_;
  std::unique_ptr<CurlTransfer> transfer_;  // null when answered by the cache
  std::optional<CachedResponse> cached_;
  size_t cached_read_ = 0;
  ResponseHead head_;
  bool answered_ = false;
  bool keeping_ = false;  // collecting the body for the cache
  std::string kept_;
};
