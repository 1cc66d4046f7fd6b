#include "platform/rpc/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/rpc/deadline.h"

HRESULT FileLock::Acquire(const std::string& path, int timeout_ms) {
  Release();
  // O_CLOEXEC: a server started while the lock is held must not inherit it.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
  // flock cannot time out, so try without blocking and back off between tries.
  Deadline deadline(timeout_ms);
  int pause_ms = 1;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      HRESULT hr = HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
      ::close(fd);
      return hr;
    }
    int left = deadline.RemainingMs();
    if (left == 0) {
      ::close(fd);
      return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(left == kInfinite ? pause_ms : std::min(pause_ms, left)));
    pause_ms = std::min(pause_ms * 2, 50);
  }
  fd_ = fd;
  return S_OK;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
