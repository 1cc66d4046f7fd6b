// The serving loop of a local server: one thread (the caller's) accepts peers on the
// server's endpoint and serves every connection's calls, each over a channel of its
// own (channel.h). A connection that closes, however it closes, gives back every
// reference its peer held; then the disconnect handler is called with the peer's id
// (CurrentCallPeer() in the peer's calls), so the server can free what the peer left
// open.
//
// Open files: connections may take all of the process's descriptors (RLIMIT_NOFILE)
// but kDescriptorsKeptFree, which stay for the server's own files. A peer that arrives
// when no more may be open is served all the same, and the connection heard from
// least recently is dropped, as if its peer had gone. When accepting finds no
// descriptor free at all, the connections heard from least recently are dropped
// until the count is back under that limit, and the listener is left alone for
// kAcceptBackoffMs, so that a limit nothing can lift costs no CPU.
//
// While the thread waits on one peer (for the reply to a call it made, such as an
// event, or for the socket to take a message) every other peer waits too, so a peer
// may keep it waiting kPeerTimeoutMs at most (as Channel::Create counts it). A peer
// that takes longer is dropped: its connection is closed and handled as above.
#pragma once

#include <chrono>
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
  static constexpr size_t kDescriptorsKeptFree = 32;
  static constexpr int kAcceptBackoffMs = 100;

  ObjectServer() = default;
  ObjectServer(const ObjectServer&) = delete;
  ObjectServer& operator=(const ObjectServer&) = delete;

  // Serves `name` (Listener::Listen and its errors).
  HRESULT Listen(std::string_view name);

  // Called on the serving thread once per closed connection, after its references
  // were released.
  void SetDisconnectHandler(std::function<void(uint64_t peer)> handler) { on_disconnect_ = std::move(handler); }

  // Waits up to `timeout_ms` (kInfinite) for a new peer or a message, and handles what
  // came. S_OK when something happened, ERROR_TIMEOUT as an HRESULT when nothing did,
  // E_OUTOFMEMORY when there was no memory to finish (the next call goes on).
  HRESULT ServeOnce(int timeout_ms);

  // Open connections.
  size_t connection_count() const { return peers_.size(); }

 private:
  struct Peer {
    std::shared_ptr<Channel> channel;
    uint64_t last_heard;  // the activity count when it was last served or accepted
  };

  HRESULT Serve(int timeout_ms);
  void AcceptPeer();
  // Closes the connections heard from least recently until at most `keep` are open.
  void DropLeastRecentlyHeard(size_t keep);
  // Drops the closed channels and tells the handler.
  void ForgetClosed();

  Listener listener_;
  std::vector<Peer> peers_;
  uint64_t activity_ = 0;
  uint64_t next_peer_ = 1;
  std::chrono::steady_clock::time_point accept_again_{};  // the listener's back-off
  std::function<void(uint64_t)> on_disconnect_;
};
