// For tests: the resources of a process. The heap this process has in use, and limits
// on the address space and the open files of a running process, this one (pid 0) or
// another of the same user, so that a test can make memory or descriptors run out
// in a real server.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes this process has allocated and not freed, as its allocator counts them.
inline size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The address space the process has mapped now (VmSize), in bytes; 0 when it cannot
// be read.
inline size_t AddressSpaceInUse(pid_t pid) {
  const std::string path = "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/status";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  char buffer[1024];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  const size_t at = text.find("VmSize:");
  if (at == std::string::npos) return 0;
  return std::strtoull(text.c_str() + at + 7, nullptr, 10) * 1024;
}

// Limits the process's address space to what it maps now and `headroom` bytes more:
// a mapping beyond that fails as it does when memory runs out. A sanitized process
// maps its shadow memory when it starts, so its limit can be set only once it runs.
inline bool LimitAddressSpace(pid_t pid, size_t headroom) {
  const size_t in_use = AddressSpaceInUse(pid);
  if (in_use == 0) return false;
  rlimit limit{};
  if (::prlimit(pid, RLIMIT_AS, nullptr, &limit) != 0) return false;
  limit.rlim_cur = in_use + headroom;
  return ::prlimit(pid, RLIMIT_AS, &limit, nullptr) == 0;
}

// Takes the address-space limit away again (up to the hard limit).
inline bool LiftAddressSpaceLimit(pid_t pid) {
  rlimit limit{};
  if (::prlimit(pid, RLIMIT_AS, nullptr, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return ::prlimit(pid, RLIMIT_AS, &limit, nullptr) == 0;
}

// How many descriptors the process has open; 0 when that cannot be read.
inline size_t OpenDescriptorCount(pid_t pid) {
  const std::string folder = "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/fd";
  std::error_code error;
  size_t count = 0;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

// Sets the process's limit on open descriptors to `count`. Those open already stay
// open; a new one is given out only while a number below `count` is free.
inline bool LimitOpenFiles(pid_t pid, rlim_t count) {
  rlimit limit{};
  if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
  limit.rlim_cur = count;
  return ::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}
