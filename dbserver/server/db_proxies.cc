/*
 * Lets a client process call a remote manager or connection through the ordinary C++ interfaces.
 * Each method checks its out pointers, wraps its arguments as VARIANTs in declaration order, finds
 * the DISPID by name in the description table and makes one remote call. The manager proxy's two
 * opens also turn the returned dispatch pointer into a typed connection. RegisterDatabaseProxies
 * ties these classes to their interface ids and has to run before a remote pointer of these
 * interfaces can arrive as a typed proxy.
 */
#include "dbserver/server/db_proxies.h"

#include <string_view>

#include "dbserver/server/db_interfaces.h"
#include "platform/rpc/proxy_factory.h"

namespace {

// The same value that the manager writes for an open that gave no cookie.
constexpr uint32_t kNoCookie = 0xFFFFFFFF;

// The DISPID of `method` as the description table states it; the table is the only
// statement of DISPIDs.
DISPID DispidOf(const InterfaceDescription& description, std::string_view method) {
  // A linear search by exact name, made on each call; the tables are short. For example, "Close"
  // on the connection table gives 13, since DISPID 12 is skipped there.
  for (const MethodDescription& m : description.methods) {
    if (m.name == method) return m.dispid;
  }
  // Reached when the name is not in the table. The names are plain strings that the compiler does
  // not check, so a method renamed in the table has to be renamed in its proxy too.
  return DISPID_UNKNOWN;
}

// Arguments stand in the braces in the order of the method's parameter list. InArg is used for
// parameters the table marks kIn, RefArg for those marked kOut or kInOut.
class DBConnectionProxy final : public TypedProxy<IDBConnection> {
 public:
  using TypedProxy::TypedProxy;

  // Goes to the server like the other methods, so success shows that the remote side answers; a
  // local S_OK would prove nothing.
  HRESULT Test() override { return Call("Test", {}); }
  HRESULT LookupKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrValue) override {
    if (pbstrValue == nullptr) return E_POINTER;
    *pbstrValue = nullptr;  // [out]: what it held is not the caller's to free
    return Call("LookupKey", {InArg(bstrMasterKey), InArg(bstrKey), RefArg(pbstrValue)});
  }
  HRESULT CreateKey(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrValue) override {
    return Call("CreateKey", {InArg(bstrMasterKey), InArg(bstrKey), InArg(bstrValue)});
  }
  HRESULT DeleteKey(BSTR bstrMasterKey, BSTR bstrKey) override {
    return Call("DeleteKey", {InArg(bstrMasterKey), InArg(bstrKey)});
  }
  HRESULT Commit() override { return Call("Commit", {}); }
  HRESULT ListKeyValues(BSTR bstrMasterKey, BSTR bstrKey, VARIANT* pvarValues) override {
    if (pvarValues == nullptr) return E_POINTER;
    // Unlike LookupKey's string, the VARIANT is not reset here: it is [in,out], and overwriting it
    // would leak what the caller had in it.
    return Call("ListKeyValues", {InArg(bstrMasterKey), InArg(bstrKey), RefArg(pvarValues)});
  }
  HRESULT CloseKey() override { return Call("CloseKey", {}); }
  HRESULT UpdateDBInfo(BSTR bstrMasterKey, BSTR bstrTitle, BSTR bstrOwner) override {
    return Call("UpdateDBInfo", {InArg(bstrMasterKey), InArg(bstrTitle), InArg(bstrOwner)});
  }
  HRESULT Create(BSTR bstrLocation, BSTR bstrMasterKey, uint32_t* pdwErrorInfo) override {
    if (pdwErrorInfo == nullptr) return E_POINTER;
    return Call("Create", {InArg(bstrLocation), InArg(bstrMasterKey), RefArg(pdwErrorInfo)});
  }
  HRESULT Connect(BSTR bstrLocation, BSTR bstrMasterKey) override {
    return Call("Connect", {InArg(bstrLocation), InArg(bstrMasterKey)});
  }
  HRESULT Close() override { return Call("Close", {}); }
  HRESULT ChangePassword(BSTR bstrOldKey, BSTR bstrNewKey) override {
    return Call("ChangePassword", {InArg(bstrOldKey), InArg(bstrNewKey)});
  }
  HRESULT GetOwner(BSTR* pbstrOwner) override { return GetText("GetOwner", pbstrOwner); }
  HRESULT SetOwner(BSTR bstrOwner) override { return Call("SetOwner", {InArg(bstrOwner)}); }
  HRESULT GetDBName(BSTR* pbstrName) override { return GetText("GetDBName", pbstrName); }
  HRESULT SetDBName(BSTR bstrName) override { return Call("SetDBName", {InArg(bstrName)}); }
  HRESULT GetLastModifiedStr(BSTR* pbstrDate) override { return GetText("GetLastModifiedStr", pbstrDate); }
  HRESULT GetLastAccessedDateStr(BSTR* pbstrDate) override {
    return GetText("GetLastAccessedDateStr", pbstrDate);
  }
  HRESULT CreateLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR bstrPath) override {
    return Call("CreateLink", {InArg(bstrMasterKey), InArg(bstrKey), InArg(bstrPath)});
  }
  HRESULT Authenticate(BSTR bstrMasterKey) override { return Call("Authenticate", {InArg(bstrMasterKey)}); }
  HRESULT LookupLink(BSTR bstrMasterKey, BSTR bstrKey, BSTR* pbstrPath) override {
    if (pbstrPath == nullptr) return E_POINTER;
    *pbstrPath = nullptr;  // [out], as LookupKey's
    return Call("LookupLink", {InArg(bstrMasterKey), InArg(bstrKey), RefArg(pbstrPath)});
  }

 private:
  // Ties the class to the connection's table. Names of manager methods would not be found through
  // it.
  HRESULT Call(std::string_view method, std::initializer_list<VARIANT> args) {
    return CallMethod(DispidOf(kDBConnectionDescription, method), args);
  }
  // The getters' [in,out] string: the caller's value goes along and is replaced.
  HRESULT GetText(std::string_view method, BSTR* text) {
    // Checked here because RefArg needs a slot to refer to.
    if (text == nullptr) return E_POINTER;
    return Call(method, {RefArg(text)});
  }
};

