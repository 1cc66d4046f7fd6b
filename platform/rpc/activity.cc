#include "platform/rpc/activity.h"

#include <poll.h>

#include <cerrno>

#include "platform/rpc/deadline.h"

HRESULT WaitForActivity(const Listener* listener, std::span<const Connection* const> connections,
                        int timeout_ms, Activity* activity) {
  std::vector<pollfd> waiting;
  waiting.reserve(connections.size() + 1);
  // A negative descriptor makes poll skip an entry, so index i + 1 stays connection i.
  waiting.push_back({listener != nullptr ? listener->fd() : -1, POLLIN, 0});
  bool buffered = false;
  for (const Connection* connection : connections) {
    waiting.push_back({connection->fd(), POLLIN, 0});
    buffered = buffered || (connection->is_open() && connection->HasBufferedResult());
  }
  // A frame already read is ready now; still look at the sockets, without waiting.
  Deadline deadline(buffered ? 0 : timeout_ms);
  int ready;
  do {
    ready = ::poll(waiting.data(), waiting.size(), deadline.RemainingMs());
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));

  *activity = Activity();
  activity->accept = waiting[0].revents != 0;
  for (size_t i = 0; i < connections.size(); ++i) {
    bool open = connections[i]->is_open();
    if (open && (waiting[i + 1].revents != 0 || connections[i]->HasBufferedResult())) {
      activity->connections.push_back(i);
    }
  }
  return activity->accept || !activity->connections.empty() ? S_OK : HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}
