/*
 * Keeps the table of open databases and hands out shared connections to them. An open resolves its
 * path to a canonical name, finds or adds the entry of that name and lets the connection object do
 * the file work; an open the connection refuses is taken back through FreeLocked. Each entry holds
 * a cookie, a count of opens and the peers that made them, so that FreeDatabase can end one open
 * and FreeDatabasesOfPeer can end those of a dead client. The public operations on the table hold
 * lock_ throughout, and the Locked helpers, Find and AddEntry rely on that. References on the
 * manager count only toward the server's lifetime.
 */
#include "dbserver/server/object_manager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <system_error>

#include "dbserver/engine/db_errors.h"
#include "platform/base/path.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/dispatch_invoke.h"
#include "platform/com/type_info.h"
#include "platform/rpc/channel.h"

namespace {

// Listed in the order of kManagerMethods, since both go to DispatchInvoke together. An adapter
// carries no name or DISPID here, so a new method has to take the same place in both lists.
constexpr MethodAdapter kAdapters[] = {
    Adapt<&IDBObjMgr::ConnectToDatabase>(),
    Adapt<&IDBObjMgr::CreateDatabase>(),
    Adapt<&IDBObjMgr::FreeDatabase>(),
    Adapt<&IDBObjMgr::Test>(),
};

uintptr_t Address(const void* object) { return reinterpret_cast<uintptr_t>(object); }

// The name under which the table knows a database: the existing part of the path
// resolved through links, "." and "..", with the rest (a file not created yet)
// appended. False for a relative or empty path.
bool CanonicalDatabasePath(BSTR path, std::string* canonical) {
  const std::string given = Utf16ToUtf8(BstrView(path));
  // Returns before *canonical is written, so on false it holds what it held before.
  if (!IsAbsolutePath(given)) return false;
  *canonical = CanonicalPath(given);
  return true;
}

// An [in,out] interface slot: what it held is the callee's to release.
void ClearConnection(IDBConnection** slot) {
  if (IDBConnection* old = *slot) old->Release();
  *slot = nullptr;
}

}  // namespace

CDBObjMgr::CDBObjMgr(ServerLifetime& lifetime, IClassFactory* connections)
    : lifetime_(lifetime), connections_(connections) {}

// Each connection is released in its own try block, so an exception from one does not keep the
// others from being released. No Commit is made here.
CDBObjMgr::~CDBObjMgr() {
  for (auto& [path, entry] : table_) {
    try {
      entry.connection.Reset();
    } catch (...) {
      Trace("** ~CDBObjMgr() exception while deleting a DB pointer.");
    }
  }
  table_.clear();
}

// The object answers for its own interface and the two it inherits, with the same pointer for
// each, so comparing IUnknown pointers identifies it.
HRESULT CDBObjMgr::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IDBObjMgr::kIid) {
    *object = static_cast<IDBObjMgr*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The manager has no count of its own: a reference is a lock on the server's lifetime, and the
// number returned is that lifetime's whole count.
ULONG CDBObjMgr::AddRef() {
  lifetime_.Lock();
  return static_cast<ULONG>(lifetime_.Count());
}

// Reaching zero does not delete the manager, as its references do not own it.
ULONG CDBObjMgr::Release() {
  lifetime_.Unlock();
  return static_cast<ULONG>(lifetime_.Count());
}

HRESULT CDBObjMgr::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT CDBObjMgr::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  return DescribedTypeInfo(kDBObjMgrDescription, iTInfo, ppTInfo);
}

HRESULT CDBObjMgr::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  // IDispatch reserves this parameter, which has to be IID_NULL.
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return DescribedIDsOfNames(kDBObjMgrDescription, rgszNames, cNames, rgDispId);
}

