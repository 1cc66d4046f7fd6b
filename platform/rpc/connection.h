// One end of a connected stream socket that carries frames (frame.h). A connection is
// used by one thread at a time. Any error other than a time-out closes it, and so does
// a send that times out in the middle of its frame: after a malformed frame or a failed
// write the two ends can no longer agree on where a frame begins, and closing this
// one connection is all a server needs to do about it.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/rpc/deadline.h"

class Connection {
 public:
  Connection() = default;
  // Takes ownership of `fd`, a connected stream socket in blocking mode.
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection() { Close(); }
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // For poll; -1 when closed.
  int fd() const { return fd_; }
  void Close();

  // Sends one frame, header and payload in one write (further writes only when the
  // socket takes part of it), waiting up to `timeout_ms` (0: only what the socket takes
  // at once; kInfinite) for the socket to take all of it: a peer that stops reading
  // holds up its sender that long.
  // E_INVALIDARG (the connection stays open) for a payload over kMaxFramePayload;
  // RPC_E_DISCONNECTED when the peer has gone; ERROR_TIMEOUT as an HRESULT when the
  // time ran out. After a time-out the connection stays open when none of the frame
  // went out, and is closed when part of it did, since the peer could no longer tell
  // where the next frame begins.
  HRESULT Send(std::string_view payload, int timeout_ms = kInfinite);

  // Receives exactly one frame into *payload, waiting up to `timeout_ms` (0: only what
  // has arrived; kInfinite). Bytes that arrive after the frame are kept for the next
  // call. The connection holds only bytes that have arrived, at most one frame and one
  // read of the socket (64 KiB) beyond it, and gives a large buffer back once its frame
  // is read. Errors: ERROR_TIMEOUT as an HRESULT (the connection stays open, a partial
  // frame is kept); RPC_E_DISCONNECTED when the peer closed between frames or the
  // connection is closed; RPC_E_INVALID_DATAPACKET for garbage, an oversized length or
  // a peer that closed in the middle of a frame; E_OUTOFMEMORY (closed) when there was
  // no memory for the frame.
  HRESULT Receive(std::string* payload, int timeout_ms);

  // True when Receive would return at once on what has been read already (a whole
  // frame, or bytes that are not one); poll cannot see such bytes.
  bool HasBufferedResult() const;

 private:
  HRESULT Fail(HRESULT hr);
  // Receive without its guard against a failed allocation.
  HRESULT ReceiveFrame(std::string* payload, int timeout_ms);
  // Adds `count` bytes that arrived for the frame of `frame_size` bytes being read.
  void Append(const char* bytes, size_t count, size_t frame_size);

  int fd_ = -1;
  std::string input_;  // bytes read and not yet returned
};
