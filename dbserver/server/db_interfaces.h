// The server's automation surface: IDBConnection (one open database), IDBObjMgr (the
// connection manager), the event interface _IDBConnectionEvents, their identities, and
// one description table per interface. Dispatch, type-library registration and the
// cross-process layer all read these tables, so they are the only statement of method
// order, DISPIDs and parameter kinds.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/com/interface_description.h"
#include "platform/com/type_library.h"

// Identities clients depend on; they never change.
constexpr GUID APPID_TKDBSvr = {0x5E21D0A7, 0x7C3B, 0x4F19, {0x9A, 0x62, 0x3B, 0x8D, 0x44, 0xE1, 0xC0, 0xF5}};
constexpr GUID LIBID_TKDBSVRLib = {0x0B6F2C94, 0xD1E7, 0x4A83, {0x8C, 0x5D, 0x71, 0xA9, 0xE3, 0xF0, 0xB2, 0x46}};
constexpr CLSID CLSID_DBObjMgr = {0x4D7A1E20, 0x96C3, 0x4B5F, {0xA0, 0xE8, 0x2C, 0x61, 0xF9, 0xB3, 0x7D, 0x58}};
constexpr CLSID CLSID_DBConnection = {0xA3E95B61, 0x24D0, 0x4C7A, {0x8F, 0x13, 0xD6, 0xB2, 0x0C, 0x47, 0xE9, 0xA1}};

// One open database, as a client holds it after IDBObjMgr opened it. Connections are
// shared: every client that opened the same file holds the same object, and sees the
// others' changes at once, in call order (one data lock serialises the calls).
//
// Conventions of every method:
// - Strings are the caller's and are copied; a null BSTR counts as empty. Results are
//   the caller's to free. A missing out-pointer is E_POINTER.
// - Before any work, a value longer than 1,048,576 characters is refused with
//   DBE_VALUE_TOO_LARGE, any other string (key path, master key, link target, location,
//   owner, name) longer than 32,768 characters with DBE_NAME_TOO_LONG.
// - No exception leaves a method: an unexpected failure (out of memory) ends the call
//   with DBE_EXCEPTION and leaves the connection usable.
// - Methods taking a master key prove it against the database's check value first: an
//   empty or wrong key is DBE_BAD_PASSWORD and nothing is read or changed. The server
//   keeps no key between calls.
// - Key paths are "/"-separated components below "Userdata" or "Webforms"; one leading
//   and one trailing "/" are ignored; a path of fewer than two characters is
//   DBE_BAD_KEY_PATH; a missing key is DBE_KEY_NOT_FOUND. Names and values are stored
//   enciphered under the master key.
// - Changes live in memory until Commit, or until the last client's FreeDatabase with
//   saving (or the death of a client that held an open).
// - Events (_IDBConnectionEvents) go to every advised sink after the data lock is
//   released, before the call that caused them returns; a sink that does not answer
//   within the server's peer wait is dropped.
struct IDBConnection : IDispatch {
  static constexpr IID kIid = {0x2C84E7B9, 0x5A06, 0x4F31, {0x9D, 0xE2, 0x0A, 0x7B, 0x61, 0xC5, 0xF8, 0x34}};
  using Base = IDispatch;

  // Succeeds; a client's check that the server answers.
  virtual HRESULT Test() = 0;

