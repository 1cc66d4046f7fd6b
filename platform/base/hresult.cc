/*
 * Turns errno values into Windows error codes, and those codes back into the system's message
 * text. Both directions search one table from the top and stop at the first match, so the order of
 * its rows decides which text a shared code gets.
 */
#include "platform/base/hresult.h"

#include <cerrno>
#include <system_error>

namespace {

struct ErrnoCode {
  int errno_value;
  DWORD code;
};

// Each code's first errno here is the one whose text describes the code.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

}  // namespace

DWORD Win32ErrorFromErrno(int error) {
  if (error == 0) return ERROR_SUCCESS;
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.errno_value == error) return entry.code;
  }
  // This fallback code has no row in the table, so Win32ErrorText gives it no text.
  return ERROR_WRITE_FAULT;
}

std::string Win32ErrorText(DWORD error) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    // ERROR_ACCESS_DENIED has three rows; the text is that of EACCES, the first.
    if (entry.code != error) continue;
    std::string text = std::generic_category().message(entry.errno_value);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
  }
  return "";
}
