// CDBObjMgr: the server's one connection manager. Clients open or create a database
// through it and share one connection per database file, identified by a cookie; the
// share count says how many opens are not yet freed.
//
// A database is identified by its canonical absolute path: the resolved path of the
// existing file, or for a file not yet created the resolved path of its folder and the
// file name. Every spelling of one file (through a link, with "//" or "/./") therefore
// reaches one entry. Clients send absolute paths; a relative path is refused with
// DBE_BAD_LOCATION, as the server's working folder means nothing to them.
//
// The manager lock may be taken again by its holder and is always taken before a
// connection's data lock. Each method catches unexpected failures at its boundary
// and returns DBE_EXCEPTION.
//
// References that clients hold count as locks on the server process; they do not own
// the object, which the server module creates and destroys.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dbserver/server/db_interfaces.h"
#include "dbserver/server/server_lifetime.h"
#include "platform/com/class_factory.h"

class CDBObjMgr final : public IDBObjMgr {
 public:
  // New connections come from `connections` (the DBConnection class object), which
  // the manager holds a reference on. `lifetime` must outlive the manager.
  CDBObjMgr(ServerLifetime& lifetime, IClassFactory* connections);
  // Releases every connection without saving.
  ~CDBObjMgr();
  CDBObjMgr(const CDBObjMgr&) = delete;
  CDBObjMgr& operator=(const CDBObjMgr&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // Opens the database, or shares it when it is open already after proving the
  // master key. On failure the cookie is 0xFFFFFFFF; pdwErrorInfo receives the status
  // of a failed connection activation only.
  HRESULT ConnectToDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo, uint32_t* pdwCookie,
                            IDBConnection** pDBConnection) override;
  // Creates a new database file and opens it; DBE_ALREADY_OPEN when the path is open.
  HRESULT CreateDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo, uint32_t* pdwCookie,
                         IDBConnection** pDBConnection) override;
  // Ends one open; bSave of 1 or more commits first, and a failed commit's status is
  // the result (the open is ended all the same). E_FAIL for an unknown cookie.
  HRESULT FreeDatabase(uint32_t dwCookie, int32_t bSave) override;
  HRESULT Test() override;

  // Ends, with saving, every open that `peer` (CurrentCallPeer() of its calls) made
  // and never freed; the server calls it when the peer's connection closes, so a
  // client that dies loses nothing it wrote. A failed save is only traced. Not on the
  // interface.
  void FreeDatabasesOfPeer(uint64_t peer);

  static constexpr uint32_t kNoCookie = 0xFFFFFFFF;

 private:
  struct OpenDatabaseEntry {
    ComPtr<IDBConnection> connection;
    uint32_t cookie = 0;
    int share_count = 0;
    // The peer of each open not yet freed (0 for this process's own calls).
    std::vector<uint64_t> opened_by;
  };
  using Table = std::vector<std::pair<std::string, OpenDatabaseEntry>>;

  // The start of both opens: out-pointers checked, the old connection released, the
  // path made canonical (DBE_BAD_LOCATION for a relative one).
  HRESULT BeginOpen(BSTR path, uint32_t* error_info, uint32_t* cookie, IDBConnection** connection,
                    std::string* canonical);
  HRESULT ConnectLocked(BSTR path, BSTR master, uint32_t* error_info, uint32_t* cookie,
                        IDBConnection** connection);
  HRESULT CreateLocked(BSTR path, BSTR master, uint32_t* error_info, uint32_t* cookie,
                       IDBConnection** connection);
  // Ends one open of `peer`; any peer's when `peer` has none on this cookie.
  HRESULT FreeLocked(uint32_t cookie, int32_t save, uint64_t peer);
  Table::iterator Find(const std::string& path);
  // Makes a new connection and appends its entry, or gives DBE_CREATE_CONNECTION with
  // the activation status in *error_info.
  HRESULT AddEntry(const std::string& path, uint32_t* error_info, OpenDatabaseEntry** entry);

  ServerLifetime& lifetime_;
  ComPtr<IClassFactory> connections_;
  std::recursive_mutex lock_;
  uint32_t next_cookie_ = 1;  // guarded by lock_
  Table table_;               // guarded by lock_, in insertion order
};

// The manager's class object: every CreateInstance hands out the one manager.
class CDBObjMgrClassFactory final : public ComObject<IClassFactory> {
 public:
  CDBObjMgrClassFactory(ServerLifetime& lifetime, CDBObjMgr& manager) : lifetime_(lifetime), manager_(manager) {}
  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  HRESULT LockServer(BOOL fLock) override;

 private:
  ServerLifetime& lifetime_;
  CDBObjMgr& manager_;
};