HRESULT CDBObjMgr::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  return DispatchInvoke(kDBObjMgrDescription, kAdapters, static_cast<IDBObjMgr*>(this), dispIdMember, riid,
                        wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

// The path has to be canonical already, as the keys are; another spelling of the same file would
// not be found.
CDBObjMgr::Table::iterator CDBObjMgr::Find(const std::string& path) {
  for (auto it = table_.begin(); it != table_.end(); ++it) {
    if (it->first == path) return it;
  }
  return table_.end();
}

// The entry is filled while still a local and joins the table only once its connection object
// exists, so a failed creation leaves nothing to remove. The cookie is taken first: if
// next_cookie_ is 7 and creation fails, the next attempt gets 8.
HRESULT CDBObjMgr::AddEntry(const std::string& path, uint32_t* error_info, OpenDatabaseEntry** added) {
  OpenDatabaseEntry entry;
  entry.cookie = next_cookie_++;
  entry.share_count = 1;
  entry.opened_by.push_back(CurrentCallPeer());
  HRESULT hr = connections_->CreateInstance(nullptr, IDBConnection::kIid, entry.connection.ReceiveVoid());
  if (FAILED(hr) || !entry.connection) {
    // The entry is dropped; its cookie is not given out again.
    *error_info = static_cast<uint32_t>(FAILED(hr) ? hr : E_FAIL);
    return DBE_CREATE_CONNECTION;
  }
  table_.emplace_back(path, std::move(entry));
  *added = &table_.back().second;
  return S_OK;
}

HRESULT CDBObjMgr::BeginOpen(BSTR path, uint32_t* error_info, uint32_t* cookie,
                             IDBConnection** connection, std::string* canonical) {
  // Comes first because the steps after it write through these pointers.
  if (error_info == nullptr || cookie == nullptr || connection == nullptr) return DBE_NULL_OUT_POINTER;
  // Done before the path is checked, so a failed open leaves a null connection instead of one the
  // caller no longer owns.
  ClearConnection(connection);
  if (!CanonicalDatabasePath(path, canonical)) {
    *cookie = kNoCookie;
    return DBE_BAD_LOCATION;
  }
  return S_OK;
}

HRESULT CDBObjMgr::ConnectToDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo,
                                     uint32_t* pdwCookie, IDBConnection** pDBConnection) {
  // Held for the whole open, file work included, so two clients opening the same path cannot both
  // add an entry. The mutex is recursive: a call that re-enters the manager on this thread does
  // not deadlock.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  try {
    Trace("** ConnectToDatabase called.");
    return ConnectLocked(bstrPath, bstrMasterKey, pdwErrorInfo, pdwCookie, pDBConnection);
  } catch (...) {
    Trace("*** Exception occured in ConnectToDatabase.");
    return DBE_EXCEPTION;
  }
}

// A path not in the table gets an entry and is loaded from its file; a known path needs only a key
// check. The error info is written only when the connection object cannot be made.
HRESULT CDBObjMgr::ConnectLocked(BSTR path, BSTR master, uint32_t* error_info, uint32_t* cookie,
                                 IDBConnection** connection) {
  std::string canonical;
  if (HRESULT hr = BeginOpen(path, error_info, cookie, connection, &canonical); FAILED(hr)) return hr;
  // The connection gets the canonical path, not the caller's spelling, so it works on the same
  // name the table uses.
  const BStr location = BStr::FromUtf8(canonical);
  OpenDatabaseEntry* entry = nullptr;
  auto found = Find(canonical);
  if (found == table_.end()) {
    HRESULT hr = AddEntry(canonical, error_info, &entry);
    if (FAILED(hr)) return hr;
    Trace("   New db '%s' located at index %d.", canonical.c_str(), static_cast<int>(table_.size() - 1));
    hr = entry->connection->Connect(location.Get(), master);
    if (FAILED(hr)) {
      // The entry is already in the table with one share, so ending that share without saving
      // removes it again. The entry pointer is dead afterwards.
      FreeLocked(entry->cookie, 0, CurrentCallPeer());
      Trace("Connection failed.");
      *cookie = kNoCookie;
      return hr;
    }
    Trace("   Connected. pidb: 0x%" PRIXPTR " SvrRef=%d", Address(entry->connection.Get()), entry->share_count);
  } else {
    entry = &found->second;
    if (!entry->connection) return E_FAIL;
    // The key is proved before the open is counted, so a refused client leaves the share count and
    // the list of openers as they were.
    HRESULT hr = entry->connection->Authenticate(master);
    if (FAILED(hr)) {
      Trace("Connection failed.");
      *cookie = kNoCookie;
      return hr;
    }
    // The count and the list grow together and FreeLocked shrinks them together. If one client
    // opens a file twice and another once, the count is 3 and the first client's peer is listed
    // twice.
    ++entry->share_count;
    entry->opened_by.push_back(CurrentCallPeer());
  }
  *connection = ComPtr<IDBConnection>(entry->connection).Detach();
  *cookie = entry->cookie;
  // The copied ComPtr added a reference, and Detach passed it to the caller; the table keeps its
  // own.
  return S_OK;
}

HRESULT CDBObjMgr::CreateDatabase(BSTR bstrPath, BSTR bstrMasterKey, uint32_t* pdwErrorInfo, uint32_t* pdwCookie,
                                  IDBConnection** pDBConnection) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  try {
    Trace("** CreateDatabase called.");
    return CreateLocked(bstrPath, bstrMasterKey, pdwErrorInfo, pdwCookie, pDBConnection);
  } catch (...) {
    Trace("Exception occured!");
    return DBE_EXCEPTION;
  }
}

