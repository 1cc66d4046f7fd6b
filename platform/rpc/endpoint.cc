#include "platform/rpc/endpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "platform/base/trace.h"
#include "platform/rpc/deadline.h"
#include "platform/rpc/file_lock.h"
#include "platform/rpc/run_folder.h"

namespace {

// Claiming or giving up a socket file takes microseconds; this only bounds a wait on
// a server that was stopped while holding the listen lock.
constexpr int kListenLockTimeoutMs = 10000;

HRESULT ErrnoResult() { return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno)); }

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Connects a new socket to `path`: the socket, or -1 with errno set.
int ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, &address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// With the listen lock held: removes the socket file at `path` when no server accepts
// on it. S_OK when the file is gone (bind may be tried again).
HRESULT RemoveStaleSocket(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? S_OK : ErrnoResult();
  if (!S_ISSOCK(st.st_mode)) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
  int probe = ConnectTo(path);
  if (probe >= 0) {
    ::close(probe);
    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
  }
  if (errno != ECONNREFUSED) return errno == ENOENT ? S_OK : ErrnoResult();
  Trace("rpc: replacing stale socket %s", path.c_str());
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ErrnoResult();
  return S_OK;
}

}  // namespace

HRESULT CheckPeerUser(int fd, uid_t allowed_uid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return ErrnoResult();
  if (peer.uid == allowed_uid) return S_OK;
  Trace("rpc: refused peer pid %d of user %u", static_cast<int>(peer.pid), static_cast<unsigned>(peer.uid));
  return E_ACCESSDENIED;
}

HRESULT Listener::Listen(std::string_view name, uid_t allowed_uid) {
  Close();
  std::string path, lock_path;
  HRESULT hr = ServerFilePath(name, ServerFile::kSocket, &path);
  if (SUCCEEDED(hr)) hr = ServerFilePath(name, ServerFile::kListenLock, &lock_path);
  if (FAILED(hr)) return hr;
  sockaddr_un address;
  if (!MakeAddress(path, &address)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

  // Servers decide under the listen lock whether a socket file is stale, so two of
  // them never both replace it.
  FileLock lock;
  hr = lock.Acquire(lock_path, kListenLockTimeoutMs);
  if (FAILED(hr)) return hr;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return ErrnoResult();
  int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE) {
    hr = RemoveStaleSocket(path);
    if (SUCCEEDED(hr)) bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (SUCCEEDED(hr) && bound != 0) hr = ErrnoResult();
  struct stat st;
  if (SUCCEEDED(hr) && ::listen(fd, SOMAXCONN) != 0) hr = ErrnoResult();
  if (SUCCEEDED(hr) && ::lstat(path.c_str(), &st) != 0) hr = ErrnoResult();
  if (FAILED(hr)) {
    // A bound socket file that never listened would look stale; take it away again.
    if (bound == 0) ::unlink(path.c_str());
    ::close(fd);
    return hr;
  }
  fd_ = fd;
  allowed_uid_ = allowed_uid;
  name_ = name;
  path_ = path;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return S_OK;
}

HRESULT Listener::Accept(Connection* connection, int timeout_ms) {
  if (fd_ < 0) return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
  Deadline deadline(timeout_ms);
  while (true) {
    pollfd waiting = {fd_, POLLIN, 0};
    int ready = ::poll(&waiting, 1, deadline.RemainingMs());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ErrnoResult();
    if (ready == 0) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    // The accepted socket is in blocking mode (accept4 does not pass O_NONBLOCK on).
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return ErrnoResult();
    }
    HRESULT hr = CheckPeerUser(fd, allowed_uid_);
    if (FAILED(hr)) {
      ::close(fd);
      return hr;
    }
    *connection = Connection(fd);
    return S_OK;
  }
}

void Listener::Close() {
  if (fd_ < 0) return;
  std::string lock_path;
  FileLock lock;
  struct stat st;
  // With the socket gone (the run folder removed, say) there is nothing to remove, and the
  // folder is not made again only to take the lock.
  if (::lstat(path_.c_str(), &st) == 0 && SUCCEEDED(ServerFilePath(name_, ServerFile::kListenLock, &lock_path)) &&
      SUCCEEDED(lock.Acquire(lock_path, kListenLockTimeoutMs))) {
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
      ::unlink(path_.c_str());
    }
  }
  ::close(fd_);
  fd_ = -1;
}

HRESULT Connect(std::string_view name, Connection* connection) {
  std::string path;
  HRESULT hr = ServerFilePath(name, ServerFile::kSocket, &path);
  if (FAILED(hr)) return hr;
  int fd = ConnectTo(path);
  if (fd < 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    return ErrnoResult();
  }
  *connection = Connection(fd);
  return S_OK;
}
