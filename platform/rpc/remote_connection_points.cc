/*
 * Carries connection points between processes although their interfaces are not dual. On the
 * client, two proxies turn each method into a call by DISPID; on the serving side,
 * InvokeConnectionPointMethod checks the arguments and makes the real call. Both sides must agree
 * on argument order and variant types, and IIDs cross as text. RegisterConnectionPointProxies
 * makes the client half available to QueryInterface.
 */
#include "platform/rpc/remote_connection_points.h"

#include <mutex>
#include <optional>
#include <string>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/rpc/proxy_factory.h"

namespace {

// An IID travels as its text, "{...}".
BStr IidText(REFIID iid) { return BStr::FromUtf8(GuidToString(iid)); }

// Null text gives no IID, which the client reports as a bad packet and the serving side as an
// invalid argument.
std::optional<IID> IidFromText(BSTR text) {
  if (text == nullptr) return std::nullopt;
  return GuidFromString(Utf16ToUtf8(BstrView(text)));
}

class ConnectionPointContainerProxy final : public InterfaceProxy<IConnectionPointContainer> {
 public:
  using InterfaceProxy::InterfaceProxy;

  // Enumeration is not carried; the out pointer is still cleared so the caller never reads a stale
  // one.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    if (ppEnum != nullptr) *ppEnum = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
    if (ppCP == nullptr) return E_POINTER;
    *ppCP = nullptr;
    // Held in a local because InArg only borrows the string, which must last until the call
    // returns.
    BStr iid = IidText(riid);
    // Starts null because the call replaces the slot's value, releasing what was there.
    // TakeInterface then asks the answer for IConnectionPoint and releases the slot's reference.
    IUnknown* slot = nullptr;
    HRESULT hr = CallMethod(kDispidFindConnectionPoint, {InArg(iid.Get()), RefArg(&slot)});
    return TakeInterface(hr, slot, ppCP);
  }
};

class ConnectionPointProxy final : public InterfaceProxy<IConnectionPoint> {
 public:
  using InterfaceProxy::InterfaceProxy;

  HRESULT GetConnectionInterface(IID* pIID) override {
    if (pIID == nullptr) return E_POINTER;
    BStr text;
    HRESULT hr = CallMethod(kDispidGetConnectionInterface, {RefArg(text.Receive())});
    if (FAILED(hr)) return hr;
    std::optional<IID> iid = IidFromText(text.Get());
    if (!iid) return RPC_E_INVALID_DATAPACKET;
    *pIID = *iid;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
    if (ppCPC == nullptr) return E_POINTER;
    *ppCPC = nullptr;
    IUnknown* slot = nullptr;
    HRESULT hr = CallMethod(kDispidGetConnectionPointContainer, {RefArg(&slot)});
    return TakeInterface(hr, slot, ppCPC);
  }
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
    if (pUnkSink == nullptr || pdwCookie == nullptr) return E_POINTER;
    *pdwCookie = 0;
    // Received in a local, so the caller's cookie stays 0 when the call fails.
    uint32_t cookie = 0;
    HRESULT hr = CallMethod(kDispidAdvise, {InArg(pUnkSink), RefArg(&cookie)});
    if (SUCCEEDED(hr)) *pdwCookie = cookie;
    return hr;
  }
  HRESULT Unadvise(DWORD dwCookie) override {
    // Travels as a signed value and is cast back by InvokeOnPoint: cookie 0xFFFFFFFF goes as -1
    // and arrives unchanged.
    return CallMethod(kDispidUnadvise, {InArg(static_cast<int32_t>(dwCookie))});
  }
  HRESULT EnumConnections(IEnumConnections** ppEnum) override {
    if (ppEnum != nullptr) *ppEnum = nullptr;
    return E_NOTIMPL;
  }
};

// The argument `index` in declaration order, when it is of type `vt`.
VARIANT* Argument(DISPPARAMS* params, UINT index, VARTYPE vt) {
  // Arguments are stored last first: with two, index 0 is rgvarg[1] and index 1 is rgvarg[0]. The
  // index must be below cArgs, which InvokeConnectionPointMethod ensures by checking the count
  // first.
  VARIANT& arg = params->rgvarg[params->cArgs - 1 - index];
  return arg.vt == vt ? &arg : nullptr;
}

// An [out] interface slot: its old value is released and `object` (with a reference
// of its own) put there.
void PutInterface(VARIANT* slot, IUnknown* object) {
  // The old value goes first, or its reference would leak when the slot is overwritten.
  if (*slot->ppunkVal != nullptr) (*slot->ppunkVal)->Release();
  *slot->ppunkVal = object;
}

