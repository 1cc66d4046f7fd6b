// Modules: the shared libraries of the process (in-process servers, the extension) and
// the program itself. The loader loads a module by its file and finds its entry points,
// finds the module that an address lies in, and knows which file each module came from,
// so that a module can learn its own file (GetModuleFileNameA) wherever it was loaded
// from.
//
// Modules stay loaded for the life of the process: their objects may be anywhere, and
// nothing asks them whether they can go. So there is no FreeLibrary, and a handle stays
// valid once handed out. Every function may be called from any thread.
#pragma once

#include "platform/base/hresult.h"

// A loaded module; null stands for the program itself where a call says so.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// An entry point, to be cast to its real type (from this type a cast to any function
// type is expected, so the compiler does not warn).
using FARPROC = void (*)();

// GetModuleHandleExA's flags. Reference counts are never changed (modules stay loaded),
// so the two that are about them change nothing.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// Loads the shared library `path` with its symbols bound at once, or finds it when it is
// loaded already, and remembers the file it came from: the file the system loaded,
// made absolute from the current folder now (AbsolutePath), so a later change of folder
// does not change it. A path without a separator is looked for on the system's library
// path, as the system's loader does. Null when it cannot be loaded (no such file, not a
// library, an unresolved symbol), with last error ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(const char* path);

// The entry point `name` of `module` (or of a library it depends on). Null, with last
// error ERROR_PROC_NOT_FOUND, when there is no such name; ERROR_MOD_NOT_FOUND for a null
// module or a handle this loader did not hand out.
FARPROC GetProcAddress(HMODULE module, const char* name);

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS in `flags`, `name` is taken as an address
// inside a module (a function or a variable of it) and *module is set to that module,
// the program itself included. A module that was loaded past this loader has its file
// remembered now, made absolute from the current folder. Looking a module up by its name is not offered: without that flag, or with a null
// `module`, FALSE and ERROR_INVALID_PARAMETER. FALSE and ERROR_MOD_NOT_FOUND (and a null
// *module) when the address lies in no module.
BOOL GetModuleHandleExA(DWORD flags, const char* name, HMODULE* module);

// Copies the full path of the file `module` came from (null: the running program) into
// `filename` and ends it with a NUL, returning its length without the NUL. When it does
// not fit in `size` bytes, the path is cut to size - 1 bytes and ended with a NUL, and
// the result is `size`, with last error ERROR_INSUFFICIENT_BUFFER (0 when size is 0).
// 0 and ERROR_MOD_NOT_FOUND for a handle this loader did not hand out.
DWORD GetModuleFileNameA(HMODULE module, char* filename, DWORD size);