  // *pbstrValue receives the key's value deciphered; a key that holds no value (a
  // folder, a link) gives an absent string. Whatever *pbstrValue held is overwritten,
  // not freed. Stamps the access time; fires nothing.
  virtual HRESULT LookupKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrValue) = 0;

  // Creates the key and every missing folder above it, and sets its value when
  // bstrValue is not empty (an empty value keeps the one the key has). A component
  // holding a NUL is DBE_BAD_CHARACTER; a failure may leave the folders it had created.
  // Fires DatabaseChanged.
  virtual HRESULT CreateKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrValue) = 0;

  // Removes the key with everything below it. A path of one component (a tree itself)
  // is DBE_DELETE_ROOT. Fires DatabaseChanged.
  virtual HRESULT DeleteKey(BSTR bstrMasterKey, BSTR bstrKey) = 0;

  // Saves the database to its file, atomically: the old file stays whole until the new
  // one is complete. A failed write is the system's error as an HRESULT
  // (HRESULT_FROM_WIN32(ERROR_DISK_FULL) for a full disk); the changes stay in memory,
  // so a later Commit may succeed. DBE_NO_DOCUMENT when nothing is open. Fires nothing.
  virtual HRESULT Commit() = 0;

  // *pvarValues, emptied first, receives VT_ARRAY over a two-dimensional BSTR array:
  // one row per child of the key in document order, [i][0] its name (an absent string
  // for an empty name), [i][1] its flags as "%X" (0x1 has children, 0x2 has a value,
  // 0x10 is a link). A key without children gives zero rows. Stamps and fires nothing.
  virtual HRESULT ListKeyValues(BSTR bstrMasterKey, BSTR bstrKey, VARIANT* pvarValues) = 0;

  // Drops the connection's cursor; takes no key. Always succeeds.
  virtual HRESULT CloseKey() = 0;

  // Sets the display name and the owner (SetDBName, SetOwner), ignoring their failures
  // except that text the file cannot hold refuses the call whole with
  // DBE_BAD_CHARACTER and stores neither. The master key is not checked. Fires
  // DatabaseChanged once per text stored.
  virtual HRESULT UpdateDBInfo(BSTR bstrMasterKey, BSTR bstrTitle, BSTR bstrOwner) = 0;

  // Writes a new database file at bstrLocation under bstrMasterKey (name "My Database",
  // owner "Unknown") and opens it. Fails when anything exists at the location:
  // DBE_FILE_WRITE with the system's error code in *pdwErrorInfo (ERROR_SUCCESS on
  // every other outcome). No pdwErrorInfo: DBE_BAD_KEY_PATH; an empty location or one
  // holding a NUL: DBE_BAD_LOCATION; an empty key: DBE_BAD_PASSWORD. Called by
  // IDBObjMgr::CreateDatabase; clients use that.
  virtual HRESULT Create(BSTR bstrLocation, BSTR bstrMasterKey, uint32_t* pdwErrorInfo) = 0;

  // Opens the file at bstrLocation and proves the key against it. DBE_BAD_LOCATION for
  // an empty location, one holding a NUL, or a file that is missing or no database XML;
  // DBE_LOAD_EXCEPTION when the parser failed; DBE_BAD_DBINFO when the file lacks its
  // DBInfo or has another version; DBE_BAD_PASSWORD. Removes the temporary files that
  // crashed saves of this location left, and stamps the access time. Called by
  // IDBObjMgr::ConnectToDatabase; clients use that.
  virtual HRESULT Connect(BSTR bstrLocation, BSTR bstrMasterKey) = 0;

  // Succeeds and changes nothing: an open ends with IDBObjMgr::FreeDatabase.
  virtual HRESULT Close() = 0;

  // Saves pending changes, then re-enciphers the whole database under bstrNewKey: the
  // old file is kept in "Backups" beside it ("backup-<time>.xml"), the re-keyed one
  // takes its place. A wrong old key or an empty new one is DBE_BAD_PASSWORD; a
  // location without a folder DBE_NO_FOLDER; a file that cannot be written gives
  // DBE_FILE_WRITE or the system's error, and the database stays whole under the old
  // key. Fires no
  // DatabaseChanged; on success fires DatabaseLogoutNow, as every client's key is now
  // wrong.
  virtual HRESULT ChangePassword(BSTR bstrOldKey, BSTR bstrNewKey) = 0;

  // The owner / the display name as stored in clear. *pbstr... is [in,out]: what it
  // held is freed before the new text is written. DBE_BAD_DBINFO when the entry is
  // missing. Take no key.
  virtual HRESULT GetOwner(BSTR* pbstrOwner) = 0;
  // Stores the owner / the display name in clear. Text the file cannot hold (control
  // characters, U+FFFE, U+FFFF) is DBE_BAD_CHARACTER and nothing is stored;
  // DBE_BAD_DBINFO without DBInfo, DBE_WRITE_DBINFO when the entry cannot be written.
  // Take no key. Fire DatabaseChanged.
  virtual HRESULT SetOwner(BSTR bstrOwner) = 0;
  virtual HRESULT GetDBName(BSTR* pbstrName) = 0;
  virtual HRESULT SetDBName(BSTR bstrName) = 0;

  // The time of the last change as the file records it / the current time, in local
  // time as "Fri Dec 18 21:30:37 2026". [in,out] as GetOwner. Always succeed.
  virtual HRESULT GetLastModifiedStr(BSTR* pbstrDate) = 0;
  virtual HRESULT GetLastAccessedDateStr(BSTR* pbstrDate) = 0;

  // As CreateKey, but stores bstrPath, in clear and even when empty, as the key's link
  // target; a value the key has stays. A target the file cannot hold, or a component
  // holding a NUL, is DBE_BAD_CHARACTER. Fires DatabaseChanged.
  virtual HRESULT CreateLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrPath) = 0;

  // Proves the key against the open database: S_OK or DBE_BAD_PASSWORD (DBE_BAD_DBINFO
  // for a file without its check value). Changes nothing.
  virtual HRESULT Authenticate(BSTR bstrMasterKey) = 0;

  // *pbstrPath receives the link target of the key (what CreateLink stored), an absent
  // string when the key is no link. Stamps and fires nothing. Added after the others,
  // so their slots and DISPIDs stay as they were.
  virtual HRESULT LookupLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrPath) = 0;
};

