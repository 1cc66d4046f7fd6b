/*
 * Answers HTTP requests on a loopback port, with one thread accepting and one more for each
 * connection. A connection's thread reads a head, drops the body, looks up the route, records the
 * request and then answers, and repeats this while the connection is kept alive. The mutex guards
 * the routes, the recorded requests, the open sockets and the worker list, and is not held during
 * socket reads and writes. Stop signals through an eventfd that nobody reads, so it stays readable
 * for every poll, then shuts down the open sockets and joins the threads.
 */
#include "testing/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr size_t kDripFirst = 4096;
constexpr size_t kDripPiece = 1024;
// The pause comes before each later piece: a body of 10240 bytes has 6144 left after the first
// 4096, so six pieces and about 120 ms while the client stays quiet.
constexpr int kDripPauseMilliseconds = 20;
constexpr int kHoldMilliseconds = 5000;

class PlainChannel final : public TestChannel {
 public:
  explicit PlainChannel(int fd) : fd_(fd) {}
  ssize_t Receive(char* buffer, size_t size) override { return ::recv(fd_, buffer, size, 0); }
  bool SendAll(std::string_view data) override {
    while (!data.empty()) {
      // send may take only part of the data, so the loop goes on with the rest.
      ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

 private:
  const int fd_;
};

// HTTP/1.0 closes unless the client asks for keep-alive; other versions stay open unless it asks
// for close.
bool KeepsAlive(const SeenRequest& request) {
  std::string connection = request.Header("Connection");
  if (request.version == "HTTP/1.0") return strcasecmp(connection.c_str(), "keep-alive") == 0;
  return strcasecmp(connection.c_str(), "close") != 0;
}

}  // namespace

TestHttpServer::TestHttpServer(std::shared_ptr<TestTransport> transport)
    : transport_(std::move(transport)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  // The port stays 0, so the system picks a free one, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listen_fd_, 16) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::abort();
  }
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the descriptors set up above.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  // The threads poll stop_fd_, so it is closed only after Stop has joined them.
  Stop();
  ::close(stop_fd_);
}

void TestHttpServer::Serve(const std::string& target, TestResponse response) {
  std::lock_guard lock(mutex_);
  routes_[target] = std::move(response);
}

std::string TestHttpServer::Url(std::string_view target) const {
  std::string scheme = transport_ != nullptr ? transport_->scheme() : "http";
  return scheme + "://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<SeenRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void TestHttpServer::WaitForRequests(size_t count) const {
  std::unique_lock lock(mutex_);
  // Waits without a time limit. A request counts once its head and body are read, possibly before
  // its answer is sent.
  arrived_.wait(lock, [&] { return seen_.size() >= count; });
}

void TestHttpServer::Stop() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    // A second call returns here, as when the destructor follows an explicit Stop.
    if (stopped_) return;
    stopped_ = true;
    uint64_t one = 1;
    (void)::write(stop_fd_, &one, sizeof one);
    // A listed descriptor is still open, because ServeConnection unlists and closes it under this
    // same mutex; the shutdown ends a blocked read.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  // Once the acceptor has ended, no further worker can be added to the list taken below.
  acceptor_.join();
  ::close(listen_fd_);
  {
    std::lock_guard lock(mutex_);
    // Joined outside the lock, because each worker needs the mutex to finish.
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
}

bool TestHttpServer::WaitForEnd(int fd, int milliseconds) const {
  pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
  if (::poll(fds, fd < 0 ? 1 : 2, milliseconds) <= 0) return false;
  if (fds[0].revents != 0) return true;
  char byte;
  // Peeking leaves a waiting byte for the next Receive. Such a byte means the peer is still there,
  // so the result is false, even before the time is up.
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

void TestHttpServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 || fds[0].revents != 0) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ++connections_;
    std::lock_guard lock(mutex_);
    // Listed before its thread starts, so that the thread finds the entry when it removes it.
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { ServeConnection(fd); });
  }
}

