// Files and folders that a download makes for the user to keep: created new, never
// through a symbolic link and never over anything already there, with the modes a
// user's own files get (0666 and 0777 less the umask). Errors are Windows error codes
// (ERROR_SUCCESS on success). Any thread; one object per thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/hresult.h"

// A new file written in pieces. Open fails with ERROR_FILE_EXISTS when anything is at
// the path (a file, a folder, a link, a link to nothing), with ERROR_PATH_NOT_FOUND
// when its folder is missing, ERROR_FILENAME_EXCED_RANGE for a name too long, and with
// the error of the system otherwise. Writes go straight to the file. The destructor
// closes a file still open; it never removes one (Remove does).
class NewFileWriter {
 public:
  NewFileWriter() = default;
  ~NewFileWriter();
  NewFileWriter(const NewFileWriter&) = delete;
  NewFileWriter& operator=(const NewFileWriter&) = delete;

  DWORD Open(const std::string& path);
  DWORD Write(const void* data, size_t size);
  // Closes the file (the system writes it out in its own time, as for any file a
  // program saves); the error of the close, such as a full disk found late.
  DWORD Close();
  // Closes the file when open and deletes what was written.
  void Remove();

  uint64_t written() const { return written_; }

 private:
  std::string path_;
  int fd_ = -1;
  uint64_t written_ = 0;
};

// Creates one folder level. ERROR_ALREADY_EXISTS when a folder is there already (not
// a link to one); ERROR_ACCESS_DENIED when something else is there, a link included.
DWORD CreateDownloadFolder(const std::string& path);

// The size of what lies at `path` itself (a link's own size, not its target's), or
// nothing when it cannot be examined.
std::optional<uint64_t> SizeAtPath(const std::string& path);
