// A small HTTP server on 127.0.0.1 for the tests: canned answers by path, every
// request recorded, connections counted (to see keep-alive at work), and bodies that
// can arrive slowly or answers that wait, so a test can close a handle mid-transfer.
// It speaks plain HTTP, or HTTPS through a transport such as TestTlsTransport. Request
// heads are read as the site server (tools/tksite) reads them; a test that needs a
// folder of files served uses that server itself.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tools/tksite/site_request.h"

struct TestResponse {
  enum class Pace {
    kAtOnce,  // headers and body in one write
    kDrip,    // the first 4096 bytes at once, the rest 1024 bytes at a time, slowly
    kHold,    // nothing until the client goes away (or a few seconds pass)
  };
  int status = 200;
  std::string reason = "OK";
  std::string content_type = "text/plain";
  std::vector<std::string> headers;  // further "Name: value" lines
  std::string body;
  Pace pace = Pace::kAtOnce;
};

// A request as it arrived, with the status it was answered with.
using SeenRequest = SiteRequest;

// One accepted connection's byte stream.
class TestChannel {
 public:
  virtual ~TestChannel() = default;
  // As recv: the bytes read, 0 at the end, negative on an error.
  virtual ssize_t Receive(char* buffer, size_t size) = 0;
  virtual bool SendAll(std::string_view data) = 0;
};

// Turns each accepted socket (which stays the server's) into a channel.
class TestTransport {
 public:
  virtual ~TestTransport() = default;
  virtual const char* scheme() const = 0;  // of the server's addresses
  // Null when the connection cannot be set up (a refused handshake); runs on the
  // connection's own thread.
  virtual std::unique_ptr<TestChannel> Open(int fd) = 0;
};

class TestHttpServer {
 public:
  // Without a transport the server speaks plain HTTP.
  explicit TestHttpServer(std::shared_ptr<TestTransport> transport = nullptr);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Answers requests for `target` (path and query); others get 404.
  void Serve(const std::string& target, TestResponse response);
  std::string Url(std::string_view target) const;
  int port() const { return port_; }

  // Closes the listening socket and every connection.
  void Stop();

  // Connections accepted, those whose handshake failed included.
  int connections() const { return connections_; }
  std::vector<SeenRequest> requests() const;
  void WaitForRequests(size_t count) const;

 private:
  void AcceptLoop();
  void ServeConnection(int fd);
  void Converse(int fd, TestChannel& channel);
  // The route's answer for `target`, or 404.
  TestResponse ResponseFor(const std::string& target) const;
  bool Answer(int fd, TestChannel& channel, const SeenRequest& request, const TestResponse& response);
  // Waits up to `milliseconds` for the stop signal or for the peer to close `fd` (seen
  // on the socket itself, below any transport); true when either happened.
  bool WaitForEnd(int fd, int milliseconds) const;

  const std::shared_ptr<TestTransport> transport_;
  int listen_fd_ = -1;
  int stop_fd_ = -1;  // an eventfd, readable once Stop was called
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::map<std::string, TestResponse> routes_;  // guarded by mutex_
  std::vector<SeenRequest> seen_;               // guarded by mutex_
  std::vector<int> open_fds_;                   // guarded by mutex_
  std::vector<std::thread> workers_;            // guarded by mutex_
  bool stopped_ = false;                        // guarded by mutex_
};
