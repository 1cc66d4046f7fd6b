#include "platform/inet/connection_pool.h"

namespace {
// Enough for the few requests a session has in flight at once.
constexpr size_t kMaxIdle = 4;
}  // namespace

void InitCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

ConnectionPool::~ConnectionPool() {
  for (CURLM* multi : idle_) curl_multi_cleanup(multi);
}

CURLM* ConnectionPool::Borrow() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      CURLM* multi = idle_.back();
      idle_.pop_back();
      return multi;
    }
  }
  InitCurlOnce();
  return curl_multi_init();
}

void ConnectionPool::Return(CURLM* multi) {
  {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) {
      idle_.push_back(multi);
      return;
    }
  }
  curl_multi_cleanup(multi);
}
