#include "dbserver/server/connection_object.h"

#include <cinttypes>
#include <cstdint>

#include "platform/base/trace.h"
#include "platform/com/dispatch_invoke.h"
#include "platform/com/type_info.h"

namespace {

// In the order of kDBConnectionDescription's methods.
constexpr MethodAdapter kAdapters[] = {
    Adapt<&IDBConnection::Test>(),
    Adapt<&IDBConnection::LookupKey>(),
    Adapt<&IDBConnection::CreateKey>(),
    Adapt<&IDBConnection::DeleteKey>(),
    Adapt<&IDBConnection::Commit>(),
    Adapt<&IDBConnection::ListKeyValues>(),
    Adapt<&IDBConnection::CloseKey>(),
    Adapt<&IDBConnection::UpdateDBInfo>(),
    Adapt<&IDBConnection::Create>(),
    Adapt<&IDBConnection::Connect>(),
    Adapt<&IDBConnection::Close>(),
    Adapt<&IDBConnection::ChangePassword>(),
    Adapt<&IDBConnection::GetOwner>(),
    Adapt<&IDBConnection::SetOwner>(),
    Adapt<&IDBConnection::GetDBName>(),
    Adapt<&IDBConnection::SetDBName>(),
    Adapt<&IDBConnection::GetLastModifiedStr>(),
    Adapt<&IDBConnection::GetLastAccessedDateStr>(),
    Adapt<&IDBConnection::CreateLink>(),
    Adapt<&IDBConnection::Authenticate>(),
    Adapt<&IDBConnection::LookupLink>(),
};

// An [in,out] string result: the old value is the callee's to free.
BSTR* Overwritable(BSTR* text) {
  if (text != nullptr) {
    SysFreeString(*text);
    *text = nullptr;
  }
  return text;
}

}  // namespace

CDBConnectionObject::CDBConnectionObject(ServerLifetime& lifetime) : lifetime_(lifetime) {
  lifetime_.Lock();
  database_.SetEventSink(this);
  Trace("** CDBConnection created 0x%" PRIXPTR, reinterpret_cast<uintptr_t>(this));
}

CDBConnectionObject::~CDBConnectionObject() {
  Trace("** CDBConnection destroyed 0x%" PRIXPTR, reinterpret_cast<uintptr_t>(this));
  database_.SetEventSink(nullptr);
  lifetime_.Unlock();
}

HRESULT CDBConnectionObject::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT CDBConnectionObject::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  return DescribedTypeInfo(kDBConnectionDescription, iTInfo, ppTInfo);
}

HRESULT CDBConnectionObject::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                           DISPID* rgDispId) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return DescribedIDsOfNames(kDBConnectionDescription, rgszNames, cNames, rgDispId);
}

HRESULT CDBConnectionObject::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                    UINT* puArgErr) {
  return DispatchInvoke(kDBConnectionDescription, kAdapters, static_cast<IDBConnection*>(this), dispIdMember,
                        riid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT CDBConnectionObject::Test() { return database_.Test(); }

HRESULT CDBConnectionObject::LookupKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrValue) {
  return database_.LookupKey(bstrMasterKey, bstrKey, pbstrValue);
}

HRESULT CDBConnectionObject::CreateKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrValue) {
  return database_.CreateKey(bstrMasterKey, bstrKey, bstrValue);
}

HRESULT CDBConnectionObject::DeleteKey(BSTR bstrMasterKey, BSTR bstrKey) {
  return database_.DeleteKey(bstrMasterKey, bstrKey);
}

HRESULT CDBConnectionObject::Commit() { return database_.Commit(); }

HRESULT CDBConnectionObject::ListKeyValues(BSTR bstrMasterKey, BSTR bstrKey, VARIANT* pvarValues) {
  if (pvarValues != nullptr) VariantClear(pvarValues);
  return database_.ListKeyValues(bstrMasterKey, bstrKey, pvarValues);
}

HRESULT CDBConnectionObject::CloseKey() { return database_.CloseKey(); }

HRESULT CDBConnectionObject::UpdateDBInfo(BSTR bstrMasterKey, BSTR bstrTitle, BSTR bstrOwner) {
  return database_.UpdateDBInfo(bstrMasterKey, bstrTitle, bstrOwner);
}

HRESULT CDBConnectionObject::Create(BSTR bstrLocation, BSTR bstrMasterKey, uint32_t* pdwErrorInfo) {
  return database_.Create(bstrLocation, bstrMasterKey, pdwErrorInfo);
}

HRESULT CDBConnectionObject::Connect(BSTR bstrLocation, BSTR bstrMasterKey) {
  return database_.Connect(bstrLocation, bstrMasterKey);
}

HRESULT CDBConnectionObject::Close() { return database_.Close(); }

HRESULT CDBConnectionObject::ChangePassword(BSTR bstrOldKey, BSTR bstrNewKey) {
  return database_.ChangePassword(bstrOldKey, bstrNewKey);
}

HRESULT CDBConnectionObject::GetOwner(BSTR* pbstrOwner) { return database_.GetOwner(Overwritable(pbstrOwner)); }

HRESULT CDBConnectionObject::SetOwner(BSTR bstrOwner) { return database_.SetOwner(bstrOwner); }

HRESULT CDBConnectionObject::GetDBName(BSTR* pbstrName) { return database_.GetDBName(Overwritable(pbstrName)); }

HRESULT CDBConnectionObject::SetDBName(BSTR bstrName) { return database_.SetDBName(bstrName); }

HRESULT CDBConnectionObject::GetLastModifiedStr(BSTR* pbstrDate) {
  return database_.GetLastModifiedStr(Overwritable(pbstrDate));
}

HRESULT CDBConnectionObject::GetLastAccessedDateStr(BSTR* pbstrDate) {
  return database_.GetLastAccessedDateStr(Overwritable(pbstrDate));
}

HRESULT CDBConnectionObject::CreateLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrPath) {
  return database_.CreateLink(bstrMasterKey, bstrKey, bstrPath);
}

HRESULT CDBConnectionObject::Authenticate(BSTR bstrMasterKey) { return database_.Authenticate(bstrMasterKey); }

HRESULT CDBConnectionObject::LookupLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrPath) {
  return database_.LookupLink(bstrMasterKey, bstrKey, pbstrPath);
}

HRESULT CDBConnectionObject::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  IConnectionPoint* points[] = {&events_};
  return MakeConnectionPointEnumerator(points, ppEnum);
}

HRESULT CDBConnectionObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  ConnectionPoint* points[] = {&events_};
  return FindConnectionPointIn(points, riid, ppCP);
}

void CDBConnectionObject::DatabaseChanged() { events_.FireEvent(DISPID_DatabaseChanged); }

void CDBConnectionObject::DatabaseLogoutNow() { events_.FireEvent(DISPID_DatabaseLogoutNow); }

HRESULT CDBConnectionClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  return MakeComObject<CDBConnectionObject>(lifetime_)->QueryInterface(riid, ppvObject);
}

HRESULT CDBConnectionClassFactory::LockServer(BOOL fLock) {
  fLock ? lifetime_.Lock() : lifetime_.Unlock();
  return S_OK;
}
