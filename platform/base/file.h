// Files that hold secrets. Every file made here has mode 0600 and is never created
// through a symbolic link; folders have mode 0700 (but for CreateUserFolders). Errors
// are Windows error codes (ERROR_SUCCESS on success).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

// Replaces a file as a whole: the new content goes to a fresh file in the target's
// folder, is flushed to disk and renamed over the target, and the folder is flushed
// (best effort: once renamed, the replacement has happened). When Commit fails the
// target is untouched; a writer destroyed without a successful Commit removes its
// temporary file. Commit closes the temporary file whatever its result. Writes are
// buffered.
//
// The temporary file is "." + the target's file name + "." + 12 random characters +
// ".tmp", in the target's folder. The writer holds an exclusive flock on it from Open
// until it is renamed or removed, which tells a living writer's file from one left by
// a process that died (RemoveStaleTemporaryFiles).
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  DWORD Open();
  // After a failed write the writer stays failed; Commit then returns the error.
  DWORD Write(const void* data, size_t size);
  DWORD Commit();

 private:
  DWORD Flush();
  void Discard();

  std::string target_;
  std::string temp_path_;
  int fd_ = -1;
  DWORD error_ = ERROR_SUCCESS;
  std::string buffer_;
};

// AtomicFileWriter in one call.
DWORD ReplaceFileAtomically(const std::string& path, std::string_view content);

// Removes the temporary files that replacements of `target` left when their process
// died before Commit: in the target's folder, the regular files owned by this user,
// named as AtomicFileWriter names the temporaries of `target`, that no living writer
// holds locked. Links, other files and the temporaries of other targets are never
// touched. Best effort: a file that cannot be examined or removed is left. Returns how
// many were removed.
int RemoveStaleTemporaryFiles(const std::string& target);

// Creates `path` as a new file (ERROR_FILE_EXISTS when anything is there, a link
// included), writes `content` and flushes it. The file appears at `path` only whole
// (written under a temporary name first, where the file system has hard links), and this
// process holds no descriptor of it afterwards. A failure leaves nothing behind.
DWORD CreateNewFile(const std::string& path, std::string_view content);

// Makes `target` a second name of the file at `existing` (a hard link), replacing
// whatever `target` was atomically. Fails where the file system has no hard links or
// the two are on different file systems; the caller then writes a copy instead.
DWORD ReplaceWithLink(const std::string& existing, const std::string& target);

// Creates one folder level (mode 0700). ERROR_ALREADY_EXISTS when it is there.
DWORD CreateFolder(const std::string& path);

// Creates the folder `path` and every missing folder above it, each with mode 0700
// whatever the umask: a home for state only this user may read. Safe when several
// processes make the same folders at once. Folders made before a failure stay.
//
// What exists already, links included, is judged by one rule:
// - A folder above `path` is used as it stands, whoever owns it and whether reached
//   through a link or not (system folders such as /home or /tmp belong to others).
//   Something there that is not a folder fails with ERROR_PATH_NOT_FOUND.
// - `path` itself is used when it is a folder this user owns, or a link to one; its
//   mode is left as it is (a caller that needs it private checks it, as the run folder
//   does). Anything else there (a file, a folder of another user, a link to either, a
//   link to nothing) fails with ERROR_ACCESS_DENIED and is left untouched.
//
// Other failures: ERROR_ACCESS_DENIED when a missing folder may not be made in its
// parent (a read-only parent), ERROR_DISK_FULL, ERROR_FILENAME_EXCED_RANGE for a name
// too long, ERROR_PATH_NOT_FOUND for an empty path.
DWORD CreatePrivateFolders(const std::string& path);

// CreatePrivateFolders for the folders a user keeps for others to see as well, made as
// a desktop session makes its folders: missing ones get mode 0755 less the umask. The
// same rule for what exists, the same failures.
DWORD CreateUserFolders(const std::string& path);

DWORD DeleteFile(const std::string& path);

// Gives the file at `existing` the name `target`, which must not exist yet
// (ERROR_FILE_EXISTS otherwise; nothing is replaced), on the same file system.
// ERROR_FILE_NOT_FOUND when `existing` or the target's folder is missing.
DWORD MoveFileNoReplace(const std::string& existing, const std::string& target);

// Whether the file at `path` opens for reading (links followed).
bool CanReadFile(const std::string& path);

bool FileExists(const std::string& path);

// Whether `path` is a folder (or a link to one).
bool FolderExists(const std::string& path);

// Fault injection for tests: after FailFileStepForTesting(n) the n-th following step
// of the functions above (a create, write, flush, rename or folder flush) fails with
// ERROR_DISK_FULL, once; making a folder is not a step. n = 0 disarms.
// FileFaultFiredForTesting tells whether the armed fault was reached.
void FailFileStepForTesting(int n);
bool FileFaultFiredForTesting();
