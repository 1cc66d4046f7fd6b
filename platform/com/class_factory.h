// Class objects and activation within this process: IClassFactory, a factory for a
// class, the table of class objects a process registers (CoRegisterClassObject), and
// CoGetClassObject / CoCreateInstance, which look in that table and then for an
// in-process server through the registry.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FB);

// Where a class object may come from (CLSCTX).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

// CoRegisterClassObject flags. REGCLS_SINGLEUSE hands the class object out once;
// REGCLS_SUSPENDED keeps it hidden until CoResumeClassObjects.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;
constexpr DWORD REGCLS_SUSPENDED = 4;

struct IClassFactory : IUnknown {
  static constexpr IID kIid = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;
  // A new object's interface riid in *ppvObject. A non-null pUnkOuter (aggregation)
  // is refused with CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  // TRUE adds a lock on the server that keeps it loaded or running, FALSE removes one.
  virtual HRESULT LockServer(BOOL fLock) = 0;
};

inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;

// Counts what keeps a server alive: its live objects and LockServer locks. A server
// (a shared library's DllCanUnloadNow, an executable's idle rule) reads it.
class ServerLockCount {
 public:
  void Lock() { count_.fetch_add(1); }
  void Unlock() { count_.fetch_sub(1); }
  LONG Count() const { return count_.load(); }

 private:
  std::atomic<LONG> count_{0};
};

// The class factory of T, a ComObject made by its default constructor. LockServer
// counts on `locks`, which must outlive the factory.
template <class T>
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(ServerLockCount& locks) : locks_(locks) {}

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    return MakeComObject<T>()->QueryInterface(riid, ppvObject);
  }
  HRESULT LockServer(BOOL fLock) override {
    fLock ? locks_.Lock() : locks_.Unlock();
    return S_OK;
  }

 private:
  ServerLockCount& locks_;
};

// Enters a class object in this process's table with one reference of its own, for
// requests whose context shares a bit with dwClsContext. Several entries may name one
// class; the earliest registered visible one serves. E_INVALIDARG for a null object
// or no context, E_POINTER for a null cookie.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags,
                              DWORD* lpdwRegister);
// Makes every entry registered with REGCLS_SUSPENDED visible.
HRESULT CoResumeClassObjects();
// Removes the entry and releases its reference; CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD dwRegister);

// The class object's interface riid, looked for in this order:
// 1. this process's table (a context bit in common with the registration);
// 2. with CLSCTX_INPROC_SERVER: the shared library named by the default value of
//    HKEY_CLASSES_ROOT\CLSID\{CLSID}\InprocServer32, loaded with LoadLibraryA (and
//    kept loaded), through its exported
//      extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void**);
//    a library that does not load gives CO_E_DLLNOTFOUND, one without the entry point
//    CO_E_ERRORINDLL, and otherwise its answer is the result;
// 3. with CLSCTX_LOCAL_SERVER: the local-server activator, when one is installed.
// Nothing found: REGDB_E_CLASSNOTREG. pServerInfo must be null (E_INVALIDARG).
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pServerInfo, REFIID riid, void** ppv);
// CoGetClassObject for IClassFactory, then its CreateInstance.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// The server path registered for a class under HKEY_CLASSES_ROOT\CLSID\{clsid}\`server_key`
// ("InprocServer32" or "LocalServer32"), or "" when there is none.
std::string ClassServerPath(REFCLSID clsid, std::string_view server_key);

// The way to class objects of other processes (found through LocalServer32, started
// when needed, reached over the cross-process layer). That layer installs its
// activator here; until one is installed, local servers are found only in this
// process's table. Installing null removes it.
using LocalServerActivator = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
void SetLocalServerActivator(LocalServerActivator activator);