// Has no shared Call helper as the connection proxy does; each method names the manager's table
// itself.
class DBObjMgrProxy final : public TypedProxy<IDBObjMgr> {
 public:
  using TypedProxy::TypedProxy;

  HRESULT ConnectToDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo, uint32_t* pdwCookie,
                            IDBConnection** pDBConnection) override {
    return Open("ConnectToDatabase", bstrPath, bstrMasterKey, pdwErrorInfo, pdwCookie, pDBConnection);
  }
  HRESULT CreateDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo, uint32_t* pdwCookie,
                         IDBConnection** pDBConnection) override {
    return Open("CreateDatabase", bstrPath, bstrMasterKey, pdwErrorInfo, pdwCookie, pDBConnection);
  }
  HRESULT FreeDatabase(uint32_t dwCookie, int32_t bSave) override {
    // Packed by hand as VT_UI4 to match the kUI4 that the table states for dwCookie.
    VARIANT cookie{};
    cookie.vt = VT_UI4;
    cookie.ulVal = dwCookie;
    // bSave goes over as the number it is, so the server can still tell 1 from -1.
    return CallMethod(DispidOf(kDBObjMgrDescription, "FreeDatabase"), {cookie, InArg(bSave)});
  }
  HRESULT Test() override { return CallMethod(DispidOf(kDBObjMgrDescription, "Test"), {}); }

 private:
  // Both opens share one parameter list: two [in] strings, two [in,out] numbers and
  // an [in,out] connection, which comes back as a proxy of IDBConnection.
  HRESULT Open(std::string_view method, BSTR path, BSTR master, uint32_t* error_info, uint32_t* cookie,
               IDBConnection** connection) {
    // The manager itself answers DBE_NULL_OUT_POINTER to the same mistake; through the proxy the
    // caller gets E_POINTER, and no call is made.
    if (error_info == nullptr || cookie == nullptr || connection == nullptr) return E_POINTER;
    // The argument carries an IDispatch pointer by reference, and an IDBConnection** cannot be
    // passed as an IDispatch**. The local slot takes the caller's old pointer in and receives the
    // new one, so *connection itself stays unchanged during the call.
    IDispatch* slot = *connection;
    HRESULT hr = CallMethod(DispidOf(kDBObjMgrDescription, method),
                            {InArg(path), InArg(master), RefArg(error_info), RefArg(cookie), RefArg(&slot)});
    if (FAILED(hr)) {
      // A failed call brings no values back. As the manager does for its own callers,
      // the old connection is let go and the cookie is none.
      if (*connection != nullptr) (*connection)->Release();
      *connection = nullptr;
      *cookie = kNoCookie;
      return hr;
    }
    // Only on success does slot hold the server's answer, which now has to reach the caller as an
    // IDBConnection pointer.
    return TakeInterface(hr, slot, connection);
  }
};

}  // namespace

// The two typed interfaces get proxy classes of their own. The events interface adds no methods to
// IDispatch, so a plain dispatch proxy is enough for it.
void RegisterDatabaseProxies() {
  RegisterProxyFactory(IDBObjMgr::kIid, &MakeTypedProxy<DBObjMgrProxy>);
  RegisterProxyFactory(IDBConnection::kIid, &MakeTypedProxy<DBConnectionProxy>);
  RegisterProxyFactory(IidOf<_IDBConnectionEvents>(), &ShareDispatchProxy);
}
