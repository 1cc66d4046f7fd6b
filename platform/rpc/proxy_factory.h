// Typed proxies: for an interface, a C++ object implementing it whose methods call a
// remote object's IDispatch (the generic proxy, object_proxy.h). A component
// registers one factory per interface; QueryInterface of a proxy for that interface
// then gives a typed proxy. A dual interface's methods are its DISPIDs; an interface
// that is not dual needs DISPIDs of its own and a stub on the serving side that turns
// them into its calls (remote_connection_points.h is one).
//
//   class ThingProxy final : public TypedProxy<IThing> {
//    public:
//     using TypedProxy::TypedProxy;
//     HRESULT Rename(BSTR name, BSTR* old) override {
//       *old = nullptr;  // an [out] slot holds nothing the caller owns
//       return CallMethod(kRenameDispid, {InArg(name), RefArg(old)});
//     }
//   };
//   RegisterProxyFactory(IThing::kIid, &MakeTypedProxy<ThingProxy>);
#pragma once

#include <initializer_list>

#include "platform/com/dispatch.h"

// Makes a typed proxy over `remote` and puts its interface, with one reference, in
// *object.
using ProxyFactory = HRESULT (*)(IDispatch* remote, void** object);

// Arguments for CallMethod: [in] values, which stay the caller's, and references to
// the caller's storage for [out] and [in,out] ones, which must hold a valid value
// (null for an [out] string or interface) since the call replaces it.
inline VARIANT InArg(BSTR text) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}
inline VARIANT InArg(int32_t value) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
inline VARIANT InArg(IDispatch* object) {
  VARIANT v{};
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  return v;
}
inline VARIANT InArg(IUnknown* object) {
  VARIANT v{};
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  return v;
}
// A shallow copy: the variant's contents stay the caller's.
inline VARIANT InArg(const VARIANT* value) { return *value; }
template <class T>
VARIANT RefArg(T* storage) {
  return ReferenceTo(storage);
}

// Registers (or replaces) the factory for `iid`; any thread, any time.
void RegisterProxyFactory(REFIID iid, ProxyFactory factory);
// The factory for `iid`, or null.
ProxyFactory FindProxyFactory(REFIID iid);

// Invokes method `dispid` of `remote` with `args` in declaration order (Invoke takes
// them last first).
inline HRESULT InvokeMethod(IDispatch* remote, DISPID dispid, std::initializer_list<VARIANT> args) {
  DispatchArguments arguments;
  for (const VARIANT& arg : args) arguments.AddBorrowed(arg);
  return remote->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, arguments.Get(), nullptr, nullptr,
                        nullptr);
}

// A base for proxies of interface I over the generic proxy `remote`. It answers for I
// and its bases; IUnknown (the identity) and every other interface come from `remote`.
template <class I>
class InterfaceProxy : public ComObject<I> {
 public:
  using Interface = I;
  explicit InterfaceProxy(IDispatch* remote) : remote_(remote) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown) return remote_->QueryInterface(iid, object);
    HRESULT hr = ComObject<I>::QueryInterface(iid, object);
    return SUCCEEDED(hr) ? hr : remote_->QueryInterface(iid, object);
  }

 protected:
  IDispatch* remote() const { return remote_.Get(); }

  HRESULT CallMethod(DISPID dispid, std::initializer_list<VARIANT> args) {
    return InvokeMethod(remote_.Get(), dispid, args);
  }

  // An [out] or [in,out] interface of type T through an interface slot: `slot` is what
  // the call left, converted into *out (its old value was the call's to release).
  template <class T, class Slot>
  static HRESULT TakeInterface(HRESULT hr, Slot* slot, T** out) {
    if (FAILED(hr)) return hr;
    *out = nullptr;
    if (slot == nullptr) return hr;
    HRESULT query = slot->QueryInterface(IidOf<T>(), reinterpret_cast<void**>(out));
    slot->Release();
    return FAILED(query) ? query : hr;
  }

 private:
  ComPtr<IDispatch> remote_;
};

// A base for typed proxies of the dual interface I: its IDispatch methods go to
// `remote`.
template <class I>
class TypedProxy : public InterfaceProxy<I> {
 public:
  using InterfaceProxy<I>::InterfaceProxy;

  HRESULT GetTypeInfoCount(UINT* count) override { return this->remote()->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return this->remote()->GetTypeInfo(index, lcid, info);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return this->remote()->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, UINT* arg_err) override {
    return this->remote()->Invoke(id, riid, lcid, flags, params, result, info, arg_err);
  }
};

// The ProxyFactory of a dispinterface (an event interface, say): its methods are
// IDispatch's own, so the generic proxy stands for it as it is.
inline HRESULT ShareDispatchProxy(IDispatch* remote, void** object) {
  remote->AddRef();
  *object = remote;
  return S_OK;
}

// A ProxyFactory for an InterfaceProxy class T.
template <class T>
HRESULT MakeTypedProxy(IDispatch* remote, void** object) {
  ComPtr<T> proxy = MakeComObject<T>(remote);
  *object = static_cast<typename T::Interface*>(proxy.Detach());
  return S_OK;
}
