// The calling thread's last error, as the original platform keeps it. The internet
// functions report their failures here.
#pragma once

#include "platform/base/hresult.h"

DWORD GetLastError();
void SetLastError(DWORD error);
