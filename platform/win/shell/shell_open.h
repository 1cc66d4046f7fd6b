// The shell's "open" verb. An address (a web address or a file) is handed to the open
// handler that a host program installed, for instance the browser host, which opens a
// browser window for it. Without a handler, or when the handler declines, the address is
// recorded for tests and automation, and only when the environment variable
// TAVISKO_DESKTOP_OPEN is "1" also given to the desktop's opener (xdg-open, started
// without a shell, with the address as its one argument).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/win_types.h"

// ShellExecuteA's results at or below 32 are errors.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// True when it opened the address. Called on the thread that calls ShellExecuteA.
using ShellOpenHandler = std::function<bool(const std::string& address)>;
// Installs the process's handler (an empty one removes it). Any thread.
void SetShellOpenHandler(ShellOpenHandler handler);

// Opens `file` with the verb "open" or the default verb (null): a value above 32 on
// success; SE_ERR_FNF for a null or empty address; SE_ERR_NOASSOC for another verb, or
// when the desktop's opener is to be used and cannot be started or would read the
// address as an option (a leading "-"). Parameters, directory and show command are not
// used.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show);

// Every address opened without the handler taking it, oldest first.
std::vector<std::string> RecordedShellOpens();
void ClearRecordedShellOpens();