void TestHttpServer::ServeConnection(int fd) {
  // A write to a peer that went away fails rather than raising SIGPIPE: a transport's
  // library may write without MSG_NOSIGNAL.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  if (transport_ == nullptr) {
    PlainChannel channel(fd);
    Converse(fd, channel);
  } else if (std::unique_ptr<TestChannel> channel = transport_->Open(fd)) {
    Converse(fd, *channel);
  }
  // The channel is already destroyed here, so its destructor ran while the socket was still open.
  std::lock_guard lock(mutex_);
  open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
  ::close(fd);
}

void TestHttpServer::Converse(int fd, TestChannel& channel) {
  std::string pending;
  char buffer[8192];
  for (bool open = true; open;) {
    size_t end = pending.find("\r\n\r\n");
    if (end == std::string::npos) {
      ssize_t got = channel.Receive(buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, static_cast<size_t>(got));
      continue;
    }
    // A head the site server would refuse is answered all the same, as far as it was read.
    SeenRequest request;
    ParseRequestHead(std::string_view(pending).substr(0, end), request);
    // What follows the blank line stays in `pending`, as body or next request. For "GET /
    // HTTP/1.1" alone, `end` is 14 and 18 bytes go.
    pending.erase(0, end + 4);
    // A body is read and dropped.
    size_t body = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    while (pending.size() < body) {
      ssize_t got = channel.Receive(buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, static_cast<size_t>(got));
    }
    // If the peer ended early, with 60 of 100 bytes sent, only those 60 are erased and the request
    // is still answered.
    pending.erase(0, std::min(body, pending.size()));
    const TestResponse response = ResponseFor(request.target);
    request.status = response.status;
    {
      // Recorded before the answer goes out, so a client that has its answer will find the request
      // in requests().
      std::lock_guard lock(mutex_);
      seen_.push_back(request);
    }
    arrived_.notify_all();
    open = Answer(fd, channel, request, response) && KeepsAlive(request);
  }
}

TestResponse TestHttpServer::ResponseFor(const std::string& target) const {
  std::lock_guard lock(mutex_);
  auto route = routes_.find(target);
  // Returns a copy, so Serve may replace the route while this answer is still being sent.
  if (route != routes_.end()) return route->second;
  TestResponse missing;
  missing.status = 404;
  missing.reason = "Not Found";
  missing.body = "no such page";
  return missing;
}

bool TestHttpServer::Answer(int fd, TestChannel& channel, const SeenRequest& request, const TestResponse& response) {
  // When the hold runs out with neither a stop nor a closed peer, the answer is sent in one write
  // like kAtOnce.
  if (response.pace == TestResponse::Pace::kHold && WaitForEnd(fd, kHoldMilliseconds)) {
    return false;
  }
  std::string version = request.version == "HTTP/1.0" ? "HTTP/1.0" : "HTTP/1.1";
  std::string head = version + " " + std::to_string(response.status) + " " + response.reason +
                     "\r\nContent-Type: " + response.content_type +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nConnection: " + (KeepsAlive(request) ? "keep-alive" : "close") + "\r\n";
  for (const std::string& header : response.headers) head += header + "\r\n";
  head += "\r\n";
  // HEAD gets the same headers, the body's length included, but no body.
  if (request.method == "HEAD") return channel.SendAll(head);
  if (response.pace != TestResponse::Pace::kDrip) return channel.SendAll(head + response.body);
  std::string_view body = response.body;
  size_t first = std::min(kDripFirst, body.size());
  if (!channel.SendAll(head + std::string(body.substr(0, first)))) return false;
  for (body.remove_prefix(first); !body.empty();) {
    // The pause also watches for the end, so a client closing mid-transfer stops the drip before
    // the next piece.
    if (WaitForEnd(fd, kDripPauseMilliseconds)) return false;
    size_t piece = std::min(kDripPiece, body.size());
    if (!channel.SendAll(body.substr(0, piece))) return false;
    body.remove_prefix(piece);
  }
  return true;
}
