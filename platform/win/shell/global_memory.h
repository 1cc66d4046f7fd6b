// Global memory blocks: the GlobalAlloc family, used to hand data to the clipboard and to
// drag and drop. A movable block's handle is an entry of a process-wide table, never a
// pointer, and is not reused while the process runs, so a freed handle is detected
// (calls fail with ERROR_INVALID_HANDLE). A fixed block's handle is its address, as in
// Win32, so a freed one is detected only until a new block gets the same address.
// Blocks never move; all functions may be called from any thread.
#pragma once

#include <cstddef>

#include "platform/win/win_types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags: the lock count in the low byte, or this for a handle that is not a block.
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

constexpr DWORD ERROR_NOT_LOCKED = 158;

// A new block of `bytes` bytes, always zero-filled (GMEM_ZEROINIT is accepted and costs
// nothing); NULL with ERROR_NOT_ENOUGH_MEMORY when it cannot be had, ERROR_INVALID_PARAMETER
// for flags other than the ones above.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's first byte. A movable block's lock count goes up by one; a fixed block has
// none. NULL with ERROR_INVALID_HANDLE for a handle that is not a live block.
void* GlobalLock(HGLOBAL mem);
// Lowers the lock count: nonzero while it is still above zero; FALSE with ERROR_SUCCESS
// when it reached zero, with ERROR_NOT_LOCKED when it was zero already, and with
// ERROR_INVALID_HANDLE for a handle that is not a live block.
BOOL GlobalUnlock(HGLOBAL mem);
// The block's size in bytes; 0 with ERROR_INVALID_HANDLE for a handle that is not a block.
size_t GlobalSize(HGLOBAL mem);
// The lock count (GMEM_LOCKCOUNT bits), or GMEM_INVALID_HANDLE.
UINT GlobalFlags(HGLOBAL mem);
// Frees the block, locked or not: NULL on success (and for NULL); the handle itself with
// ERROR_INVALID_HANDLE when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL mem);
