// VARIANT with the kinds the automation calls use: empty, 32-bit integers, booleans,
// strings, arrays and interface pointers, by value or by reference; the readers of
// arguments; and Variant, which owns one.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/com/bstr.h"

struct SAFEARRAY;
struct IUnknown;
struct IDispatch;

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI4 = 19,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int32_t lVal;
    uint32_t ulVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    SAFEARRAY* parray;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    // VT_BYREF: the variant points at storage that the caller owns.
    int32_t* plVal;
    uint32_t* pulVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
  };
};

// Sets the type to VT_EMPTY without looking at the old contents.
void VariantInit(VARIANT* v);
// Frees what the variant owns (its string or array, or its reference on an interface
// pointer) and makes it VT_EMPTY.
// VT_ARRAY without an element type in the type word is freed through the array.
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then gives it a deep copy of `source`; an interface pointer is shared,
// with one more reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);

// The variant a VT_BYREF | VT_VARIANT argument points at, or `v` itself (also when the
// reference is null, which holds no value); null for null.
const VARIANT* Unwrap(const VARIANT* v);
// The text of a string argument (VT_BSTR, also by reference or inside a by-reference
// variant) in *text, as UTF-8; a null string is the empty text. False, with *text
// untouched, for any other argument or a null one.
bool TextArgument(const VARIANT* arg, std::string* text);
// An optional boolean argument (also by reference or inside a by-reference variant):
// VT_BOOL, or VT_I4 where any number but 0 is true. `absent` for a null, empty or
// VT_ERROR (left out) argument, and for any other type.
bool BoolArgument(const VARIANT* arg, bool absent);
// *out = value as VT_BOOL's VARIANT_TRUE or VARIANT_FALSE; E_POINTER when out is null.
HRESULT PutBool(VARIANT_BOOL* out, bool value);

// A by-reference VARIANT (VT_BYREF | the kind of `storage`) naming the caller's
// storage, for [out] and [in,out] arguments. It owns nothing: the storage, and what it
// holds, stay the caller's.
VARIANT ReferenceTo(BSTR* storage);
VARIANT ReferenceTo(int32_t* storage);
VARIANT ReferenceTo(uint32_t* storage);
VARIANT ReferenceTo(VARIANT_BOOL* storage);
VARIANT ReferenceTo(VARIANT* storage);
VARIANT ReferenceTo(IUnknown** storage);
VARIANT ReferenceTo(IDispatch** storage);

// Owns one VARIANT: what it holds (a string, an array, a reference on an interface) is
// freed when it is cleared, assigned to or destroyed. A by-reference value owns nothing.
// Copies are deep as VariantCopy makes them; a copy that fails for want of memory is
// VT_EMPTY. Moves take the value and leave VT_EMPTY behind.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  // VT_BSTR holding the text (UTF-8 widened, or UTF-16 as it is): an empty text is an
  // empty string, and only a want of memory leaves the null one.
  explicit Variant(std::string_view text);
  explicit Variant(std::u16string_view text);
  // A BSTR might be null or hold a zero unit, which a view would lose: it goes in through
  // Attach.
  template <class T>
    requires std::same_as<T, BSTR>
  explicit Variant(T text) = delete;
  // VT_BOOL; only a bool, so that a pointer or a number never turns into one.
  template <class B>
    requires std::same_as<B, bool>
  explicit Variant(B value) : Variant() {
    value_.vt = VT_BOOL;
    value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  explicit Variant(int32_t value);   // VT_I4
  explicit Variant(uint32_t value);  // VT_UI4
  // VT_UNKNOWN or VT_DISPATCH with a reference of its own on `object` (null stays null).
  explicit Variant(IUnknown* object);
  explicit Variant(IDispatch* object);
  // Takes over what `value` holds; the caller no longer frees it.
  static Variant Attach(const VARIANT& value);

  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { VariantClear(&value_); }

  const VARIANT& Get() const { return value_; }
  const VARIANT* operator->() const { return &value_; }
  // The held value for an [in] or [in,out] VARIANT* parameter, or as the target of a
  // by-reference argument; it stays owned here, and so does what a callee leaves in it.
  VARIANT* Pointer() { return &value_; }
  // Frees the held value and hands out the empty slot, for [out] VARIANT* parameters.
  VARIANT* Receive();
  // Gives up what it holds, leaving VT_EMPTY.
  VARIANT Detach();
  void Clear() { VariantClear(&value_); }

  // The text, as TextArgument reads it; empty for anything that is not a string.
  std::string Text() const;
  // The boolean, as BoolArgument reads it.
  bool Bool(bool absent = false) const { return BoolArgument(&value_, absent); }

 private:
  VARIANT value_;
};
