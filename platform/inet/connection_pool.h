// The kept-alive connections of one session. libcurl keeps connections in a multi
// handle; a transfer borrows one multi handle (with the connections it holds) for its
// lifetime and gives it back, so the session's next transfer reuses the connection.
// Borrowing and returning are thread-safe; a borrowed handle is used by one thread.
#pragma once

#include <curl/curl.h>

#include <mutex>
#include <vector>

class ConnectionPool {
 public:
  ConnectionPool() = default;
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // An idle multi handle, or a new one; null when libcurl cannot make one.
  CURLM* Borrow();
  // Takes back a handle with no transfer added; keeps a few, closes the rest.
  void Return(CURLM* multi);

 private:
  std::mutex mutex_;
  std::vector<CURLM*> idle_;  // guarded by mutex_
};

// Initialises libcurl once per process.
void InitCurlOnce();
