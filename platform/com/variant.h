// VARIANT with the kinds the automation calls use: empty, 32-bit integers, booleans,
// strings, arrays and interface pointers, by value or by reference.
#pragma once

#include <cstdint>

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
