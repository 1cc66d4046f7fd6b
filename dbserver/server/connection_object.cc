/*
 * Puts one engine database behind a COM automation interface. A call arrives directly or through
 * Invoke, which reaches the same methods by way of the adapter table. Methods that take strings
 * first pass them to CheckLengths and then run the engine call inside Guarded, so the engine sees
 * bounded input and its exceptions become result codes. Events travel the other way, from the
 * engine through the private sink methods to the connection point. The class factory and the
 * objects it makes share one ServerLifetime, whose count covers both live objects and LockServer
 * calls.
 */
#include "dbserver/server/connection_object.h"

#include <cinttypes>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "dbserver/engine/db_errors.h"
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
  // A null pointer is passed on for the engine to judge. Otherwise the slot is nulled as well as
  // freed, so that if the engine fails without writing a result the caller is not left with a
  // dangling string to free a second time.
  if (text != nullptr) {
    SysFreeString(*text);
    *text = nullptr;
  }
  return text;
}

// Refuses over-long strings before any work is done on them: DBE_NAME_TOO_LONG for one
// of `names`, DBE_VALUE_TOO_LARGE for `value`.
HRESULT CheckLengths(std::initializer_list<BSTR> names, BSTR value = nullptr) {
  for (BSTR name : names) {
    // SysStringLen gives 0 for a null BSTR, so a null string passes here. It reads the stored
    // length, so characters after an embedded NUL count too. The limit itself is allowed: 32768
    // characters pass and 32769 do not.
    if (SysStringLen(name) > CDBConnectionObject::kMaxNameLength) return DBE_NAME_TOO_LONG;
  }
  // Reached once the names have passed, so a call with both a name and a value over the limit
  // reports the name. Callers without a value leave the default null, which has length 0.
  return SysStringLen(value) > CDBConnectionObject::kMaxValueLength ? DBE_VALUE_TOO_LARGE : S_OK;
}

// Runs one method's work. An exception, most likely a failed allocation, ends only
// this call: the engine keeps its locks in scopes, so it is left usable.
template <class Work>
HRESULT Guarded(const char* method, Work work) noexcept {
  // The work's own HRESULT, success or failure, is returned unchanged; only a thrown exception is
  // replaced.
  try {
    return work();
  } catch (...) {
    Trace("** Exception in CDBConnection::%s.", method);
    return DBE_EXCEPTION;
  }
}

}  // namespace

CDBConnectionObject::CDBConnectionObject(ServerLifetime& lifetime) : lifetime_(lifetime) {
  lifetime_.Lock();
  // The conversion to the private base DBConnectionEvents is possible here because it happens
  // inside the class. The engine keeps this pointer until the destructor clears it.
  database_.SetEventSink(this);
  Trace("** CDBConnection created 0x%" PRIXPTR, reinterpret_cast<uintptr_t>(this));
}

CDBConnectionObject::~CDBConnectionObject() {
  Trace("** CDBConnection destroyed 0x%" PRIXPTR, reinterpret_cast<uintptr_t>(this));
  // Members are destroyed after this body in reverse order of declaration, events_ before
  // database_. Clearing the sink first keeps the engine from firing into a connection point that
  // is already gone while database_ is torn down.
  database_.SetEventSink(nullptr);
  lifetime_.Unlock();
}

HRESULT CDBConnectionObject::GetTypeInfoCount(UINT* pctinfo) {
  // There is one type description, hence the count of 1 below.
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT CDBConnectionObject::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  return DescribedTypeInfo(kDBConnectionDescription, iTInfo, ppTInfo);
}

HRESULT CDBConnectionObject::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                           DISPID* rgDispId) {
  // IDispatch reserves riid, which has to be IID_NULL.
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return DescribedIDsOfNames(kDBConnectionDescription, rgszNames, cNames, rgDispId);
}

