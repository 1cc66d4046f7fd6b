#include "platform/com/variant.h"

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"

namespace {

constexpr VARTYPE kTypeMask = 0x0FFF;

// The type words this layer knows. Arrays carry their element type in the array, so
// the type word may name it or leave it empty; by-reference variants point at a value
// the variant does not own.
bool IsKnownType(VARTYPE vt) {
  VARTYPE base = vt & kTypeMask;
  VARTYPE flags = vt & ~kTypeMask;
  if ((flags & ~(VT_ARRAY | VT_BYREF)) != 0) return false;
  if (flags & VT_ARRAY) return base == VT_EMPTY || base == VT_I4 || base == VT_BSTR || base == VT_VARIANT;
  switch (base) {
    case VT_I4:
    case VT_BSTR:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UI4:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return true;
    case VT_EMPTY:
    case VT_NULL:
      return flags == 0;
    case VT_VARIANT:
      return flags == VT_BYREF;
    default:
      return false;
  }
}

bool Owns(VARTYPE vt) { return (vt & VT_BYREF) == 0; }

}  // namespace

void VariantInit(VARIANT* v) { v->vt = VT_EMPTY; }

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  if (!IsKnownType(v->vt)) return DISP_E_BADVARTYPE;
  if (Owns(v->vt)) {
    if (v->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if (v->vt == VT_UNKNOWN && v->punkVal != nullptr) {
      v->punkVal->Release();
    } else if (v->vt == VT_DISPATCH && v->pdispVal != nullptr) {
      v->pdispVal->Release();
    }
  }
  v->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  if (dest == source) return S_OK;
  if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;

  // Build the copy first, so that a failure leaves `dest` as it was and a source that
  // lives inside `dest` (an element of its array) is still there to copy.
  VARIANT copy = *source;
  if (Owns(source->vt)) {
    if ((source->vt & VT_ARRAY) && source->parray != nullptr) {
      HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    } else if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    } else if (source->vt == VT_UNKNOWN && source->punkVal != nullptr) {
      source->punkVal->AddRef();
    } else if (source->vt == VT_DISPATCH && source->pdispVal != nullptr) {
      source->pdispVal->AddRef();
    }
  }
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}
