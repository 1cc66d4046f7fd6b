// The channel's marshaling: VARIANTs to wire values and back, interface pointers to
// object references (exports) and back (proxies).
#include <utility>

#include "platform/com/safearray.h"
#include "platform/rpc/channel.h"
#include "platform/rpc/object_proxy.h"

namespace {

// A null BSTR becomes nullopt and an empty one an empty string, so NewBstr can restore the
// difference on the other side.
std::optional<std::u16string> TextOf(BSTR text) {
  if (text == nullptr) return std::nullopt;
  return std::u16string(BstrView(text));
}

BSTR NewBstr(const std::optional<std::u16string>& text) { return text ? SysAllocStringView(*text) : nullptr; }

// Appends to `wire`, so it needs the fresh value ToWire sets up. A null array leaves the bounds
// empty, which ArrayFromWire turns back into a null array.
HRESULT ArrayToWire(SAFEARRAY* array, WireValue* wire) {
  if (array == nullptr) return S_OK;
  VARTYPE element = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &element)) || element != VT_BSTR) return DISP_E_BADVARTYPE;
  UINT dims = SafeArrayGetDim(array);
  if (dims > kMaxWireDimensions) return DISP_E_BADVARTYPE;
  size_t total = 1;
  for (UINT d = 1; d <= dims; ++d) {
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(array, d, &lower);
    SafeArrayGetUBound(array, d, &upper);
    // Upper bounds are inclusive: 2 to 5 gives 4 elements, and 0 to -1 gives 0, which makes the
    // whole total 0. The subtraction is done in 64 bits because two LONG bounds can lie further
    // apart than a LONG holds.
    SAFEARRAYBOUND bound{static_cast<ULONG>(int64_t{upper} - lower + 1), lower};
    wire->bounds.push_back(bound);
    total *= bound.cElements;
  }
  BSTR* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
  if (FAILED(hr)) return hr;
  // Elements travel in storage order whatever the number of dimensions; ArrayFromWire stores them
  // in the same order under the same bounds, so no indices are computed.
  for (size_t i = 0; i < total; ++i) wire->elements.push_back(TextOf(data[i]));
  SafeArrayUnaccessData(array);
  return S_OK;
}

HRESULT ArrayFromWire(const WireValue& wire, SAFEARRAY** array) {
  *array = nullptr;
  if (wire.bounds.empty()) return S_OK;
  SAFEARRAY* made = SafeArrayCreate(VT_BSTR, static_cast<UINT>(wire.bounds.size()), wire.bounds.data());
  if (made == nullptr) return E_OUTOFMEMORY;
  BSTR* data = nullptr;
  HRESULT hr = SafeArrayAccessData(made, reinterpret_cast<void**>(&data));
  if (FAILED(hr)) {
    SafeArrayDestroy(made);
    return hr;
  }
  for (size_t i = 0; i < wire.elements.size(); ++i) data[i] = NewBstr(wire.elements[i]);
  SafeArrayUnaccessData(made);
  *array = made;
  return S_OK;
}

}  // namespace

HRESULT Channel::ExportInterface(IUnknown* object, REFIID iid, std::vector<uint64_t>* exported, ObjectRef* ref) {
  ComPtr<IRemoteObject> remote;
  // A proxy of this same channel goes back as the peer's own id, with no export and nothing for
  // UnexportAll to undo. A proxy belonging to another channel is exported like a local object.
  if (SUCCEEDED(object->QueryInterface(IRemoteObject::kIid, remote.ReceiveVoid())) &&
      remote->RemoteChannel() == this) {
    *ref = ObjectRef{false, remote->RemoteId(), iid};
    return S_OK;
  }
  // Pointers to different interfaces of one object can differ; COM guarantees a single IUnknown
  // pointer, so that is the key.
  ComPtr<IUnknown> identity;
  HRESULT hr = object->QueryInterface(IID_IUnknown, identity.ReceiveVoid());
  if (FAILED(hr)) return hr;
  auto known = export_ids_.find(identity.Get());
  uint64_t id;
  if (known != export_ids_.end()) {
    id = known->second;
  } else {
    id = next_object_id_++;
    exports_.emplace(id, Export{identity.Get(), 0});
    // Detach hands the table its one reference. For an object already known, `identity` releases
    // the extra one on return.
    export_ids_.emplace(identity.Detach(), id);
  }
  // Counted per send: an object passed twice in one message adds 2 here and is listed twice in
  // `exported`, so UnexportAll subtracts both.
  ++exports_.at(id).remote_refs;
  exported->push_back(id);
  *ref = ObjectRef{true, id, iid};
  return S_OK;
}

void Channel::UnexportAll(const std::vector<uint64_t>& exported) {
  for (uint64_t id : exported) {
    auto found = exports_.find(id);
    if (found == exports_.end() || --found->second.remote_refs > 0) continue;
    IUnknown* identity = found->second.identity;
    export_ids_.erase(identity);
    exports_.erase(found);
    // Released only after both maps have dropped the entry, since this may destroy the object and
    // run code that comes back into the channel.
    identity->Release();
  }
}