HRESULT CDBObjMgr::CreateLocked(BSTR path, BSTR master, uint32_t* error_info, uint32_t* cookie,
                                IDBConnection** connection) {
  std::string canonical;
  if (HRESULT hr = BeginOpen(path, error_info, cookie, connection, &canonical); FAILED(hr)) return hr;
  // An open database is refused before anything is added or written; a client that wants to share
  // it calls ConnectToDatabase.
  if (Find(canonical) != table_.end()) return DBE_ALREADY_OPEN;
  OpenDatabaseEntry* entry = nullptr;
  HRESULT hr = AddEntry(canonical, error_info, &entry);
  if (FAILED(hr)) return hr;
  const BStr location = BStr::FromUtf8(canonical);
  // Takes the error info along, as a file that cannot be written reports the system's code there.
  hr = entry->connection->Create(location.Get(), master, error_info);
  if (FAILED(hr)) {
    FreeLocked(entry->cookie, 0, CurrentCallPeer());
    *cookie = kNoCookie;
    return hr;
  }
  *connection = ComPtr<IDBConnection>(entry->connection).Detach();
  *cookie = entry->cookie;
  return S_OK;
}

HRESULT CDBObjMgr::FreeDatabase(uint32_t dwCookie, int32_t bSave) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  try {
    Trace("** FreeDatabase called.");
    return FreeLocked(dwCookie, bSave, CurrentCallPeer());
  } catch (...) {
    Trace("** Exception in FreeDatabase.");
    return DBE_EXCEPTION;
  }
}

// Finds the entry by cookie, strikes one opener from its list, saves if asked and lowers the share
// count. With two shares the first call leaves the entry with one, and the second removes it and
// drops the table's reference.
HRESULT CDBObjMgr::FreeLocked(uint32_t cookie, int32_t save, uint64_t peer) {
  auto found = table_.begin();
  while (found != table_.end() && found->second.cookie != cookie) ++found;
  // Also the answer to a cookie whose last open has already ended, since its entry is gone.
  if (found == table_.end() || !found->second.connection) return E_FAIL;
  OpenDatabaseEntry& entry = found->second;
  // Cookies are shared, so a client may free an open another made; then the oldest
  // open counts as freed.
  auto own = std::find(entry.opened_by.begin(), entry.opened_by.end(), peer);
  if (own == entry.opened_by.end()) own = entry.opened_by.begin();
  if (own != entry.opened_by.end()) entry.opened_by.erase(own);
  // Only 1 and above save: VARIANT_TRUE (-1) does not. A failed save is the result,
  // and traced for a client that is no longer there to learn it; the open ends anyway.
  const HRESULT saved = save >= 1 ? entry.connection->Commit() : S_OK;
  if (FAILED(saved)) Trace("   Save failed: 0x%08X", static_cast<unsigned>(saved));
  if (--entry.share_count > 0) {
    Trace("   Released pidb: 0x%" PRIXPTR " SvrRef=%d", Address(entry.connection.Get()), entry.share_count);
    return saved;
  }
  // Released after the entry has left the table, so that a connection's destruction
  // never sees a half-removed entry.
  ComPtr<IDBConnection> last = std::move(entry.connection);
  // The variable entry refers into the erased element and must not be used from here on. The local
  // pointer lets go of the connection when the function returns.
  table_.erase(found);
  return saved;
}

// Ends the opens of a client that has gone away, saving as it does so because that client can no
// longer ask for it.
void CDBObjMgr::FreeDatabasesOfPeer(uint64_t peer) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Collected first: freeing the last open of an entry removes it from the table.
  std::vector<uint32_t> cookies;
  for (const auto& [path, entry] : table_) {
    for (uint64_t opener : entry.opened_by) {
      // One cookie per open, not per database: a peer that opened cookie 4 twice and cookie 9 once
      // gives 4, 4, 9, and so three calls of FreeLocked.
      if (opener == peer) cookies.push_back(entry.cookie);
    }
  }
  for (uint32_t cookie : cookies) {
    // Guarded one by one, so that an exception at one database does not leave the peer's other
    // opens behind.
    try {
      Trace("** FreeDatabase called.");
      FreeLocked(cookie, 1, peer);
    } catch (...) {
      Trace("** Exception in FreeDatabase.");
    }
  }
}

HRESULT CDBObjMgr::Test() { return S_OK; }

// Creates nothing: each activation gets another reference to the one manager, so clients share its
// table.
HRESULT CDBObjMgrClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  return manager_.QueryInterface(riid, ppvObject);
}

HRESULT CDBObjMgrClassFactory::LockServer(BOOL fLock) {
  // Counts on the server's lifetime as a reference does, so each lock has to be matched by an
  // unlock.
  fLock ? lifetime_.Lock() : lifetime_.Unlock();
  return S_OK;
}
