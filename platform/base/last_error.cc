/*
 * Keeps one error code per thread, ERROR_SUCCESS until set.
 */
#include "platform/base/last_error.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD error) { last_error = error; }
