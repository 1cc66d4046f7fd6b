#include "platform/base/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>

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
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // The umask may have taken the owner's own bits away; put back exactly 0600.
  if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = error;
    return -1;
  }
  return fd;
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

constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kSuffixLength = 12;
constexpr std::string_view kTemporaryExtension = ".tmp";

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string suffix;
  for (size_t i = 0; i < kSuffixLength; ++i) suffix += kSuffixDigits[generator() % kSuffixDigits.size()];
  return suffix;
}

// The start of the names of `target`'s temporaries within its folder. A name
// beginning with "." in the same folder, so the rename stays on one file system.
std::string TemporaryPrefix(const PathParts& target) { return "." + target.fname + target.ext + "."; }

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kSuffixLength + kTemporaryExtension.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(kTemporaryExtension)) return false;
  std::string_view suffix = name.substr(prefix.size(), kSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return kSuffixDigits.find(c) != std::string_view::npos; });
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Marks the just created temporary at `path` as a living writer's. False when a sweep
// removed it between its creation and the lock (it took the file for a dead writer's).
bool LockAsLiving(int fd, const std::string& path) {
  int locked;
  while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  // A file system without flock: a sweep cannot lock the file either, so it leaves it.
  if (locked != 0) return true;
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

// Removes the temporary `name` in the folder `dir` if it is stale: a regular file of
// this user that nobody holds locked.
bool RemoveIfStale(int dir, const char* name) {
  int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened, named;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(opened, named)) {
    // Unlinked while locked: a writer that created the file meanwhile waits for the
    // lock and then finds its name gone.
    removed = ::unlinkat(dir, name, 0) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  // Removed while still locked, so that the name is never a sweep's to take.
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

DWORD AtomicFileWriter::Open() {
  PathParts parts = SplitPath(target_);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = parts.dir + TemporaryPrefix(parts) + RandomSuffix() + std::string(kTemporaryExtension);
    fd_ = CreateExclusive(candidate);
    if (fd_ >= 0) {
      if (!LockAsLiving(fd_, candidate)) {
        ::close(fd_);
        fd_ = -1;
        errno = EEXIST;
        continue;
      }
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
  // The file stays open, and so locked, until it is renamed: a sweep must not take it
  // for a dead writer's. Once it is flushed to disk, closing it can report nothing new.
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
  // Closed on every path: an unlinked file that stays open keeps its space taken.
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

int RemoveStaleTemporaryFiles(const std::string& target) {
  PathParts parts = SplitPath(target);
  const std::string prefix = TemporaryPrefix(parts);
  DIR* folder = ::opendir(parts.dir.empty() ? "." : parts.dir.c_str());
  if (folder == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (IsTemporaryName(entry->d_name, prefix) && RemoveIfStale(::dirfd(folder), entry->d_name)) ++removed;
  }
  ::closedir(folder);
  return removed;
}

namespace {

// Writes `content` into the new file `path` and flushes it; a failure removes the file,
// which would stand in the way of the next try.
DWORD WriteNewFile(const std::string& path, std::string_view content) {
  int fd = CreateExclusive(path);
  if (fd < 0) return LastError();
  DWORD error = WriteAll(fd, content.data(), content.size());
  if (error == ERROR_SUCCESS) error = Sync(fd);
  if (::close(fd) != 0 && error == ERROR_SUCCESS) error = LastError();
  if (error != ERROR_SUCCESS) ::unlink(path.c_str());
  return error;
}

}  // namespace

DWORD CreateNewFile(const std::string& path, std::string_view content) {
  // Written whole under a temporary name and then given its own, so that nobody sees the
  // file before it is complete, and this process holds no descriptor of it once others
  // may open it: closing one would drop the record locks other threads hold on the file.
  const PathParts parts = SplitPath(path);
  const std::string temp = parts.dir + TemporaryPrefix(parts) + RandomSuffix() + std::string(kTemporaryExtension);
  DWORD error = WriteNewFile(temp, content);
  if (error != ERROR_SUCCESS) return error;
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return ERROR_SUCCESS;
  }
  const int link_error = errno;
  ::unlink(temp.c_str());
  if (link_error == EEXIST) return ERROR_FILE_EXISTS;
  // A file system without hard links: the file is made in place.
  if (link_error == EPERM || link_error == EOPNOTSUPP) return WriteNewFile(path, content);
  errno = link_error;
  return LastError();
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

namespace {

struct FolderMode {
  mode_t mode;
  bool whatever_the_umask;
};

// The folder above `folder`; empty when there is none to go up to.
std::string ParentFolder(const std::string& folder) {
  std::string parent = SplitPath(folder).dir;
  while (parent.size() > 1 && parent.back() == kPathSeparator) parent.pop_back();
  return parent == folder ? std::string() : parent;
}

DWORD MakeFolder(const std::string& folder, FolderMode mode) {
  if (::mkdir(folder.c_str(), mode.mode) != 0) return errno == EEXIST ? ERROR_ALREADY_EXISTS : LastError();
  if (mode.whatever_the_umask && ::chmod(folder.c_str(), mode.mode) != 0) return LastError();
  return ERROR_SUCCESS;
}

// Makes `folder`, first making the missing folders above it. ERROR_ALREADY_EXISTS when
// something is at `folder` already, whatever it is.
DWORD MakeFolderAndParents(const std::string& folder, FolderMode mode) {
  DWORD error = MakeFolder(folder, mode);
  if (error != ERROR_FILE_NOT_FOUND) return error;
  // A folder above is missing, or is a link to nothing.
  const std::string parent = ParentFolder(folder);
  if (parent.empty()) return ERROR_PATH_NOT_FOUND;
  error = MakeFolderAndParents(parent, mode);
  if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return error;
  error = MakeFolder(folder, mode);
  return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error;
}

DWORD CreateFolders(const std::string& path, FolderMode mode) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  DWORD error = MakeFolderAndParents(folder, mode);
  if (error != ERROR_ALREADY_EXISTS) return error;
  // Followed through a link: a link to a folder of this user is as good as the folder.
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

}  // namespace

DWORD CreatePrivateFolders(const std::string& path) { return CreateFolders(path, {0700, true}); }

DWORD CreateUserFolders(const std::string& path) { return CreateFolders(path, {0755, false}); }

DWORD DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? ERROR_SUCCESS : LastError();
}

DWORD MoveFileNoReplace(const std::string& existing, const std::string& target) {
  return ::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? ERROR_SUCCESS
                                                                                                   : LastError();
}

bool CanReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return file;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FailFileStepForTesting(int n) {
  fault_fired = false;
  fault_countdown = n;
}

bool FileFaultFiredForTesting() { return fault_fired; }
