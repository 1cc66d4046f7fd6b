/*
 * Runs one wait-and-serve round per ServeOnce call: wait on the listener and all peers, serve the
 * channels with activity, accept a newcomer, then remove closed channels. A rising activity count
 * stamps each peer when it is accepted or served, and that order decides who is dropped when
 * descriptors run short.
 */
#include "platform/rpc/object_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>
#include <new>

#include "platform/base/trace.h"
#include "platform/rpc/activity.h"
#include "platform/rpc/deadline.h"

namespace {

// How many connections may be open under the process's open-file limit now.
size_t ConnectionLimit() {
  // Read on each call, so a changed limit counts at once. A limit of 1024 gives 992 connections;
  // 33 or less gives 1, so a newcomer always has a place.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<size_t>::max();
  }
  const size_t descriptors = static_cast<size_t>(limit.rlim_cur);
  return descriptors > ObjectServer::kDescriptorsKeptFree + 1 ? descriptors - ObjectServer::kDescriptorsKeptFree
                                                             : 1;
}

}  // namespace

HRESULT ObjectServer::Listen(std::string_view name) { return listener_.Listen(name); }

HRESULT ObjectServer::ServeOnce(int timeout_ms) {
  try {
    return Serve(timeout_ms);
  } catch (const std::bad_alloc&) {
    Trace("rpc: no memory to serve; trying again");
    return E_OUTOFMEMORY;
  }
}

HRESULT ObjectServer::Serve(int timeout_ms) {
  // Entry i belongs to peers_[i], which is how the indices from the wait find their peer.
  std::vector<const Connection*> connections;
  for (const Peer& peer : peers_) connections.push_back(&peer.channel->connection());
  // While backing off, the wait ends when the listener may be looked at again.
  const auto now = std::chrono::steady_clock::now();
  const bool backing_off = now < accept_again_;
  if (backing_off) {
    // Rounded up: 0.4 ms left becomes 1, where 0 would make the loop spin until the back-off ends.
    const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(accept_again_ - now).count());
    timeout_ms = timeout_ms == kInfinite ? left : std::min(timeout_ms, left);
  }
  Activity activity;
  HRESULT hr = WaitForActivity(backing_off ? nullptr : &listener_, connections, timeout_ms, &activity);
  // A timeout lands here as well, so channels closed in the meantime are still cleaned up.
  if (FAILED(hr)) {
    ForgetClosed();
    return hr;
  }
  // Served first, so the indices still name the channels the wait saw.
  for (size_t index : activity.connections) {
    Peer& peer = peers_[index];
    peer.last_heard = ++activity_;
    std::shared_ptr<Channel> channel = peer.channel;
    channel->ServeIncoming(0);
  }
  if (activity.accept) AcceptPeer();
  ForgetClosed();
  return S_OK;
}

void ObjectServer::AcceptPeer() {
  Connection connection;
  HRESULT hr = listener_.Accept(&connection, 0);
  if (hr == HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES)) {
    Trace("rpc: no descriptor free for a new peer; backing off");
    // With 500 peers under a limit of 992 this keeps 499, and with 1000 it keeps 991, so a
    // descriptor can come free even below the limit. With no peers it keeps 0.
    DropLeastRecentlyHeard(std::min(peers_.size(), ConnectionLimit()) - (peers_.empty() ? 0 : 1));
    accept_again_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAcceptBackoffMs);
    return;
  }
  if (FAILED(hr)) return;
  uint64_t id = next_peer_++;
  Trace("rpc: peer %llu connected", static_cast<unsigned long long>(id));
  peers_.push_back(Peer{Channel::Create(std::move(connection), id, kPeerTimeoutMs), ++activity_});
  // The newcomer has the highest stamp and so sorts last; older connections go first.
  DropLeastRecentlyHeard(ConnectionLimit());
}

void ObjectServer::DropLeastRecentlyHeard(size_t keep) {
  std::vector<Peer*> open;
  for (Peer& peer : peers_) {
    if (peer.channel->is_open()) open.push_back(&peer);
  }
  if (open.size() <= keep) return;
  std::sort(open.begin(), open.end(), [](const Peer* a, const Peer* b) { return a->last_heard < b->last_heard; });
  // With 5 open and 3 to keep, the two lowest stamps are closed. Their entries stay in peers_
  // until ForgetClosed.
  for (size_t i = 0; i < open.size() - keep; ++i) {
    Trace("rpc: dropping peer %llu, heard from least recently, at the open-file limit",
          static_cast<unsigned long long>(open[i]->channel->peer_id()));
    // Held here: closing releases the peer's references, whose destructors may run.
    std::shared_ptr<Channel> channel = open[i]->channel;
    channel->Close();
  }
}

void ObjectServer::ForgetClosed() {
  std::vector<uint64_t> closed;
  std::erase_if(peers_, [&](const Peer& peer) {
    if (peer.channel->is_open()) return false;
    closed.push_back(peer.channel->peer_id());
    return true;
  });
  // The handler runs after the erase, so connection_count() no longer includes the peers it is
  // told about.
  for (uint64_t peer : closed) {
    Trace("rpc: peer %llu disconnected", static_cast<unsigned long long>(peer));
    if (on_disconnect_) on_disconnect_(peer);
  }
}
