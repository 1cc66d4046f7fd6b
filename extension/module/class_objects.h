// The extension's class factories: one per class, made on its first request and kept
// for the life of the module (the cache's own reference holds no module lock; every
// reference handed outside the module holds one while it lives).
//
// CreateInstance: a null out pointer is E_POINTER; the out pointer is set to null; an
// outer object is accepted only with riid IID_IUnknown and only by a class that can be
// aggregated (else CLASS_E_NOAGGREGATION); then the class's creation function runs.
// LockServer raises or lowers the module lock count.
#pragma once

#include "platform/com/unknown.h"

// The factory of `clsid` asked for riid: CLASS_E_CLASSNOTAVAILABLE for a class that is
// not the extension's. Safe to call from any thread.
HRESULT GetModuleClassObject(REFCLSID clsid, REFIID riid, void** ppv);
