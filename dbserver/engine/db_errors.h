// The database server's status codes: severity error, facility 0x63. Clients test
// their low 16 bits.
#pragma once

#include "platform/base/hresult.h"

constexpr uint32_t FACILITY_TKDB = 0x63;

constexpr HRESULT MakeDbError(uint32_t code) { return MAKE_HRESULT(1, FACILITY_TKDB, code); }

constexpr HRESULT DBE_CREATE_CONNECTION = MakeDbError(0x01);
constexpr HRESULT DBE_NULL_OUT_POINTER = MakeDbError(0x02);
constexpr HRESULT DBE_EXCEPTION = MakeDbError(0x03);
constexpr HRESULT DBE_ALREADY_OPEN = MakeDbError(0x04);
constexpr HRESULT DBE_BAD_KEY_PATH = MakeDbError(0x05);
constexpr HRESULT DBE_BAD_PASSWORD = MakeDbError(0x06);
constexpr HRESULT DBE_BAD_LOCATION = MakeDbError(0x07);
constexpr HRESULT DBE_LOAD_EXCEPTION = MakeDbError(0x08);
constexpr HRESULT DBE_BAD_DBINFO = MakeDbError(0x0A);
constexpr HRESULT DBE_WRITE_DBINFO = MakeDbError(0x0C);
constexpr HRESULT DBE_KEY_NOT_FOUND = MakeDbError(0x0D);
constexpr HRESULT DBE_FILE_WRITE = MakeDbError(0x0E);
constexpr HRESULT DBE_DELETE_ROOT = MakeDbError(0x10);
constexpr HRESULT DBE_NO_DOCUMENT = MakeDbError(0x13);
constexpr HRESULT DBE_NO_FOLDER = MakeDbError(0x14);
constexpr HRESULT DBE_EMPTY_PATH = MakeDbError(0x15);
constexpr HRESULT DBE_NO_PARSER = MakeDbError(0x16);
constexpr HRESULT DBE_PARSE_FAILED = MakeDbError(0x17);
constexpr HRESULT DBE_PARSE_EXCEPTION = MakeDbError(0x18);
constexpr HRESULT DBE_NO_ELEMENT_ACCESS = MakeDbError(0x19);
constexpr HRESULT DBE_ELEMENT_NOT_FOUND = MakeDbError(0x1A);
constexpr HRESULT DBE_TREE_CHANGED = MakeDbError(0x1C);
// Text to be stored in clear (owner, display name, link target) holds a character that
// the file cannot hold, or a key name to be created holds a NUL, which reading it back
// would cut off. Nothing is stored.
constexpr HRESULT DBE_BAD_CHARACTER = MakeDbError(0x1D);
// A string argument longer than the connection object takes (connection_object.h).
constexpr HRESULT DBE_VALUE_TOO_LARGE = MakeDbError(0x1E);
constexpr HRESULT DBE_NAME_TOO_LONG = MakeDbError(0x1F);

static_assert(static_cast<uint32_t>(DBE_BAD_PASSWORD) == 0x80630006u);
static_assert(static_cast<uint32_t>(DBE_TREE_CHANGED) == 0x8063001Cu);
