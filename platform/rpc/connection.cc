#include "platform/rpc/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "platform/rpc/deadline.h"
#include "platform/rpc/frame.h"

namespace {

// The most one read takes from the socket.
constexpr size_t kReadSize = 64 * 1024;
// A buffer larger than this is given back once the frame it grew for has been read.
constexpr size_t kKeptCapacity = 2 * kReadSize;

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
  try {
    return ReceiveFrame(payload, timeout_ms);
  } catch (const std::bad_alloc&) {
    // No memory for this frame: this connection goes, the process goes on.
    return Fail(E_OUTOFMEMORY);
  }
}

HRESULT Connection::ReceiveFrame(std::string* payload, int timeout_ms) {
  Deadline deadline(timeout_ms);
  while (true) {
    if (fd_ < 0) return RPC_E_DISCONNECTED;
    DecodedFrame frame = DecodeFrame(input_);
    if (frame.status == FrameStatus::kComplete) {
      payload->assign(frame.payload);
      input_.erase(0, frame.size);
      if (input_.capacity() > kKeptCapacity) input_.shrink_to_fit();
      return S_OK;
    }
    if (frame.status == FrameStatus::kMalformed) return Fail(RPC_E_INVALID_DATAPACKET);

    // Read first and wait only when nothing is there: a server is usually here because
    // poll already said the socket is readable, so one call costs one read. Without a
    // time-out the read itself waits: a caller awaiting a reply would find nothing yet,
    // and a read that blocks costs one call where a read, a poll and a read cost three.
    char buffer[kReadSize];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, timeout_ms == kInfinite ? 0 : MSG_DONTWAIT);
    if (n > 0) {
      Append(buffer, static_cast<size_t>(n), frame.size);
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

void Connection::Append(const char* bytes, size_t count, size_t frame_size) {
  // Grown for the bytes that came, doubling, but never past the frame being read and
  // one more read: a length in a header costs nothing until its bytes arrive.
  const size_t needed = input_.size() + count;
  if (needed > input_.capacity()) {
    input_.reserve(std::max(needed, std::min(2 * input_.capacity(), frame_size + kReadSize)));
  }
  input_.append(bytes, count);
}

bool Connection::HasBufferedResult() const {
  return DecodeFrame(input_).status != FrameStatus::kIncomplete;
}
