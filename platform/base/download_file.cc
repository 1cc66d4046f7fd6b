/*
 * Writes a download straight to its final name: Open, then Write as often as needed, then Close or
 * Remove. fd_ is -1 while no file is open, and path_ outlives Close so that Remove can still
 * delete a finished file.
 */
#include "platform/base/download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

DWORD OpenError(int error) {
  // O_NOFOLLOW on a link reports ELOOP; a link counts as a name that is taken.
  if (error == EEXIST || error == ELOOP) return ERROR_FILE_EXISTS;
  // With O_CREAT a missing file is no error, so ENOENT points to a missing folder.
  if (error == ENOENT) return ERROR_PATH_NOT_FOUND;
  return Win32ErrorFromErrno(error);
}

}  // namespace

NewFileWriter::~NewFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

DWORD NewFileWriter::Open(const std::string& path) {
  if (fd_ >= 0) return ERROR_INVALID_PARAMETER;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) return OpenError(errno);
  // Recorded only after creation: a first Open that fails leaves path_ empty, and Remove then
  // deletes nothing.
  path_ = path;
  written_ = 0;
  return ERROR_SUCCESS;
}

DWORD NewFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return ERROR_INVALID_HANDLE;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Win32ErrorFromErrno(errno);
    }
    // A write may take only part: of 10 bytes 4 may go, and the loop continues with 6.
    bytes += n;
    size -= static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  return ERROR_SUCCESS;
}

DWORD NewFileWriter::Close() {
  if (fd_ < 0) return ERROR_INVALID_HANDLE;
  const DWORD result = ::close(fd_) == 0 ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
  // Forgotten even when close fails, since Linux has released the descriptor and its number may be
  // reused.
  fd_ = -1;
  return result;
}

void NewFileWriter::Remove() {
  if (path_.empty()) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());
  // Cleared so that a second Remove cannot delete a later file of that name.
  path_.clear();
}

DWORD CreateDownloadFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return ERROR_SUCCESS;
  if (errno != EEXIST) return Win32ErrorFromErrno(errno);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_ALREADY_EXISTS;
  return ERROR_ACCESS_DENIED;
}

std::optional<uint64_t> SizeAtPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}
