// An in-process server for the activation tests: a shared library that serves
// TestThing through its DllGetClassObject.
#include "platform/com/test_thing.h"

namespace {
ServerLockCount locks;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                               void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_TestThing) return CLASS_E_CLASSNOTAVAILABLE;
  return MakeComObject<ClassFactory<TestThing>>(locks)->QueryInterface(riid, ppv);
}
