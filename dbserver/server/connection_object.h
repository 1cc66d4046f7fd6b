// CDBConnectionObject: the automation object of one open database. It owns an engine
// CDBConnection and forwards IDBConnection to it, serves IDispatch from the interface
// description, and offers one connection point for _IDBConnectionEvents. It is the
// engine's event sink: the engine calls it with its data lock released, and each event
// goes to every advised sink through Invoke, with no lock held during a sink's call.
//
// Each live object counts as one lock on the server process.
//
// Every method checks the lengths of its string arguments before anything is
// converted, enciphered or stored: a key's value of more than kMaxValueLength
// characters is refused with DBE_VALUE_TOO_LARGE, any other string (a key path, link
// target, master key, location, owner or database name) of more than kMaxNameLength
// characters with DBE_NAME_TOO_LONG. No exception leaves a method: an unexpected
// failure inside one (a failed allocation) is traced and returned as DBE_EXCEPTION,
// and an event that cannot be delivered is dropped like one a sink failed.
#pragma once

#include "dbserver/engine/db_connection.h"
#include "dbserver/engine/db_events.h"
#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/server_lifetime.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"

class CDBConnectionObject final : public ComObject<IDBConnection, IConnectionPointContainer>,
                                  private DBConnectionEvents {
 public:
  // A saved note or form field of several hundred KiB fits; the enciphered text of the
  // largest value (up to 6 bytes a character) and its frame stay a few MiB.
  static constexpr size_t kMaxValueLength = 1 << 20;
  // Key paths hold a host, a URL path, a form and a field name; a page address of a
  // few thousand characters fits many times over.
  static constexpr size_t kMaxNameLength = 32 << 10;

  // `lifetime` must outlive the object.
  explicit CDBConnectionObject(ServerLifetime& lifetime);
  ~CDBConnectionObject() override;

  // IDispatch.
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // IDBConnection. The [in,out] results free what the caller passed in before the
  // new value is written.
  HRESULT Test() override;
  HRESULT LookupKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrValue) override;
  HRESULT CreateKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrValue) override;
  HRESULT DeleteKey(BSTR bstrMasterKey, BSTR bstrKey) override;
  HRESULT Commit() override;
  HRESULT ListKeyValues(BSTR bstrMasterKey, BSTR bstrKey, VARIANT* pvarValues) override;
  HRESULT CloseKey() override;
  HRESULT UpdateDBInfo(BSTR bstrMasterKey, BSTR bstrTitle, BSTR bstrOwner) override;
  HRESULT Create(BSTR bstrLocation, BSTR bstrMasterKey, uint32_t* pdwErrorInfo) override;
  HRESULT Connect(BSTR bstrLocation, BSTR bstrMasterKey) override;
  HRESULT Close() override;
  HRESULT ChangePassword(BSTR bstrOldKey, BSTR bstrNewKey) override;
  HRESULT GetOwner(BSTR* pbstrOwner) override;
  HRESULT SetOwner(BSTR bstrOwner) override;
  HRESULT GetDBName(BSTR* pbstrName) override;
  HRESULT SetDBName(BSTR bstrName) override;
  HRESULT GetLastModifiedStr(BSTR* pbstrDate) override;
  HRESULT GetLastAccessedDateStr(BSTR* pbstrDate) override;
  HRESULT CreateLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrPath) override;
  HRESULT Authenticate(BSTR bstrMasterKey) override;
  HRESULT LookupLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrPath) override;

  // IConnectionPointContainer.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

 private:
  // DBConnectionEvents.
  void DatabaseChanged() override;
  void DatabaseLogoutNow() override;

  ServerLifetime& lifetime_;
  CDBConnection database_;
  ConnectionPoint events_{this, _IDBConnectionEvents::kIid};
};

// The class object of DBConnection: every CreateInstance makes a new object;
// aggregation is refused; E_OUTOFMEMORY when there is no memory for one. LockServer
// counts on the server's lifetime.
class CDBConnectionClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit CDBConnectionClassFactory(ServerLifetime& lifetime) : lifetime_(lifetime) {}
  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  HRESULT LockServer(BOOL fLock) override;

 private:
  ServerLifetime& lifetime_;
};
