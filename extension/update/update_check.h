// The check for a newer build: at most once every 29 days, when a browser window
// attaches, a worker thread asks the maker's web server for the latest build's number
// and, when it is newer than this one, notes in the settings that the user is to be
// told. The next window that attaches then shows the update dialog two seconds later,
// from its hub's timer. GenDisableUpdateChecks (missing counts as set) turns all of it
// off. The server's host is the setting GenUpdateHost.
#pragma once

#include <string>

#include "platform/base/hresult.h"
#include "platform/win/win_types.h"

// Minimum time between two queries, counted from the last query started.
inline constexpr int64_t kUpdateCheckInterval = 2505600;  // 29 days in seconds
// URL paths on the maker's web server.
inline constexpr char kUpdateInfoPath[] = "/ping/tavisko.txt";
inline constexpr char kDownloadPagePath[] = "/tavisko/";
// The hub timer that shows the update dialog, and its delay.
inline constexpr UINT_PTR kUpdatePromptTimer = 12;
inline constexpr UINT kUpdatePromptDelay = 2000;

// The addresses on the configured host (GenUpdateHost; the maker's own when missing).
std::string UpdateInfoUrl();
std::string DownloadPageUrl();

// The attach step, on the window's thread. Without the settings key, or with the checks
// off, nothing happens. When the last query started more than 29 days ago (or never),
// a query starts and its time is stored; when a query found a newer build earlier, the
// note is cleared and timer kUpdatePromptTimer of `hub` is armed to show the dialog.
void CheckForUpdateOnAttach(HWND hub);

// Starts the query worker unless one runs in this process already (true when this call
// started it). The worker reads one reply of at most 1023 bytes and stores
// GenPromptForUpdate = 1 when it announces a newer build; every failure ends it
// quietly. A session that cannot be opened at all blocks later queries of the process.
bool StartUpdateQuery();

// Whether a query worker of this process is running (or blocked by a failed session).
bool UpdateQueryRunning();

// The update dialog, modal, owned by `owner` and centred over it: Download opens the
// download page, Remind Later stores nothing, Disable Checks turns the checks off. Its
// template is registered under `module` on first use.
void ShowUpdateDialog(HINSTANCE module, HWND owner);
