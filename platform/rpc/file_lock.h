// An exclusive lock on a file (flock). The lock belongs to the open file, so it goes
// when its holder closes it or dies in any way: a lock file left behind by a killed
// process never blocks anyone. Lock files are never removed, since removing one while
// another process waits on it would let a third lock a new file of the same name.
#pragma once

#include <string>

#include "platform/base/hresult.h"

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens `path` (creating it with mode 0600, never through a link) and locks it,
  // waiting up to `timeout_ms` (or kInfinite) while another holds it. ERROR_TIMEOUT as
  // an HRESULT when the time runs out.
  HRESULT Acquire(const std::string& path, int timeout_ms);
  void Release();

 private:
  int fd_ = -1;
};
