// A server's endpoint: the Unix stream socket "<name>.sock" in the run folder
// (run_folder.h). One server serves a name at a time; the server accepts peers of one
// user only.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/rpc/connection.h"

// S_OK when the peer of the connected socket `fd` runs as `allowed_uid` (by
// SO_PEERCRED, what the kernel recorded when the peer connected), E_ACCESSDENIED when
// it runs as another user.
HRESULT CheckPeerUser(int fd, uid_t allowed_uid);

class Listener {
 public:
  Listener() = default;
  ~Listener() { Close(); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds and listens on `name`'s socket; peers not running as `allowed_uid` will be
  // refused. A socket file nobody accepts on (left by a server that was killed) is
  // replaced. HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) when another server is serving
  // the name, or something other than a socket has its file; E_ACCESSDENIED when the
  // run folder is not private; E_INVALIDARG for an invalid name.
  HRESULT Listen(std::string_view name, uid_t allowed_uid = ::getuid());

  // Accepts one peer, waiting up to `timeout_ms` (0: only one already waiting;
  // kInfinite). ERROR_TIMEOUT as an HRESULT when none came. A peer of another user is
  // closed at once and E_ACCESSDENIED returned; the listener goes on.
  HRESULT Accept(Connection* connection, int timeout_ms);

  // Stops listening and removes the socket file, unless another server has since put
  // its own in its place.
  void Close();

  bool is_listening() const { return fd_ >= 0; }
  // For poll; -1 when closed.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  uid_t allowed_uid_ = 0;
  std::string name_;
  std::string path_;
  dev_t device_ = 0;  // identity of the socket file this listener bound
  ino_t inode_ = 0;
};

// Connects to the server listening on `name`. HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)
// when nobody serves it (no socket file, or one nobody accepts on); E_ACCESSDENIED when
// the run folder is not private.
HRESULT Connect(std::string_view name, Connection* connection);