HRESULT Channel::ImportInterface(const ObjectRef& ref, IUnknown** object) {
  *object = nullptr;
  if (!ref.sender_exports) {
    // One of ours coming back: the peer holds a proxy, so the export is still there.
    auto found = exports_.find(ref.id);
    if (found == exports_.end()) return RPC_E_INVALID_DATAPACKET;
    found->second.identity->AddRef();
    *object = found->second.identity;
    return S_OK;
  }
  auto found = imports_.find(ref.id);
  if (found != imports_.end()) {
    // The peer counted another reference when it sent this one, so the proxy must record it to
    // return the right total. The AddRef below is separate: it is the caller's local reference.
    found->second->AddRemoteRef(ref.iid);
    found->second->AddRef();
    *object = static_cast<IDispatch*>(found->second);
    return S_OK;
  }
  auto* proxy = new ObjectProxy(shared_from_this(), ref.id, ref.iid);
  // The map doesn't keep the proxy alive; its initial reference goes to the caller.
  imports_.emplace(ref.id, proxy);
  *object = static_cast<IDispatch*>(proxy);
  return S_OK;
}

// On failure, exports already made stay listed in `exported`, for the caller to take back with
// UnexportAll.
HRESULT Channel::ToWire(const VARIANT& value, std::vector<uint64_t>* exported, WireValue* wire) {
  *wire = WireValue();
  if (value.vt == (VT_BYREF | VT_VARIANT)) {
    // Refusing a by-reference inner value limits the recursion to one level.
    if (value.pvarVal == nullptr || (value.pvarVal->vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    wire->vt = value.vt;
    wire->inner.resize(1);
    return ToWire(*value.pvarVal, exported, &wire->inner[0]);
  }
  bool by_reference = (value.vt & VT_BYREF) != 0;
  VARTYPE vt = value.vt & ~VT_BYREF;
  if (by_reference && value.pbstrVal == nullptr) return E_POINTER;
  wire->vt = value.vt;
  switch (vt) {
    case VT_EMPTY:
      return by_reference ? DISP_E_BADVARTYPE : S_OK;
    case VT_I4:
    case VT_UI4:
      wire->bits = by_reference ? *value.pulVal : value.ulVal;
      return S_OK;
    case VT_BOOL:
      // Sign-extended: VARIANT_TRUE (-1) travels as 0xFFFFFFFF, and FromWire's narrowing cast
      // gives -1 again.
      wire->bits = static_cast<uint32_t>(int32_t{by_reference ? *value.pboolVal : value.boolVal});
      return S_OK;
    case VT_BSTR:
      wire->text = TextOf(by_reference ? *value.pbstrVal : value.bstrVal);
      return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* object = vt == VT_DISPATCH ? (by_reference ? *value.ppdispVal : value.pdispVal)
                                           : (by_reference ? *value.ppunkVal : value.punkVal);
      if (object == nullptr) return S_OK;
      ObjectRef ref;
      HRESULT hr = ExportInterface(object, vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, exported, &ref);
      if (SUCCEEDED(hr)) wire->object = ref;
      return hr;
    }
    case VT_ARRAY:
    case VT_ARRAY | VT_BSTR:
      if (by_reference) return DISP_E_BADVARTYPE;
      // A bare VT_ARRAY is sent with its element type, the only array form FromWire accepts.
      wire->vt = VT_ARRAY | VT_BSTR;
      return ArrayToWire(value.parray, wire);
    default:
      return DISP_E_BADVARTYPE;
  }
}

HRESULT Channel::FromWire(const WireValue& wire, VARIANT* value) {
  VariantInit(value);
  switch (wire.vt) {
    case VT_EMPTY:
      return S_OK;
    case VT_I4:
    case VT_UI4:
      value->ulVal = wire.bits;
      break;
    case VT_BOOL:
      value->boolVal = static_cast<VARIANT_BOOL>(wire.bits);
      break;
    case VT_BSTR:
      value->bstrVal = NewBstr(wire.text);
      // A null result is an error only if there was text; a null BSTR arrives as nullopt.
      if (wire.text && value->bstrVal == nullptr) return E_OUTOFMEMORY;
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      value->punkVal = nullptr;
      if (!wire.object) break;
      ComPtr<IUnknown> object;
      HRESULT hr = ImportInterface(*wire.object, object.Receive());
      if (FAILED(hr)) return hr;
      if (wire.vt == VT_UNKNOWN) {
        value->punkVal = object.Detach();
      } else {
        // QueryInterface gives `value` its own reference; `object` drops the imported one on
        // leaving, also when this fails.
        hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&value->pdispVal));
        if (FAILED(hr)) return hr;
      }
      break;
    }
    case VT_ARRAY | VT_BSTR: {
      HRESULT hr = ArrayFromWire(wire, &value->parray);
      if (FAILED(hr)) return hr;
      break;
    }
    default:
      return DISP_E_BADVARTYPE;  // a by-reference value has no storage to point at here
  }
  // Set last, so that after a failure the value is still VT_EMPTY and clearing it touches no
  // half-filled member.
  value->vt = wire.vt;
  return S_OK;
}
