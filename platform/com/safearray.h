// SAFEARRAY: arrays of one or more dimensions, each with its element count and lower
// bound. Elements are BSTR, 32-bit integers or VARIANTs; the array owns its elements,
// so putting a string copies it and getting one hands out a copy.
//
// Indices and bounds are given in dimension order: rgsabound[0] and rgIndices[0] are
// dimension 1, the one that GetLBound and GetUBound call nDim = 1.
#pragma once

#include "platform/base/hresult.h"
#include "platform/com/variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);

// Null when the element type is not one of VT_BSTR, VT_I4 or VT_VARIANT, cDims is 0,
// the total size overflows, or an upper bound (lLbound + cElements - 1) is not a LONG.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
// Frees the array and every element; a null array is nothing to free (S_OK).
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
UINT SafeArrayGetDim(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// pv is the value to store: for VT_BSTR the BSTR itself, not a pointer to it (copied;
// null stores null); for VT_I4 a pointer to an int32_t; for VT_VARIANT a pointer to a
// VARIANT (deep-copied).
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv);
// pv receives a copy: a new BSTR, an int32_t, or a VARIANT (which must be initialised).
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
// The element storage, for filling or reading many elements at once: one block, the
// last dimension varying fastest, elements owned by the array (a BSTR stored there is
// freed by SafeArrayDestroy). The array cannot be destroyed until every access is
// undone by SafeArrayUnaccessData (DISP_E_ARRAYISLOCKED).
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
