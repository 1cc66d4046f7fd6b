// The serving loop of a local server: one thread (the caller's) accepts peers on the
// server's endpoint and serves every connection's calls, each over a channel of its
// own (channel.h). A connection that closes, however it closes, gives back every
// reference its peer held; then the disconnect handler is called with the peer's id
// (CurrentCallPeer() in the peer's calls), so the server can free what the peer left
// open.
//
// While the thread waits on one peer (for the reply to a call it made, such as an
// event, or for the socket to take a message) every other peer waits too, so a peer
// may keep it waiting kPeerTimeoutMs at most (as Channel::Create counts it). A peer
// that takes longer is dropped: its connection is closed and handled as above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/rpc/channel.h"
#include "platform/rpc/endpoint.h"

// Far longer than a peer that answers ever takes, even on a loaded machine, and short
// enough for the others to bear.
constexpr int kPeerTimeoutMs = 3000;

class ObjectServer {
 public:
  ObjectServer() = default;
  ObjectServer(const ObjectServer&) = delete;
  ObjectServer& operator=(const ObjectServer&) = delete;

  // Serves `name` (Listener::Listen and its errors).
  HRESULT Listen(std::string_view name);

  // Called on the serving thread once per closed connection, after its references
  // were released.
  void SetDisconnectHandler(std::function<void(uint64_t peer)> handler) { on_disconnect_ = std::move(handler); }

  // Waits up to `timeout_ms` (kInfinite) for a new peer or a message, and handles what
  // came. S_OK when something happened, ERROR_TIMEOUT as an HRESULT when nothing did.
  HRESULT ServeOnce(int timeout_ms);

  // Open connections.
  size_t connection_count() const { return channels_.size(); }

 private:
  // Drops the closed channels and tells the handler.
  void ForgetClosed();

  Listener listener_;
  std::vector<std::shared_ptr<Channel>> channels_;
  uint64_t next_peer_ = 1;
  std::function<void(uint64_t)> on_disconnect_;
};
