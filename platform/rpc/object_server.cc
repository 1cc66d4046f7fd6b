#include "platform/rpc/object_server.h"

#include "platform/base/trace.h"
#include "platform/rpc/activity.h"

HRESULT ObjectServer::Listen(std::string_view name) { return listener_.Listen(name); }

HRESULT ObjectServer::ServeOnce(int timeout_ms) {
  std::vector<const Connection*> connections;
  for (const auto& channel : channels_) connections.push_back(&channel->connection());
  Activity activity;
  HRESULT hr = WaitForActivity(&listener_, connections, timeout_ms, &activity);
  if (FAILED(hr)) {
    ForgetClosed();
    return hr;
  }
  // Served first, so the indices still name the channels the wait saw.
  for (size_t index : activity.connections) {
    std::shared_ptr<Channel> channel = channels_[index];
    channel->ServeIncoming(0);
  }
  if (activity.accept) {
    Connection connection;
    if (SUCCEEDED(listener_.Accept(&connection, 0))) {
      uint64_t peer = next_peer_++;
      Trace("rpc: peer %llu connected", static_cast<unsigned long long>(peer));
      channels_.push_back(Channel::Create(std::move(connection), peer, kPeerTimeoutMs));
    }
  }
  ForgetClosed();
  return S_OK;
}

void ObjectServer::ForgetClosed() {
  std::vector<uint64_t> closed;
  std::erase_if(channels_, [&](const std::shared_ptr<Channel>& channel) {
    if (channel->is_open()) return false;
    closed.push_back(channel->peer_id());
    return true;
  });
  for (uint64_t peer : closed) {
    Trace("rpc: peer %llu disconnected", static_cast<unsigned long long>(peer));
    if (on_disconnect_) on_disconnect_(peer);
  }
}
