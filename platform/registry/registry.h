// The registry functions the product calls, with their Windows semantics, over two
// SQLite hives below UserStateFolder(UserState::kRegistry): "user.db" holds
// HKEY_CURRENT_USER; "machine.db" holds HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT,
// HKEY_USERS and HKEY_CURRENT_CONFIG as separate trees. Nothing is cached between
// calls: every call sees what any process wrote before it, and a write is on disk
// when the call returns. Handles are valid on every thread of the process.
//
// Choices where Windows leaves room or where this store differs:
// - Sub-key paths are split at "\". A leading "\" or an empty component inside the
//   path ("a\\b") is ERROR_BAD_PATHNAME; one trailing "\" is ignored. An empty or null
//   path opens a new handle to the key itself.
// - Key and value names compare case-insensitively by ASCII folding (other UTF-8
//   bytes compare as they are) and keep the case they were first created with.
// - A key name component longer than 255 bytes, or a value name longer than 16,383
//   bytes, is ERROR_INVALID_PARAMETER.
// - RegEnumKeyExA lists sub-keys in case-insensitive name order (ASCII-folded bytes);
//   RegEnumValueA lists values in the order they were first set.
// - Opening needs no rights on the parent handle; creating a sub-key needs
//   KEY_CREATE_SUB_KEY on it, setting and deleting values KEY_SET_VALUE, querying
//   KEY_QUERY_VALUE, enumerating keys KEY_ENUMERATE_SUB_KEYS and enumerating values
//   KEY_QUERY_VALUE. RegDeleteKeyA needs no rights on its handle (as on Windows).
//   Predefined roots have every right.
// - A handle whose key was deleted (by anyone) gives ERROR_KEY_DELETED, also when a
//   key of the same name was created again since.
// - A damaged hive (not a database, corrupt, or a database that is not a hive) is
//   never changed: calls on it fail with ERROR_BADDB and RegistryDamagedHiveFile()
//   names it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/basic_types.h"
#include "platform/base/hresult.h"

struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;

using REGSAM = DWORD;
using LSTATUS = LONG;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t{0x80000003});
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(uintptr_t{0x80000005});

// Access rights of a key handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types. Data of any type is stored and returned byte for byte.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// RegCreateKeyExA options (the only one accepted) and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// ulOptions must be 0. Missing key: ERROR_FILE_NOT_FOUND. On failure *phkResult is null
// (here and in RegCreateKeyExA).
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      HKEY* phkResult);

// Opens the key, creating every missing level. lpClass and lpSecurityAttributes are
// ignored; Reserved must be 0 and dwOptions REG_OPTION_NON_VOLATILE. lpdwDisposition
// (optional) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                        DWORD dwOptions, REGSAM samDesired, const void* lpSecurityAttributes,
                        HKEY* phkResult, DWORD* lpdwDisposition);

// lpValueName null or "" is the key's default value. lpReserved must be null; lpType
// and lpcbData are optional, lpData needs lpcbData. On entry *lpcbData is the buffer
// size; on return the data size. With lpData null the size alone is returned.
// Buffer too small: ERROR_MORE_DATA with *lpcbData = the size needed. Missing value:
// ERROR_FILE_NOT_FOUND. Data comes back exactly as stored (no terminator is added).
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType,
                         BYTE* lpData, DWORD* lpcbData);

// Stores exactly cbData bytes (lpData may be null only when cbData is 0). Reserved
// must be 0.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData);

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

// The dwIndex-th sub-key's name. *lpcchName is the buffer size in characters on entry
// and the name's length without terminator on return; a buffer that cannot hold the
// name and its terminator gives ERROR_MORE_DATA and leaves *lpcchName as it was.
// Past the last sub-key: ERROR_NO_MORE_ITEMS. Keys have no class: lpClass (when
// lpcchClass allows) receives "" and *lpcchClass 0. lpftLastWriteTime, when not
// null, receives 8 bytes: the time the key or one of its values was last written, in
// 100 ns ticks since 1601-01-01 UTC. lpReserved must be null.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD* lpcchName,
                      DWORD* lpReserved, LPSTR lpClass, DWORD* lpcchClass,
                      void* lpftLastWriteTime);

// The dwIndex-th value: name as in RegEnumKeyExA (a name that does not fit gives
// ERROR_MORE_DATA and changes nothing), type and data as in RegQueryValueExA (data
// that does not fit gives ERROR_MORE_DATA after the name, type and *lpcbData = size
// needed are filled in). Past the last value: ERROR_NO_MORE_ITEMS.
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, DWORD* lpcchValueName,
                      DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);

// Deletes the sub-key (lpSubKey "" deletes the key of hKey itself) with its values.
// A key that still has sub-keys, or a predefined root, gives ERROR_ACCESS_DENIED;
// lpSubKey null is ERROR_INVALID_PARAMETER.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

// Closing a predefined root succeeds and does nothing. A closed or unknown handle
// gives ERROR_INVALID_HANDLE, here and in every other call.
LSTATUS RegCloseKey(HKEY hKey);

// The hive file behind a predefined root or an open handle (for the current
// TAVISKO_HOME in the case of a root); "" for an invalid handle.
std::string RegistryHiveFile(HKEY root);

// The hive file that the last failing Reg* call on this thread found damaged (the
// call returned ERROR_BADDB); "" when that call failed for another reason or no call
// has failed yet. Successful calls leave it as it is.
std::string RegistryDamagedHiveFile();
