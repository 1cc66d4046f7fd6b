// The basic types every stand-in layer speaks in: the integer, pointer and text types
// with their customary names and widths, the 64-bit halves of LARGE_INTEGER and
// FILETIME, and the calling-convention markers. Each layer's header includes this one
// instead of naming a type again.
//
// Text. CHAR strings (LPSTR, LPCSTR) are UTF-8; WCHAR and OLECHAR are UTF-16 units, so
// LPOLESTR and LPCOLESTR point at UTF-16 text.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling-convention markers; empty here, kept so code reads as it was written.
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

// ---- Integers ----
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using INT = int;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using CHAR = char;
using UCHAR = unsigned char;
using BOOL = int32_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Integers as wide as a pointer.
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;

// ---- Pointers ----
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD_PTR = DWORD_PTR*;
using LPINT = int*;
using LPLONG = LONG*;

// ---- Text ----
using LPSTR = char*;
using LPCSTR = const char*;
using WCHAR = char16_t;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// ---- 64-bit values in two halves ----
// Stream offsets and sizes.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
};

// A point in time: 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
