// The clipboard: one per process. It is opened by one window (or by a thread, with a
// null window) at a time; the thread that opened it empties it, sets and gets data and
// closes it. EmptyClipboard makes the opening window the owner. Data are global memory
// blocks (global_memory.h) that the clipboard owns once set and frees when it is emptied
// or the format is set again. Formats are kept as set: no format is synthesised from
// another, and delayed rendering (a null block) is not supported. All functions may be
// called from any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/win/win_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// FALSE with ERROR_ACCESS_DENIED while another window or thread has it open, and with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist. Opening again with the
// same window on the same thread succeeds. A window destroyed while it has the
// clipboard open gives it up.
BOOL OpenClipboard(HWND new_owner);
// The functions below fail with ERROR_CLIPBOARD_NOT_OPEN unless the calling thread has
// the clipboard open.
BOOL CloseClipboard();
// Frees every block on the clipboard; the opening window becomes the owner.
BOOL EmptyClipboard();
// Puts `mem` on the clipboard under `format`, which then owns it; returns `mem`. NULL with
// ERROR_INVALID_PARAMETER for a null block, ERROR_INVALID_HANDLE for a stale one.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The clipboard's block for `format` (still owned by the clipboard), or NULL.
HANDLE GetClipboardData(UINT format);

// Need not have the clipboard open.
BOOL IsClipboardFormatAvailable(UINT format);
// The window that last emptied the clipboard; NULL when none did or it no longer exists.
HWND GetClipboardOwner();

// For tests and automation, without opening the clipboard: the CF_TEXT data up to its
// first NUL (or its end), or nullopt when the clipboard holds no CF_TEXT.
std::optional<std::string> ClipboardText();
