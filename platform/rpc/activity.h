// The wait at the top of a server's loop: one poll over the listening socket and the
// open connections.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/rpc/connection.h"
#include "platform/rpc/endpoint.h"

struct Activity {
  bool accept = false;                 // a peer waits on the listener: call Accept
  std::vector<size_t> connections;     // indices of connections to call Receive on
};

// Waits up to `timeout_ms` (kInfinite) until the listener (may be null) has a peer
// waiting or one of `connections` has something for Receive: data, a frame already
// read, or a closed peer. Closed connections are skipped. S_OK with *activity filled
// in; ERROR_TIMEOUT as an HRESULT when nothing happened. Receive with a time-out of 0
// on a reported connection does not block, though it may find only part of a frame.
HRESULT WaitForActivity(const Listener* listener, std::span<const Connection* const> connections,
                        int timeout_ms, Activity* activity);
