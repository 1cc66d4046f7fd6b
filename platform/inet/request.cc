/*
 * Runs one HTTP exchange for a request handle, either over a CurlTransfer or from a stored cache
 * entry; flags fixed at construction settle which. Send must succeed before Read gives data, since
 * it sets answered_, which also makes head() non-null. Network reads also pass through
 * KeepForCache, which collects the body and stores it once a short read shows the end.
 */
#include "platform/inet/request.h"

#include <algorithm>
#include <cstring>

namespace {
// Bodies beyond this size are not kept in memory for the cache.
constexpr size_t kMaxKeptBytes = size_t{64} << 20;
}  // namespace

InternetRequest::InternetRequest(std::shared_ptr<InternetSession> session, const InternetObject& parent,
                 DWORD_PTR context, DWORD flags)
    : InternetObject(kKind, parent.handle(), context, parent.callback()),
      session_(std::move(session)),
      flags_(flags) {
  exchange.agent = session_->agent;
  exchange.access_type = session_->access_type;
  exchange.proxy = session_->proxy;
  exchange.proxy_bypass = session_->proxy_bypass;
  exchange.follow_redirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  if (!FromCache()) {
    transfer_ = std::make_unique<CurlTransfer>(
        session_->pool,
        [this](DWORD status, const void* info, DWORD length) { Notify(status, info, length); });
  }
}

bool InternetRequest::FromCache() const {
  return session_->cache_only() || (flags_ & INTERNET_FLAG_FROM_CACHE) != 0;
}

void InternetRequest::Cancel() {
  if (transfer_ != nullptr) transfer_->Cancel();
}

DWORD InternetRequest::Send(const std::vector<std::string>& extra_headers, std::string body) {
  // A failed resend must not leave the previous answer visible through head() or Read.
  answered_ = keeping_ = false;
  kept_.clear();
  if (FromCache()) return AnswerFromCache();
  // The copy keeps extra_headers and the body out of exchange, so a second Send starts from the
  // same stored headers.
  HttpExchange send = exchange;
  send.headers.insert(send.headers.end(), extra_headers.begin(), extra_headers.end());
  send.body = std::move(body);
  DWORD error = transfer_->Start(send);
  if (error != ERROR_SUCCESS) return error;
  head_ = transfer_->head();
  answered_ = true;
  keeping_ = exchange.verb == "GET" && head_.status / 100 == 2 &&
             (flags_ & INTERNET_FLAG_NO_CACHE_WRITE) == 0;
  return ERROR_SUCCESS;
}

DWORD InternetRequest::AnswerFromCache() {
  if (exchange.verb != "GET" && exchange.verb != "HEAD") return ERROR_FILE_NOT_FOUND;
  cached_ = CacheLookup(exchange.url);
  if (!cached_) return ERROR_FILE_NOT_FOUND;
  head_ = ResponseHead{};
  head_.status = cached_->status;
  if (!cached_->content_type.empty()) {
    head_.headers.emplace_back("Content-Type", cached_->content_type);
  }
  head_.headers.emplace_back("Content-Length", std::to_string(cached_->body.size()));
  // Cleared only after Content-Length was taken, so HEAD reports the full size while Read gives 0
  // bytes at once.
  if (exchange.verb == "HEAD") cached_->body.clear();
  cached_read_ = 0;
  answered_ = true;
  return ERROR_SUCCESS;
}

DWORD InternetRequest::Read(char* buffer, DWORD size, DWORD* read) {
  *read = 0;
  if (!answered_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (cached_) {
    size_t count = std::min<size_t>(size, cached_->body.size() - cached_read_);
    std::memcpy(buffer, cached_->body.data() + cached_read_, count);
    cached_read_ += count;
    *read = static_cast<DWORD>(count);
    return ERROR_SUCCESS;
  }
  size_t count = 0;
  DWORD error = transfer_->Read(buffer, size, &count);
  if (error != ERROR_SUCCESS) {
    // A body cut off by an error must not be stored as whole.
    keeping_ = false;
    return error;
  }
  *read = static_cast<DWORD>(count);
  // A short read marks the end. An 8192-byte body read 4096 at a time is stored only by the third
  // read, which gives 0; a read with size 0 proves nothing.
  KeepForCache(buffer, count, size > 0 && count < size);
  return ERROR_SUCCESS;
}

void InternetRequest::KeepForCache(const char* data, size_t size, bool at_end) {
  if (!keeping_) return;
  // Tested before appending: a body of exactly 67108864 bytes is still stored, while one byte more
  // gives up the copy.
  if (kept_.size() + size > kMaxKeptBytes) {
    keeping_ = false;
    kept_.clear();
    return;
  }
  kept_.append(data, size);
  if (!at_end) return;
  const std::string* type = head_.Find("Content-Type");
  CacheStore(exchange.url, kept_, type != nullptr ? *type : "", head_.status);
  keeping_ = false;
  kept_.clear();
}
