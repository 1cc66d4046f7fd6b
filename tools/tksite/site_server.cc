#include "tools/tksite/site_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "tools/tksite/site_path.h"
#include "tools/tksite/site_response.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request head longer than this is answered with 400; it also bounds what is read
// ahead of a held answer.
constexpr size_t kMaxHead = 64 * 1024;

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

struct SiteServer::Connection {
  int fd = -1;
  std::string input;
  std::string output;
  std::string held;  // an answer waiting for `due`
  bool holding = false;
  Clock::time_point due;
  bool close_after = false;  // no further request is read; close once the output is sent
  bool read_closed = false;  // the peer will send nothing more
  bool broken = false;
};

SiteServer::SiteServer(const std::string& root, const std::string& address_text) : address_(address_text) {
  char resolved[PATH_MAX];
  if (::realpath(root.c_str(), resolved) == nullptr) ThrowErrno("cannot serve " + root);
  struct stat info;
  if (::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    ThrowErrno("cannot serve " + root);
  }
  root_ = resolved;

  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t size = sizeof address;
  if (::inet_pton(AF_INET, address_.c_str(), &address.sin_addr) != 1) {
    errno = EINVAL;
    ThrowErrno("cannot listen on " + address_);
  }
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (stop_fd_ < 0 || listen_fd_ < 0 ||
      ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    int error = errno;
    if (stop_fd_ >= 0) ::close(stop_fd_);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    errno = error;
    ThrowErrno("cannot listen on " + address_);
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

SiteServer::~SiteServer() { Stop(); }

std::string SiteServer::Url(std::string_view path) const {
  return "http://" + address_ + ":" + std::to_string(port_) + std::string(path);
}

void SiteServer::SetDelay(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  if (delay.count() > 0) {
    delays_[path] = delay;
  } else {
    delays_.erase(path);
  }
}

std::vector<SiteRequest> SiteServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void SiteServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

bool SiteServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return logged_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

void SiteServer::Stop() {
  std::call_once(stopped_, [this] {
    uint64_t one = 1;
    (void)::write(stop_fd_, &one, sizeof one);
    thread_.join();
    ::close(listen_fd_);
    ::close(stop_fd_);
  });
}

void SiteServer::Log(SiteRequest request) {
  {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(request));
  }
  logged_.notify_all();
}

std::chrono::milliseconds SiteServer::DelayFor(std::string_view target) const {
  std::lock_guard lock(mutex_);
  auto delay = delays_.find(PathOfTarget(target));
  return delay == delays_.end() ? std::chrono::milliseconds(0) : delay->second;
}

void SiteServer::Run() {
  std::vector<Connection> connections;
  std::vector<pollfd> fds;
  for (;;) {
    int timeout = -1;
    Clock::time_point now = Clock::now();
    fds.assign({{stop_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}});
    for (const Connection& connection : connections) {
      short events = 0;
      if (!connection.read_closed && !connection.close_after &&
          connection.input.size() < kMaxHead) {
        events |= POLLIN;
      }
      if (!connection.output.empty()) events |= POLLOUT;
      fds.push_back({connection.fd, events, 0});
      if (connection.holding) {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(connection.due - now).count();
        int until_due = static_cast<int>(std::max<decltype(wait)>(wait, 0));
        timeout = timeout < 0 ? until_due : std::min(timeout, until_due);
      }
    }
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;

    now = Clock::now();
    for (size_t i = 0; i < connections.size(); ++i) {
      Connection& connection = connections[i];
      short revents = fds[i + 2].revents;
      // A hang-up or error means the peer can take no answer any more.
      if (revents & (POLLHUP | POLLERR)) connection.broken = true;
      if (revents & POLLIN) Receive(connection);
      Process(connection, now);
      Flush(connection);
    }
    std::erase_if(connections, [](const Connection& connection) {
      bool finished = connection.output.empty() && !connection.holding &&
                      (connection.close_after || connection.read_closed);
      if (connection.broken || finished) ::close(connection.fd);
      return connection.broken || finished;
    });
    if (fds[1].revents & POLLIN) Accept(connections);
  }
  for (const Connection& connection : connections) ::close(connection.fd);
}

void SiteServer::Accept(std::vector<Connection>& connections) {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Each answer goes out in one write; without this, a keep-alive client's next
    // request would wait for a delayed ACK.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ++connections_;
    connections.emplace_back().fd = fd;
  }
}

void SiteServer::Receive(Connection& connection) {
  char buffer[16384];
  while (connection.input.size() < kMaxHead) {
    ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      connection.input.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      connection.read_closed = true;
      return;
    } else {
      if (errno != EAGAIN && errno != EINTR) connection.broken = true;
      return;
    }
  }
}

void SiteServer::Flush(Connection& connection) {
  while (!connection.broken && !connection.output.empty()) {
    ssize_t sent = ::send(connection.fd, connection.output.data(), connection.output.size(),
                          MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      connection.output.erase(0, static_cast<size_t>(sent));
    } else if (errno == EAGAIN) {
      return;
    } else if (errno != EINTR) {
      connection.broken = true;
    }
  }
}

void SiteServer::Process(Connection& connection, Clock::time_point now) {
  if (connection.holding) {
    if (now < connection.due) return;
    connection.output += connection.held;
    connection.held.clear();
    connection.holding = false;
  }
  while (!connection.close_after) {
    size_t end = connection.input.find("\r\n\r\n");
    if (end == std::string::npos && connection.input.size() < kMaxHead) return;
    SiteRequest request;
    bool parsed = end != std::string::npos &&
                  ParseRequestHead(std::string_view(connection.input).substr(0, end), request);
    SiteResponse response = !parsed                                    ? MalformedRequestResponse()
                            : refuse_head_ && request.method == "HEAD" ? MethodNotAllowedResponse()
                                                                       : AnswerRequest(root_, request);
    connection.input.erase(0, end == std::string::npos ? connection.input.size() : end + 4);
    request.status = response.status;
    std::chrono::milliseconds delay = DelayFor(request.target);
    Log(std::move(request));
    connection.close_after = response.close;
    if (delay.count() > 0) {
      connection.held = std::move(response.bytes);
      connection.holding = true;
      connection.due = now + delay;
      return;
    }
    connection.output += response.bytes;
  }
}
