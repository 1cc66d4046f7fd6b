#include "platform/rpc/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/rpc/deadline.h"
#include "platform/rpc/frame.h"

namespace {

HRESULT SocketError(int error) {
  if (error == EPIPE || error == ECONNRESET || error == ENOTCONN) return RPC_E_DISCONNECTED;
  return HRESULT_FROM_WIN32(Win32ErrorFromErrno(error));
}

}  // namespace

Connection::Connection(Connection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), input_(std::move(other.input_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    input_ = std::move(other.input_);
  }
  return *this;
}

void Connection::Close() {
  // Shut down first: a duplicate of the descriptor (a watch on it) must not keep the
  // connection open for the peer.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  input_.clear();
}

HRESULT Connection::Fail(HRESULT hr) {
  Close();
  return hr;
}

HRESULT Connection::Send(std::string_view payload, int timeout_ms) {
  if (payload.size() > kMaxFramePayload) return E_INVALIDARG;
  if (fd_ < 0) return RPC_E_DISCONNECTED;
  char header[kFrameHeaderSize];
  WriteFrameHeader(static_cast<uint32_t>(payload.size()), header);
  iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(payload.data()), payload.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  const size_t total = sizeof header + payload.size();
  size_t left = total;
  // Started only when the socket does not take the whole frame at once, so the usual
  // send costs one call.
  std::optional<Deadline> deadline;
  while (left > 0) {
    // sendmsg rather than writev for MSG_NOSIGNAL: a vanished peer is an error, not
    // SIGPIPE. MSG_DONTWAIT so that a full socket is waited for with poll, in time.
    ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(SocketError(errno));
      if (!deadline) deadline.emplace(timeout_ms);
      pollfd waiting = {fd_, POLLOUT, 0};
      int ready = ::poll(&waiting, 1, deadline->RemainingMs());
      if (ready < 0 && errno != EINTR) return Fail(SocketError(errno));
      if (ready == 0) {
        const HRESULT timed_out = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        return left == total ? timed_out : Fail(timed_out);
      }
      continue;
    }
    left -= static_cast<size_t>(n);
    // Step past what the socket took.
    while (message.msg_iovlen > 0 && static_cast<size_t>(n) >= message.msg_iov->iov_len) {
      n -= static_cast<ssize_t>(message.msg_iov->iov_len);
      ++message.msg_iov;
      --message.msg_iovlen;
    }
    if (message.msg_iovlen > 0) {
      message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + n;
      message.msg_iov->iov_len -= static_cast<size_t>(n);
    }
  }
  return S_OK;
}

HRESULT Connection::Receive(std::string* payload, int timeout_ms) {
  Deadline deadline(timeout_ms);
  while (true) {
    if (fd_ < 0) return RPC_E_DISCONNECTED;
    DecodedFrame frame = DecodeFrame(input_);
    if (frame.status == FrameStatus::kComplete) {
      payload->assign(frame.payload);
      input_.erase(0, frame.size);
      return S_OK;
    }
    if (frame.status == FrameStatus::kMalformed) return Fail(RPC_E_INVALID_DATAPACKET);
    input_.reserve(frame.size);

    // Read first and wait only when nothing is there: a server is usually here because
    // poll already said the socket is readable, so one call costs one read.
    char buffer[64 * 1024];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      input_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return Fail(input_.empty() ? RPC_E_DISCONNECTED : RPC_E_INVALID_DATAPACKET);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(SocketError(errno));

    pollfd waiting = {fd_, POLLIN, 0};
    int ready = ::poll(&waiting, 1, deadline.RemainingMs());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Fail(SocketError(errno));
    }
    if (ready == 0) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  }
}

bool Connection::HasBufferedResult() const {
  return DecodeFrame(input_).status != FrameStatus::kIncomplete;
}