HRESULT CDBConnectionObject::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                    UINT* puArgErr) {
  // The description and kAdapters are matched by position: a method added to one needs its entry
  // at the same place in the other, or a DISPID would run the wrong method. The adapters are built
  // from IDBConnection members, so they are given this object as that interface.
  return DispatchInvoke(kDBConnectionDescription, kAdapters, static_cast<IDBConnection*>(this), dispIdMember,
                        riid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT CDBConnectionObject::Test() { return database_.Test(); }

HRESULT CDBConnectionObject::LookupKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrValue) {
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrKey}); FAILED(hr)) return hr;
  // pbstrValue is a plain [out] slot: unlike GetOwner's, it does not go through Overwritable, so a
  // string already in it is not freed here.
  return Guarded("LookupKey", [&] { return database_.LookupKey(bstrMasterKey, bstrKey, pbstrValue); });
}

HRESULT CDBConnectionObject::CreateKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrValue) {
  // The value is passed apart from the names because its limit is 1048576 characters, 32 times
  // theirs.
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrKey}, bstrValue); FAILED(hr)) return hr;
  return Guarded("CreateKey", [&] { return database_.CreateKey(bstrMasterKey, bstrKey, bstrValue); });
}

HRESULT CDBConnectionObject::DeleteKey(BSTR bstrMasterKey, BSTR bstrKey) {
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrKey}); FAILED(hr)) return hr;
  return Guarded("DeleteKey", [&] { return database_.DeleteKey(bstrMasterKey, bstrKey); });
}

HRESULT CDBConnectionObject::Commit() {
  return Guarded("Commit", [&] { return database_.Commit(); });
}

HRESULT CDBConnectionObject::ListKeyValues(BSTR bstrMasterKey, BSTR bstrKey, VARIANT* pvarValues) {
  // Cleared ahead of the length check, so a refused call also leaves the variant empty instead of
  // holding its old content. The caller must pass an initialized VARIANT, since VariantClear frees
  // whatever its type field claims it holds.
  if (pvarValues != nullptr) VariantClear(pvarValues);
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrKey}); FAILED(hr)) return hr;
  return Guarded("ListKeyValues", [&] { return database_.ListKeyValues(bstrMasterKey, bstrKey, pvarValues); });
}

HRESULT CDBConnectionObject::CloseKey() {
  return Guarded("CloseKey", [&] { return database_.CloseKey(); });
}

HRESULT CDBConnectionObject::UpdateDBInfo(BSTR bstrMasterKey, BSTR bstrTitle, BSTR bstrOwner) {
  // Title and owner are held to the name limit, the same one SetDBName and SetOwner apply.
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrTitle, bstrOwner}); FAILED(hr)) return hr;
  return Guarded("UpdateDBInfo", [&] { return database_.UpdateDBInfo(bstrMasterKey, bstrTitle, bstrOwner); });
}

HRESULT CDBConnectionObject::Create(BSTR bstrLocation, BSTR bstrMasterKey, uint32_t* pdwErrorInfo) {
  // A refusal here comes before the engine sees pdwErrorInfo, so the caller's number then stays as
  // it was.
  if (HRESULT hr = CheckLengths({bstrLocation, bstrMasterKey}); FAILED(hr)) return hr;
  return Guarded("Create", [&] { return database_.Create(bstrLocation, bstrMasterKey, pdwErrorInfo); });
}

HRESULT CDBConnectionObject::Connect(BSTR bstrLocation, BSTR bstrMasterKey) {
  if (HRESULT hr = CheckLengths({bstrLocation, bstrMasterKey}); FAILED(hr)) return hr;
  return Guarded("Connect", [&] { return database_.Connect(bstrLocation, bstrMasterKey); });
}

HRESULT CDBConnectionObject::Close() { return database_.Close(); }

HRESULT CDBConnectionObject::ChangePassword(BSTR bstrOldKey, BSTR bstrNewKey) {
  if (HRESULT hr = CheckLengths({bstrOldKey, bstrNewKey}); FAILED(hr)) return hr;
  return Guarded("ChangePassword", [&] { return database_.ChangePassword(bstrOldKey, bstrNewKey); });
}

HRESULT CDBConnectionObject::GetOwner(BSTR* pbstrOwner) {
  // Overwritable runs while the argument is being prepared, so the old string is gone before the
  // engine starts, whether or not the engine then succeeds.
  return Guarded("GetOwner", [&] { return database_.GetOwner(Overwritable(pbstrOwner)); });
}

