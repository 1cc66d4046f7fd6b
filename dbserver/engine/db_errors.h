// The database server's status codes: severity error, facility 0x63, each with its
// meaning. Clients test their low 16 bits; the extension's login looks at 6, 7 and 8. The
// connection manager also answers E_FAIL for an unknown cookie, and failures of the XML
// library and of the object layer are passed on as they are.
#pragma once

#include "platform/base/hresult.h"

constexpr uint32_t FACILITY_TKDB = 0x63;

constexpr HRESULT MakeDbError(uint32_t code) { return MAKE_HRESULT(1, FACILITY_TKDB, code); }

// The connection object could not be created; the system's status goes to the caller's
// error-info out-parameter.
constexpr HRESULT DBE_CREATE_CONNECTION = MakeDbError(0x01);
// An out-parameter pointer of a connection manager call is missing.
constexpr HRESULT DBE_NULL_OUT_POINTER = MakeDbError(0x02);
// An unexpected failure (out of memory among them) inside a call; the server goes on.
constexpr HRESULT DBE_EXCEPTION = MakeDbError(0x03);
// CreateDatabase for a path that is open already.
constexpr HRESULT DBE_ALREADY_OPEN = MakeDbError(0x04);
// A key path of fewer than two characters; Create without an error-info pointer.
constexpr HRESULT DBE_BAD_KEY_PATH = MakeDbError(0x05);
// The master key is empty or does not match the database's check value.
constexpr HRESULT DBE_BAD_PASSWORD = MakeDbError(0x06);
// The location is empty or holds a NUL, or Connect could not parse the file (missing,
// unreadable, not XML).
constexpr HRESULT DBE_BAD_LOCATION = MakeDbError(0x07);
// Connect: the parser raised an exception.
constexpr HRESULT DBE_LOAD_EXCEPTION = MakeDbError(0x08);
// DBInfo, or an entry of it that the operation needs, is missing, or the version is
// not "1.0".
constexpr HRESULT DBE_BAD_DBINFO = MakeDbError(0x0A);
// A DBInfo entry could not be created or written.
constexpr HRESULT DBE_WRITE_DBINFO = MakeDbError(0x0C);
// An element of a key path is missing or could not be created, or a removal failed.
constexpr HRESULT DBE_KEY_NOT_FOUND = MakeDbError(0x0D);
// The database file or its temporary could not be created or written.
constexpr HRESULT DBE_FILE_WRITE = MakeDbError(0x0E);
// DeleteKey of a path of fewer than two components (a tree itself).
constexpr HRESULT DBE_DELETE_ROOT = MakeDbError(0x10);
// Saving without an XML document.
constexpr HRESULT DBE_NO_DOCUMENT = MakeDbError(0x13);
// ChangePassword: the database file's folder is empty.
constexpr HRESULT DBE_NO_FOLDER = MakeDbError(0x14);
// A load with an empty path.
constexpr HRESULT DBE_EMPTY_PATH = MakeDbError(0x15);
// No XML document object.
constexpr HRESULT DBE_NO_PARSER = MakeDbError(0x16);
// The file could not be parsed (Connect answers DBE_BAD_LOCATION instead).
constexpr HRESULT DBE_PARSE_FAILED = MakeDbError(0x17);
// The parser raised an exception (Connect answers DBE_LOAD_EXCEPTION instead).
constexpr HRESULT DBE_PARSE_EXCEPTION = MakeDbError(0x18);
// The document element, a child list or an element is not to be had (a listing met a
// node that is no element).
constexpr HRESULT DBE_NO_ELEMENT_ACCESS = MakeDbError(0x19);
// An element was not found or not created, or there is no current element.
constexpr HRESULT DBE_ELEMENT_NOT_FOUND = MakeDbError(0x1A);
// An enumeration went on after an element was created.
constexpr HRESULT DBE_TREE_CHANGED = MakeDbError(0x1C);
// Text to be stored in clear (owner, display name, link target) holds a character that
// the file cannot hold, or a key name to be created holds a NUL, which reading it back
// would cut off. Nothing is stored.
constexpr HRESULT DBE_BAD_CHARACTER = MakeDbError(0x1D);
// A key's value of more than 1,048,576 characters (connection_object.h); nothing is stored.
constexpr HRESULT DBE_VALUE_TOO_LARGE = MakeDbError(0x1E);
// Any other string argument (key path, master key, link target, location, owner, name)
// of more than 32,768 characters; the call does nothing.
constexpr HRESULT DBE_NAME_TOO_LONG = MakeDbError(0x1F);

static_assert(static_cast<uint32_t>(DBE_BAD_PASSWORD) == 0x80630006u);
static_assert(static_cast<uint32_t>(DBE_TREE_CHANGED) == 0x8063001Cu);