// The server's one connection manager. A client's references on it keep the server
// running; they do not own it. One connection object exists per database file,
// whatever path spelling reached it (links, "/./"); each open of it is counted, and
// identified by the entry's cookie, which every client of that file shares.
struct IDBObjMgr : IDispatch {
  static constexpr IID kIid = {0x7F0C3A58, 0xE1B2, 0x4D96, {0xB7, 0xA4, 0x95, 0xE2, 0xC8, 0x06, 0xD1, 0x3F}};
  using Base = IDispatch;

  // Opens the database at the absolute bstrPath, or shares the open connection after
  // proving the key against it. On success *pDBConnection holds a new reference (the
  // caller's to release) and *pdwCookie the open's cookie; on failure the cookie is
  // 0xFFFFFFFF (kNoCookie) and the connection null. A missing out-pointer is
  // DBE_NULL_OUT_POINTER; a relative or empty path DBE_BAD_LOCATION; a connection
  // object that could not be made DBE_CREATE_CONNECTION with its status in
  // *pdwErrorInfo; otherwise IDBConnection::Connect's or Authenticate's status.
  // Whatever *pDBConnection held is released first.
  virtual HRESULT ConnectToDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo,
                                    uint32_t* pdwCookie, IDBConnection** pDBConnection) = 0;
  // Creates a new database file at bstrPath and opens it, with results as
  // ConnectToDatabase. DBE_ALREADY_OPEN when the path is open; otherwise
  // IDBConnection::Create's status (a file in the way: DBE_FILE_WRITE with the system's
  // code in *pdwErrorInfo).
  virtual HRESULT CreateDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo,
                                 uint32_t* pdwCookie, IDBConnection** pDBConnection) = 0;
  // Ends one open of the cookie, the caller's own when it has one. bSave of 1 or more
  // commits first (VARIANT_TRUE, -1, does not); a failed commit's status is the result,
  // and the open is ended all the same. The last open's end drops the connection.
  // E_FAIL for an unknown cookie. A client that dies has its opens ended with saving.
  virtual HRESULT FreeDatabase(uint32_t dwCookie, int32_t bSave) = 0;
  // Succeeds; a client's check that the server answers.
  virtual HRESULT Test() = 0;
};

// The events of an open database, called through IDispatch::Invoke only.
struct _IDBConnectionEvents : IDispatch {
  static constexpr IID kIid = {0xE6B1D34F, 0x0A95, 0x4C28, {0xB3, 0xF7, 0x6D, 0x29, 0xA8, 0xE5, 0x01, 0x7C}};
  using Base = IDispatch;
};

constexpr DISPID DISPID_DatabaseChanged = 1;
constexpr DISPID DISPID_DatabaseLogoutNow = 2;

extern const InterfaceDescription kDBConnectionDescription;
extern const InterfaceDescription kDBObjMgrDescription;
extern const InterfaceDescription kDBConnectionEventsDescription;
// TKDBSVRLib 1.0 with the three interfaces.
extern const TypeLibraryDescription kTKDBSvrLibrary;
