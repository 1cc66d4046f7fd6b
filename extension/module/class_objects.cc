#include "extension/module/class_objects.h"

#include <mutex>
#include <vector>

#include "extension/core/module_lock.h"
#include "extension/module/class_table.h"
#include "platform/com/class_factory.h"

namespace {

class CModuleClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit CModuleClassFactory(const ClassEntry& entry) : entry_(entry) {}

  // The reference that takes the count from 1 (the cache's) to 2 is the first one
  // outside the module; the one that takes it back to 1 is the last.
  ULONG AddRef() override {
    ULONG count = ComObject::AddRef();
    if (count == 2) ModuleLockCount().Lock();
    return count;
  }
  ULONG Release() override {
    ULONG count = ComObject::Release();
    if (count == 1) ModuleLockCount().Unlock();
    return count;
  }

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter != nullptr && (riid != IID_IUnknown || !entry_.aggregatable)) return CLASS_E_NOAGGREGATION;
    return entry_.create(pUnkOuter, riid, ppvObject);
  }

  HRESULT LockServer(BOOL fLock) override {
    fLock ? ModuleLockCount().Lock() : ModuleLockCount().Unlock();
    return S_OK;
  }

 private:
  const ClassEntry& entry_;
};

// The cached factories, released when the module is unloaded.
class FactoryCache {
 public:
  ~FactoryCache() {
    for (CModuleClassFactory* factory : factories_) {
      if (factory) factory->Release();
    }
  }

  // The factory of the class at `index` of the class table, with a reference for the
  // caller.
  ComPtr<CModuleClassFactory> Get(size_t index) {
    std::lock_guard hold(lock_);
    if (factories_.empty()) factories_.resize(ClassTable().size());
    if (factories_[index] == nullptr) factories_[index] = new CModuleClassFactory(ClassTable()[index]);
    return ComPtr<CModuleClassFactory>(factories_[index]);
  }

 private:
  std::mutex lock_;
  std::vector<CModuleClassFactory*> factories_;  // one reference each; guarded by lock_
};

FactoryCache cache;

}  // namespace

HRESULT GetModuleClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  const ClassEntry* entry = FindClass(clsid);
  if (entry == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  ComPtr<CModuleClassFactory> factory = cache.Get(static_cast<size_t>(entry - ClassTable().data()));
  return factory->QueryInterface(riid, ppv);
}
