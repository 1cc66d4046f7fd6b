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

// One open database. Strings are the caller's; results are the caller's to free.
struct IDBConnection : IDispatch {
  static constexpr IID kIid = {0x2C84E7B9, 0x5A06, 0x4F31, {0x9D, 0xE2, 0x0A, 0x7B, 0x61, 0xC5, 0xF8, 0x34}};
  using Base = IDispatch;

  virtual HRESULT Test() = 0;
  virtual HRESULT LookupKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrValue) = 0;
  virtual HRESULT CreateKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrValue) = 0;
  virtual HRESULT DeleteKey(BSTR bstrMasterKey, BSTR bstrKey) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT ListKeyValues(BSTR bstrMasterKey, BSTR bstrKey, VARIANT* pvarValues) = 0;
  virtual HRESULT CloseKey() = 0;
  virtual HRESULT UpdateDBInfo(BSTR bstrMasterKey, BSTR bstrTitle, BSTR bstrOwner) = 0;
  virtual HRESULT Create(BSTR bstrLocation, BSTR bstrMasterKey, uint32_t* pdwErrorInfo) = 0;
  virtual HRESULT Connect(BSTR bstrLocation, BSTR bstrMasterKey) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT ChangePassword(BSTR bstrOldKey, BSTR bstrNewKey) = 0;
  virtual HRESULT GetOwner(BSTR* pbstrOwner) = 0;
  virtual HRESULT SetOwner(BSTR bstrOwner) = 0;
  virtual HRESULT GetDBName(BSTR* pbstrName) = 0;
  virtual HRESULT SetDBName(BSTR bstrName) = 0;
  virtual HRESULT GetLastModifiedStr(BSTR* pbstrDate) = 0;
  virtual HRESULT GetLastAccessedDateStr(BSTR* pbstrDate) = 0;
  virtual HRESULT CreateLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrPath) = 0;
  virtual HRESULT Authenticate(BSTR bstrMasterKey) = 0;
  // The link target of the key (what CreateLink stored), an absent string when the key
  // is no link. Added after the others, so their slots and DISPIDs stay as they were.
  virtual HRESULT LookupLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrPath) = 0;
};

// The server's one connection manager. A client's references on it keep the server
// running; they do not own it.
struct IDBObjMgr : IDispatch {
  static constexpr IID kIid = {0x7F0C3A58, 0xE1B2, 0x4D96, {0xB7, 0xA4, 0x95, 0xE2, 0xC8, 0x06, 0xD1, 0x3F}};
  using Base = IDispatch;

  virtual HRESULT ConnectToDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo,
                                    uint32_t* pdwCookie, IDBConnection** pDBConnection) = 0;
  virtual HRESULT CreateDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo,
                                 uint32_t* pdwCookie, IDBConnection** pDBConnection) = 0;
  virtual HRESULT FreeDatabase(uint32_t dwCookie, int32_t bSave) = 0;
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
