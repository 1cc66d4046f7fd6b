/*
 * Clears, copies and reads VARIANTs, and builds the owning Variant class on those functions.
 * VariantClear and VariantCopy let IsKnownType judge the type word before they touch the union,
 * and Owns then tells whether there is anything to free or duplicate. Variant's copies go through
 * VariantCopy, while its moves pass the bits on through Detach, so each held resource keeps one
 * owner. The argument readers first follow one level of by-reference variant through Unwrap.
 */
#include "platform/com/variant.h"

#include <utility>

#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"

namespace {

// Splits the type word: VT_ARRAY | VT_BSTR is 0x2008, which gives base 8 and flags 0x2000.
constexpr VARTYPE kTypeMask = 0x0FFF;

// The type words this layer knows. Arrays carry their element type in the array, so
// the type word may name it or leave it empty; by-reference variants point at a value
// the variant does not own.
bool IsKnownType(VARTYPE vt) {
  VARTYPE base = vt & kTypeMask;
  VARTYPE flags = vt & ~kTypeMask;
  if ((flags & ~(VT_ARRAY | VT_BYREF)) != 0) return false;
  // Arrays are judged before the switch because VT_EMPTY is a valid base here, by reference too,
  // while below it is valid only without flags.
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
    // Once by-reference and array types are ruled out, a known type has no flags left, so the
    // branches below can compare the whole word.
    if (v->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      // The type word is left as it was, so the variant still names its array after a failure.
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
  // Comes before the type check, so copying a variant onto itself succeeds whatever its type.
  if (dest == source) return S_OK;
  if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;

  // Build the copy first, so that a failure leaves `dest` as it was and a source that
  // lives inside `dest` (an element of its array) is still there to copy.
  VARIANT copy = *source;
  // The bitwise copy is already complete for numbers, null pointers and references; only owned,
  // non-null resources need more.
  if (Owns(source->vt)) {
    if ((source->vt & VT_ARRAY) && source->parray != nullptr) {
      HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    } else if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
      // The length is passed on so that zero units inside the string are copied too.
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    } else if (source->vt == VT_UNKNOWN && source->punkVal != nullptr) {
      source->punkVal->AddRef();
    } else if (source->vt == VT_DISPATCH && source->pdispVal != nullptr) {
      source->pdispVal->AddRef();
    }
  }
  // `source` must not be read from here on, as this may free it. `dest` has to be initialized
  // beforehand, because its old type word decides what is freed.
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

const VARIANT* Unwrap(const VARIANT* v) {
  // Goes one level only; a reference found inside is returned as it is, and the readers below
  // handle it themselves.
  if (v != nullptr && v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr) return v->pvarVal;
  return v;
}

bool TextArgument(const VARIANT* arg, std::string* text) {
  const VARIANT* v = Unwrap(arg);
  if (v == nullptr) return false;
  if (v->vt == VT_BSTR) *text = Utf16ToUtf8(BstrView(v->bstrVal));
  else if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) *text = Utf16ToUtf8(BstrView(*v->pbstrVal));
  else return false;
  return true;
}

bool BoolArgument(const VARIANT* arg, bool absent) {
  const VARIANT* v = Unwrap(arg);
  if (v == nullptr || v->vt == VT_EMPTY || v->vt == VT_ERROR) return absent;
  // Compared with VARIANT_FALSE and not VARIANT_TRUE, so that a value such as 1 also counts as
  // true.
  if (v->vt == VT_BOOL) return v->boolVal != VARIANT_FALSE;
  if (v->vt == (VT_BYREF | VT_BOOL) && v->pboolVal) return *v->pboolVal != VARIANT_FALSE;
  if (v->vt == VT_I4) return v->lVal != 0;
  return absent;
}

HRESULT PutBool(VARIANT_BOOL* out, bool value) {
  if (out == nullptr) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

namespace {

VARIANT Reference(VARTYPE kind, void* storage) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | kind;
  v.pbstrVal = static_cast<BSTR*>(storage);  // every by-reference member shares this storage
  return v;
}

}  // namespace

VARIANT ReferenceTo(BSTR* storage) { return Reference(VT_BSTR, storage); }
VARIANT ReferenceTo(int32_t* storage) { return Reference(VT_I4, storage); }
VARIANT ReferenceTo(uint32_t* storage) { return Reference(VT_UI4, storage); }
VARIANT ReferenceTo(VARIANT_BOOL* storage) { return Reference(VT_BOOL, storage); }
VARIANT ReferenceTo(VARIANT* storage) { return Reference(VT_VARIANT, storage); }
VARIANT ReferenceTo(IUnknown** storage) { return Reference(VT_UNKNOWN, storage); }
VARIANT ReferenceTo(IDispatch** storage) { return Reference(VT_DISPATCH, storage); }

Variant::Variant(std::string_view text) : Variant() {
  value_.vt = VT_BSTR;
  value_.bstrVal = SysAllocStringUtf8(text);
}

Variant::Variant(std::u16string_view text) : Variant() {
  value_.vt = VT_BSTR;
  value_.bstrVal = SysAllocStringView(text);
}

Variant::Variant(int32_t value) : Variant() {
  value_.vt = VT_I4;
  value_.lVal = value;
}

Variant::Variant(uint32_t value) : Variant() {
  value_.vt = VT_UI4;
  value_.ulVal = value;
}

Variant::Variant(IUnknown* object) : Variant() {
  // Balanced by the Release in VariantClear.
  if (object != nullptr) object->AddRef();
  value_.vt = VT_UNKNOWN;
  value_.punkVal = object;
}

Variant::Variant(IDispatch* object) : Variant() {
  if (object != nullptr) object->AddRef();
  value_.vt = VT_DISPATCH;
  value_.pdispVal = object;
}

Variant Variant::Attach(const VARIANT& value) {
  Variant owner;
  // Takes the bits without a new reference or allocation, so `value` and `owner` name the same
  // resource and only one of them may free it.
  owner.value_ = value;
  return owner;
}

// The result can be dropped: a failed copy leaves the VT_EMPTY set by the default constructor.
Variant::Variant(const Variant& other) : Variant() { VariantCopy(&value_, &other.value_); }

Variant& Variant::operator=(const Variant& other) {
  // A failed VariantCopy keeps the old value, which is cleared here so that it cannot pass for the
  // copy.
  if (FAILED(VariantCopy(&value_, &other.value_))) VariantClear(&value_);
  return *this;
}

Variant::Variant(Variant&& other) noexcept : value_(other.Detach()) {}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this test a self-move would free the value and then take back an empty one.
  if (this != &other) {
    VariantClear(&value_);
    value_ = other.Detach();
  }
  return *this;
}

VARIANT* Variant::Receive() {
  VariantClear(&value_);
  return &value_;
}

VARIANT Variant::Detach() {
  VARIANT value = value_;
  // Init and not Clear, because the resource now belongs to the returned value and must not be
  // freed.
  VariantInit(&value_);
  return value;
}

std::string Variant::Text() const {
  std::string text;
  TextArgument(&value_, &text);
  return text;
}