HRESULT CDBConnectionObject::SetOwner(BSTR bstrOwner) {
  if (HRESULT hr = CheckLengths({bstrOwner}); FAILED(hr)) return hr;
  return Guarded("SetOwner", [&] { return database_.SetOwner(bstrOwner); });
}

HRESULT CDBConnectionObject::GetDBName(BSTR* pbstrName) {
  return Guarded("GetDBName", [&] { return database_.GetDBName(Overwritable(pbstrName)); });
}

HRESULT CDBConnectionObject::SetDBName(BSTR bstrName) {
  if (HRESULT hr = CheckLengths({bstrName}); FAILED(hr)) return hr;
  return Guarded("SetDBName", [&] { return database_.SetDBName(bstrName); });
}

HRESULT CDBConnectionObject::GetLastModifiedStr(BSTR* pbstrDate) {
  return Guarded("GetLastModifiedStr", [&] { return database_.GetLastModifiedStr(Overwritable(pbstrDate)); });
}

HRESULT CDBConnectionObject::GetLastAccessedDateStr(BSTR* pbstrDate) {
  return Guarded("GetLastAccessedDateStr",
                 [&] { return database_.GetLastAccessedDateStr(Overwritable(pbstrDate)); });
}

HRESULT CDBConnectionObject::CreateLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrPath) {
  // The link target is a key path too and gets the name limit, not the value limit.
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrKey, bstrPath}); FAILED(hr)) return hr;
  return Guarded("CreateLink", [&] { return database_.CreateLink(bstrMasterKey, bstrKey, bstrPath); });
}

HRESULT CDBConnectionObject::Authenticate(BSTR bstrMasterKey) {
  if (HRESULT hr = CheckLengths({bstrMasterKey}); FAILED(hr)) return hr;
  return Guarded("Authenticate", [&] { return database_.Authenticate(bstrMasterKey); });
}

HRESULT CDBConnectionObject::LookupLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrPath) {
  if (HRESULT hr = CheckLengths({bstrMasterKey, bstrKey}); FAILED(hr)) return hr;
  return Guarded("LookupLink", [&] { return database_.LookupLink(bstrMasterKey, bstrKey, pbstrPath); });
}

HRESULT CDBConnectionObject::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  // A further event interface would have to be listed both here and in FindConnectionPoint, or
  // clients could find it by one route and not the other.
  IConnectionPoint* points[] = {&events_};
  return MakeConnectionPointEnumerator(points, ppEnum);
}

HRESULT CDBConnectionObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  ConnectionPoint* points[] = {&events_};
  return FindConnectionPointIn(points, riid, ppCP);
}

// The results of the sinks' calls are ignored, and so is an event that could not be
// delivered at all.
void CDBConnectionObject::DatabaseChanged() {
  // The engine's callback returns void, so the S_OK exists only to satisfy Guarded, whose noexcept
  // keeps a failure to deliver from unwinding into the engine.
  Guarded("DatabaseChanged", [&] {
    events_.FireEvent(DISPID_DatabaseChanged);
    return S_OK;
  });
}

void CDBConnectionObject::DatabaseLogoutNow() {
  Guarded("DatabaseLogoutNow", [&] {
    events_.FireEvent(DISPID_DatabaseLogoutNow);
    return S_OK;
  });
}

// The out pointer is nulled before the other checks, so the refusal of aggregation and a failed
// allocation both leave the caller with null.
HRESULT CDBConnectionClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  try {
    // The new object's constructor takes the server lock itself, so the server stays locked for as
    // long as the object lives, without a LockServer call.
    return MakeComObject<CDBConnectionObject>(lifetime_)->QueryInterface(riid, ppvObject);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CDBConnectionClassFactory::LockServer(BOOL fLock) {
  // These calls move the same count as the objects do, so each TRUE needs one matching FALSE; an
  // extra unlock would cancel the lock of a live object.
  fLock ? lifetime_.Lock() : lifetime_.Unlock();
  return S_OK;
}
