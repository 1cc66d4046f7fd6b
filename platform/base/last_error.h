// The calling thread's last error: functions that fail the Win32 way (FALSE, NULL or 0)
// leave the reason here, for the window system and the internet functions alike.
#pragma once

#include "platform/base/hresult.h"

DWORD GetLastError();
void SetLastError(DWORD error);
