// Serves the files of one folder over HTTP/1.1 on a loopback address (127.0.0.1 unless
// told another, such as 127.0.0.2 for a second host), for loopback tests and the demo:
// GET and HEAD (or GET alone, refusing HEAD), keep-alive, 404 for what is not there and 403 for paths that
// would leave the folder. Every request is logged, and answers for chosen paths can be
// held back for a while (to let a client's time-out fire).
//
// The server runs on a thread of its own, one event loop for every connection, from
// construction until Stop or destruction. Every method may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/tksite/site_request.h"

class SiteServer {
 public:
  // Serves `root` on an ephemeral port of `address` (an IPv4 address in dotted form).
  // Throws std::system_error when the folder cannot be resolved or the listening socket
  // cannot be set up.
  explicit SiteServer(const std::string& root, const std::string& address = "127.0.0.1");
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  int port() const { return port_; }
  // "http://ADDRESS:PORT" followed by `path` ("/index.html").
  std::string Url(std::string_view path) const;

  // Holds every answer to a request for `path` (a target without its query, as sent:
  // "/media/level2.html") for `delay` before sending it; zero removes the delay. While
  // an answer is held its connection reads no further request; other connections are
  // served meanwhile.
  void SetDelay(const std::string& path, std::chrono::milliseconds delay);

  // With `refuse` on, HEAD requests are answered 405 (and their connection closed), as
  // some servers do; GET is served as before.
  void RefuseHead(bool refuse) { refuse_head_ = refuse; }

  // Every request received, in order of arrival, each with the status it was answered
  // with; logged when it arrives, before a held answer is sent.
  std::vector<SiteRequest> requests() const;
  void ClearRequests();
  // True once at least `count` requests are logged; false when `timeout` passes first.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

  // Connections accepted so far (keep-alive shows as fewer connections than requests).
  int connections() const { return connections_; }

  // Closes the listening socket and every connection, dropping held answers. Waits for
  // the server thread to end; calling it again does nothing.
  void Stop();

 private:
  struct Connection;

  void Run();
  void Accept(std::vector<Connection>& connections);
  // Reads what has arrived, up to the most one head may take.
  static void Receive(Connection& connection);
  // Answers what `connection` has received, as far as no held answer is in the way.
  void Process(Connection& connection, std::chrono::steady_clock::time_point now);
  // Sends what the socket takes now; the rest waits for the socket to be writable.
  static void Flush(Connection& connection);
  void Log(SiteRequest request);
  std::chrono::milliseconds DelayFor(std::string_view target) const;

  std::string root_;  // canonical
  std::string address_;
  std::atomic<bool> refuse_head_{false};
  int listen_fd_ = -1;
  int stop_fd_ = -1;  // an eventfd, readable once Stop was called
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::once_flag stopped_;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable logged_;
  std::map<std::string, std::chrono::milliseconds, std::less<>> delays_;  // guarded by mutex_
  std::vector<SiteRequest> log_;                                          // guarded by mutex_
};
