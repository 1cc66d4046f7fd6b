/*
 * Keeps the process's table of registered class objects and resolves activation requests against
 * it. CoGetClassObject asks the table first, then a shared library named in the registry, then the
 * installed local-server activator, and goes on to the next source only while the class counts as
 * not registered. CoCreateInstance builds on it by asking for IClassFactory and letting that
 * factory make the object. A mutex guards the table, while the activator is a separate atomic
 * pointer. A registration holds a reference on its object until it is revoked with the cookie it
 * was given.
 */
#include "platform/com/class_factory.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/module_loader.h"
#include "platform/registry/registry.h"

namespace {

// One table entry. Being suspended or used hides it from Find but not from Remove, so even a spent
// entry keeps its reference until its cookie is revoked.
struct Registration {
  CLSID clsid;
  IUnknown* object;  // one reference, held until revoked
  DWORD context;
  DWORD flags;
  DWORD cookie;
  bool suspended;
  bool used;  // a single-use entry that has been handed out
};

// The process's class-object table. Objects are called only outside the lock.
class ClassTable {
 public:
  HRESULT Add(REFCLSID clsid, IUnknown* object, DWORD context, DWORD flags, DWORD* cookie) {
    // The table's own reference, taken before the entry becomes visible to other threads.
    object->AddRef();
    std::lock_guard hold(lock_);
    *cookie = next_cookie_++;
    // The suspended bit is copied into its own field, so Resume can clear it and leave flags as
    // registered.
    entries_.push_back({clsid, object, context, flags, *cookie, (flags & REGCLS_SUSPENDED) != 0, false});
    return S_OK;
  }

  void Resume() {
    std::lock_guard hold(lock_);
    for (Registration& entry : entries_) entry.suspended = false;
  }

  HRESULT Remove(DWORD cookie) {
    // The entry is erased under the lock but its object is released after it. That Release may be
    // the last one and run a destructor, and if this called back into the table it would deadlock
    // on the non-recursive mutex.
    IUnknown* object = nullptr;
    {
      std::lock_guard hold(lock_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->cookie == cookie) {
          object = it->object;
          entries_.erase(it);
          break;
        }
      }
    }
    // Registration refuses null objects, so null here can only mean that no entry had this cookie.
    if (object == nullptr) return CO_E_OBJNOTREG;
    object->Release();
    return S_OK;
  }

  // The class object with a reference for the caller, or null.
  IUnknown* Find(REFCLSID clsid, DWORD context) {
    std::lock_guard hold(lock_);
    for (Registration& entry : entries_) {
      // One shared context bit is enough: an entry registered with 0x4 serves a request for
      // CLSCTX_SERVER (0x15), but not one for CLSCTX_INPROC_SERVER (0x1).
      if (entry.clsid != clsid || (entry.context & context) == 0 || entry.suspended || entry.used) continue;
      // REGCLS_SINGLEUSE is 0 and cannot be tested as a bit, so single use is the absence of both
      // multi-use bits. REGCLS_SUSPENDED alone (4) is therefore single use too.
      if ((entry.flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)) == 0) entry.used = true;
      // Taken while the lock is held, so a Remove on another thread cannot drop the last reference
      // before the caller has its own.
      entry.object->AddRef();
      return entry.object;
    }
    return nullptr;
  }

 private:
  std::mutex lock_;
  std::vector<Registration> entries_;  // guarded by lock_, in registration order
  DWORD next_cookie_ = 1;              // guarded by lock_
};

// Lives as long as the process: class objects may be revoked during its exit.
ClassTable& Table() {
  static ClassTable* table = new ClassTable;
  return *table;
}

std::atomic<LocalServerActivator> local_server_activator{nullptr};

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);

// Loaded libraries stay loaded for the life of the process: their objects may be
// anywhere, and nothing here asks them whether they can be unloaded.
HRESULT InprocClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  std::string path = ClassServerPath(clsid, "InprocServer32");
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) return CO_E_DLLNOTFOUND;
  auto entry = reinterpret_cast<GetClassObjectEntry>(GetProcAddress(library, "DllGetClassObject"));
  if (entry == nullptr) return CO_E_ERRORINDLL;
  return entry(clsid, riid, ppv);
}

}  // namespace

std::string ClassServerPath(REFCLSID clsid, std::string_view server_key) {
  std::string key_name = "CLSID\\" + GuidToString(clsid) + "\\" + std::string(server_key);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_name.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
  std::string path;
  DWORD type = 0;
  DWORD size = 0;
  // The first query only asks for the type and size, the second fetches the bytes. A missing value
  // or one that is not a string leaves the path empty, and a failed second query sets the size to
  // 0 with the same result.
  if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    path.resize(size);
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path.data()), &size) !=
        ERROR_SUCCESS)
      size = 0;
    path.resize(size);
  }
  RegCloseKey(key);
  while (!path.empty() && path.back() == '\0') path.pop_back();  // stored with or without its terminator
  return path;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags,
                              DWORD* lpdwRegister) {
  if (lpdwRegister == nullptr) return E_POINTER;
  *lpdwRegister = 0;
  if (pUnk == nullptr || dwClsContext == 0) return E_INVALIDARG;
  return Table().Add(rclsid, pUnk, dwClsContext, flags, lpdwRegister);
}

HRESULT CoResumeClassObjects() {
  Table().Resume();
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) { return Table().Remove(dwRegister); }

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pServerInfo, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (pServerInfo != nullptr) return E_INVALIDARG;
  // A table hit is final: if the object lacks riid, that error is returned and no other source is
  // tried.
  if (IUnknown* object = Table().Find(rclsid, dwClsContext)) {
    HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the reference from Find; on success the caller keeps the one QueryInterface added.
    object->Release();
    return hr;
  }
  HRESULT hr = REGDB_E_CLASSNOTREG;
  if (dwClsContext & CLSCTX_INPROC_SERVER) hr = InprocClassObject(rclsid, riid, ppv);
  // Only "not registered" moves on to the activator. A registered library that fails to load ends
  // the search with CO_E_DLLNOTFOUND, even when the caller also allows local servers.
  if (hr == REGDB_E_CLASSNOTREG && (dwClsContext & CLSCTX_LOCAL_SERVER)) {
    // Loaded once into a local, so the null check and the call use the same pointer even if
    // another thread replaces it in between.
    if (LocalServerActivator activator = local_server_activator.load()) hr = activator(rclsid, riid, ppv);
  }
  return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.ReceiveVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(pUnkOuter, riid, ppv);
}

void SetLocalServerActivator(LocalServerActivator activator) { local_server_activator.store(activator); }
