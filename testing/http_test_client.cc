/*
 * Speaks HTTP/1.x over a blocking socket. Received bytes gather in one buffer, from which each
 * answer is cut; bytes beyond it stay there for the next read, so several answers may arrive
 * together. The checks for a closed or silent connection look at that buffer before the socket,
 * since leftover bytes mean that the server did send something.
 */
#include "testing/http_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int kReadTimeoutSeconds = 10;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// The match is exact, so the name must be given in lower case. An absent header and an empty one
// both give "".
std::string HttpAnswer::Header(const std::string& lower_case_name) const {
  auto header = headers.find(lower_case_name);
  return header == headers.end() ? "" : header->second;
}

HttpTestClient::HttpTestClient(int port, const std::string& host) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  timeval timeout{kReadTimeoutSeconds, 0};
  // The checks run in order and stop at the first failure, which leaves fd_ at -1 and connected()
  // false. The timeout bounds each receive, not a whole answer, so a server that trickles bytes
  // can take longer.
  if (fd_ < 0 || ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 || ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
}

HttpTestClient::~HttpTestClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool HttpTestClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the peer into an error here, where SIGPIPE would end the test program.
    ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool HttpTestClient::Fill() {
  char buffer[16384];
  ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
  // Zero is the end of the stream and a negative result an error or the timeout; callers can't
  // tell them apart.
  if (got <= 0) return false;
  pending_.append(buffer, static_cast<size_t>(got));
  return true;
}

std::optional<HttpAnswer> HttpTestClient::Read(bool with_body) {
  size_t end;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill()) return std::nullopt;
  }
  // Keeps the line break of the last header, so that every line in the loop below ends in one; the
  // erase also drops the blank line.
  std::string head = pending_.substr(0, end + 2);
  pending_.erase(0, end + 4);

  HttpAnswer answer;
  size_t line_end = head.find("\r\n");
  std::string status_line = head.substr(0, line_end);
  // "HTTP/1.1 200" has 12 characters and its code starts at offset 9, so the size check keeps atoi
  // inside the text.
  if (!status_line.starts_with("HTTP/1.") || status_line.size() < 12) return std::nullopt;
  answer.status = std::atoi(status_line.c_str() + 9);
  for (size_t begin = line_end + 2; begin < head.size(); begin = line_end + 2) {
    line_end = head.find("\r\n", begin);
    std::string line = head.substr(begin, line_end - begin);
    size_t colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // Skips the spaces after the colon only. When a name repeats, the later value replaces the
    // earlier one.
    size_t value = line.find_first_not_of(' ', colon + 1);
    answer.headers[Lower(line.substr(0, colon))] =
        value == std::string::npos ? "" : line.substr(value);
  }
  if (with_body) {
    // Without a Content-Length this is 0: the body is empty and any bytes after the head stay in
    // pending_.
    size_t length = std::strtoul(answer.Header("content-length").c_str(), nullptr, 10);
    while (pending_.size() < length) {
      if (!Fill()) return std::nullopt;
    }
    answer.body = pending_.substr(0, length);
    pending_.erase(0, length);
  }
  return answer;
}

std::optional<HttpAnswer> HttpTestClient::Request(std::string_view method,
                                                  std::string_view target) {
  std::string request = std::string(method) + " " + std::string(target) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  if (!Send(request)) return std::nullopt;
  // A HEAD answer may carry the Content-Length of a body that is not sent; waiting for it would
  // run into the timeout.
  return Read(method != "HEAD");
}

bool HttpTestClient::ClosedByServer() {
  if (!pending_.empty()) return false;
  char byte;
  // Waits for the server, up to the read timeout. Only an orderly close gives 0; a byte, an error
  // or the timeout makes it false.
  return ::recv(fd_, &byte, 1, 0) == 0;
}

bool HttpTestClient::NothingArrived() {
  if (!pending_.empty()) return false;
  // The zero timeout makes poll return at once. A closed connection also counts as readable, so it
  // gives false here.
  pollfd fd{fd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) == 0;
}