HRESULT InvokeOnContainer(IConnectionPointContainer* container, DISPPARAMS* params) {
  VARIANT* iid_text = Argument(params, 0, VT_BSTR);
  VARIANT* out = Argument(params, 1, VT_BYREF | VT_UNKNOWN);
  if (iid_text == nullptr || out == nullptr) return DISP_E_TYPEMISMATCH;
  std::optional<IID> iid = IidFromText(iid_text->bstrVal);
  if (!iid) return E_INVALIDARG;
  IConnectionPoint* point = nullptr;
  HRESULT hr = container->FindConnectionPoint(*iid, &point);
  // The reference FindConnectionPoint gave moves into the slot, so it is not released here. On
  // failure the slot keeps its old value.
  if (SUCCEEDED(hr)) PutInterface(out, point);
  return hr;
}

HRESULT InvokeOnPoint(IConnectionPoint* point, DISPID dispid, DISPPARAMS* params) {
  switch (dispid) {
    case kDispidGetConnectionInterface: {
      VARIANT* out = Argument(params, 0, VT_BYREF | VT_BSTR);
      if (out == nullptr) return DISP_E_TYPEMISMATCH;
      IID iid{};
      HRESULT hr = point->GetConnectionInterface(&iid);
      if (FAILED(hr)) return hr;
      BStr text = IidText(iid);
      // The slot owns its string: the old one is freed, and Detach hands over the new one so that
      // the BStr's destructor does not free it.
      SysFreeString(*out->pbstrVal);
      *out->pbstrVal = text.Detach();
      return S_OK;
    }
    case kDispidGetConnectionPointContainer: {
      VARIANT* out = Argument(params, 0, VT_BYREF | VT_UNKNOWN);
      if (out == nullptr) return DISP_E_TYPEMISMATCH;
      IConnectionPointContainer* container = nullptr;
      HRESULT hr = point->GetConnectionPointContainer(&container);
      if (SUCCEEDED(hr)) PutInterface(out, container);
      return hr;
    }
    case kDispidAdvise: {
      VARIANT* sink = Argument(params, 0, VT_UNKNOWN);
      VARIANT* cookie = Argument(params, 1, VT_BYREF | VT_UI4);
      if (sink == nullptr || cookie == nullptr) return DISP_E_TYPEMISMATCH;
      // The type check passes a VT_UNKNOWN that holds null, so the pointer needs a check of its
      // own.
      if (sink->punkVal == nullptr) return E_POINTER;
      DWORD value = 0;
      HRESULT hr = point->Advise(sink->punkVal, &value);
      if (SUCCEEDED(hr)) *cookie->pulVal = value;
      return hr;
    }
    // Handles Unadvise; FindConnectionPoint has already gone to the container, and DISPIDs outside
    // the set were refused by the caller.
    default: {
      VARIANT* cookie = Argument(params, 0, VT_I4);
      if (cookie == nullptr) return DISP_E_TYPEMISMATCH;
      return point->Unadvise(static_cast<DWORD>(cookie->lVal));
    }
  }
}

}  // namespace

HRESULT InvokeConnectionPointMethod(IUnknown* object, DISPID dispid, DISPPARAMS* params) {
  if (!IsConnectionPointDispid(dispid)) return DISP_E_MEMBERNOTFOUND;
  // FindConnectionPoint takes an IID and a slot, Advise a sink and a cookie; the others take one
  // argument. The count must match exactly, since Argument indexes the array unchecked.
  const UINT expected = dispid == kDispidFindConnectionPoint || dispid == kDispidAdvise ? 2 : 1;
  if (params->cArgs != expected || params->cNamedArgs != 0) return DISP_E_BADPARAMCOUNT;
  // The one method of the container; the rest need the object to be a connection point. An object
  // without the needed interface gives its own QueryInterface error.
  if (dispid == kDispidFindConnectionPoint) {
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = object->QueryInterface(IidOf<IConnectionPointContainer>(), container.ReceiveVoid());
    return FAILED(hr) ? hr : InvokeOnContainer(container.Get(), params);
  }
  ComPtr<IConnectionPoint> point;
  HRESULT hr = object->QueryInterface(IidOf<IConnectionPoint>(), point.ReceiveVoid());
  return FAILED(hr) ? hr : InvokeOnPoint(point.Get(), dispid, params);
}

void RegisterConnectionPointProxies() {
  // A repeated call registers nothing, so it cannot undo a factory put in place for these
  // interfaces after the first.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterProxyFactory(IidOf<IConnectionPointContainer>(), &MakeTypedProxy<ConnectionPointContainerProxy>);
    RegisterProxyFactory(IidOf<IConnectionPoint>(), &MakeTypedProxy<ConnectionPointProxy>);
  });
}
