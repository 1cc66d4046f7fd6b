#include "platform/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "platform/base/path.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

std::atomic<int> fault_countdown{0};
std::atomic<bool> fault_fired{false};

// True when the armed fault falls on this step.
bool StepFails() {
  int n = fault_countdown.load();
  if (n <= 0) return false;
  if (fault_countdown.fetch_sub(1) != 1) return false;
  fault_fired = true;
  return true;
}

DWORD LastError() { return Win32ErrorFromErrno(errno); }

int CreateExclusive(const std::string& path) {
  if (StepFails()) {
    errno = ENOSPC;
    return -1;
  }
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

DWORD WriteAll(int fd, const char* data, size_t size) {
  if (StepFails()) return ERROR_DISK_FULL;
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return ERROR_SUCCESS;
}

DWORD Sync(int fd) {
  if (StepFails()) return ERROR_DISK_FULL;
  return ::fsync(fd) == 0 ? ERROR_SUCCESS : LastError();
}

DWORD SyncFolderOf(const std::string& path) {
  std::string folder = SplitPath(path).dir;
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  DWORD error = Sync(fd);
  ::close(fd);
  return error;
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += digits[generator() % 36];
  return suffix;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

DWORD AtomicFileWriter::Open() {
  PathParts parts = SplitPath(target_);
  // A name beginning with "." in the same folder, so the rename stays on one file system.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = parts.dir + "." + parts.fname + parts.ext + "." + RandomSuffix() + ".tmp";
    fd_ = CreateExclusive(candidate);
    if (fd_ >= 0) {
      temp_path_ = candidate;
      buffer_.reserve(kBufferSize);
      return ERROR_SUCCESS;
    }
    if (errno != EEXIST) break;
  }
  error_ = LastError();
  return error_;
}

DWORD AtomicFileWriter::Flush() {
  if (error_ == ERROR_SUCCESS && !buffer_.empty()) error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return error_;
}

DWORD AtomicFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0 && error_ == ERROR_SUCCESS) error_ = ERROR_INVALID_HANDLE;
  if (error_ != ERROR_SUCCESS) return error_;
  if (buffer_.size() + size > kBufferSize) {
    if (Flush() != ERROR_SUCCESS) return error_;
    if (size >= kBufferSize) return error_ = WriteAll(fd_, static_cast<const char*>(data), size);
  }
  buffer_.append(static_cast<const char*>(data), size);
  return ERROR_SUCCESS;
}

DWORD AtomicFileWriter::Commit() {
  if (fd_ < 0 && error_ == ERROR_SUCCESS) error_ = ERROR_INVALID_HANDLE;
  if (Flush() == ERROR_SUCCESS) error_ = Sync(fd_);
  if (error_ == ERROR_SUCCESS && ::close(fd_) != 0) error_ = LastError();
  fd_ = -1;
  if (error_ == ERROR_SUCCESS) {
    if (StepFails()) {
      error_ = ERROR_DISK_FULL;
    } else if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
      error_ = LastError();
    } else {
      temp_path_.clear();
      // The new file is in place and whole. Flushing the folder makes the rename
      // durable; its failure is not reported, since the old file is gone either way and
      // a reported error must mean the old file is as it was.
      SyncFolderOf(target_);
    }
  }
  Discard();
  return error_;
}

DWORD ReplaceFileAtomically(const std::string& path, std::string_view content) {
  AtomicFileWriter writer(path);
  DWORD error = writer.Open();
  if (error == ERROR_SUCCESS) error = writer.Write(content.data(), content.size());
  if (error == ERROR_SUCCESS) error = writer.Commit();
  return error;
}

DWORD CreateNewFile(const std::string& path, std::string_view content) {
  int fd = CreateExclusive(path);
  if (fd < 0) return LastError();
  DWORD error = WriteAll(fd, content.data(), content.size());
  if (error == ERROR_SUCCESS) error = Sync(fd);
  if (::close(fd) != 0 && error == ERROR_SUCCESS) error = LastError();
  return error;
}

DWORD ReplaceWithLink(const std::string& existing, const std::string& target) {
  PathParts parts = SplitPath(target);
  std::string temp = parts.dir + "." + parts.fname + parts.ext + "." + RandomSuffix() + ".lnk";
  if (StepFails()) return ERROR_DISK_FULL;
  if (::link(existing.c_str(), temp.c_str()) != 0) return LastError();
  DWORD error = ERROR_SUCCESS;
  if (StepFails()) {
    error = ERROR_DISK_FULL;
  } else if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = LastError();
  }
  if (error != ERROR_SUCCESS) {
    ::unlink(temp.c_str());
    return error;
  }
  SyncFolderOf(target);
  return ERROR_SUCCESS;
}

DWORD CreateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return ERROR_SUCCESS;
  return errno == EEXIST ? ERROR_ALREADY_EXISTS : LastError();
}

DWORD DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? ERROR_SUCCESS : LastError();
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void FailFileStepForTesting(int n) {
  fault_fired = false;
  fault_countdown = n;
}

bool FileFaultFiredForTesting() { return fault_fired; }
