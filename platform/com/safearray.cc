/*
 * Stores automation arrays of strings, 32-bit integers or VARIANTs as one flat block, with the
 * bounds kept beside it to turn index tuples into positions. SafeArrayCreate validates the bounds
 * and fixes the element count and storage size, and the later calls rely on those checks instead
 * of repeating them. Elements go in and out as deep copies, so the array owns its contents and a
 * caller owns what it reads. Direct access to the block is counted, and destruction is refused
 * until each access has been undone.
 */
#include "platform/com/safearray.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// Elements are stored in one zero-filled block, the last dimension varying fastest.
// Zero is a valid empty element of every supported type: a null BSTR, 0, VT_EMPTY.
struct SAFEARRAY {
  VARTYPE vt;
  std::vector<SAFEARRAYBOUND> bounds;  // in dimension order
  size_t count;                        // product of the element counts
  void* data;                          // null when count is 0
  ULONG locks = 0;                     // SafeArrayAccessData calls not yet undone
};

namespace {

// Returns 0 for an unsupported type, which SafeArrayCreate takes as a refusal. A type added here
// also needs handling in FreeElements, SafeArrayPutElement, SafeArrayGetElement and SafeArrayCopy.
size_t ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_I4:
      return sizeof(int32_t);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// Element storage from this size on gets a mapping of its own. Freeing a block that large
// on the heap makes the allocator first merge every small free chunk, the element strings
// just freed among them, which costs a large listing more than mapping its storage does.
constexpr size_t kMappedDataBytes = 64 * 1024;

// Zero-filled storage of `bytes`; null when memory runs out.
void* AllocateData(size_t bytes) {
  if (bytes < kMappedDataBytes) return std::calloc(1, bytes);
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : data;
}

// `bytes` must be the size given to AllocateData, because it alone decides between free and
// munmap. An empty array passes null and 0, which free accepts.
void FreeData(void* data, size_t bytes) {
  if (bytes < kMappedDataBytes) {
    std::free(data);
  } else if (data != nullptr) {
    ::munmap(data, bytes);
  }
}

BSTR* Bstrs(SAFEARRAY* psa) { return static_cast<BSTR*>(psa->data); }
int32_t* Ints(SAFEARRAY* psa) { return static_cast<int32_t*>(psa->data); }
VARIANT* Variants(SAFEARRAY* psa) { return static_cast<VARIANT*>(psa->data); }

// The storage position of the element at `indices`, or DISP_E_BADINDEX.
HRESULT ElementOffset(const SAFEARRAY* psa, const LONG* indices, size_t& offset) {
  offset = 0;
  for (size_t d = 0; d < psa->bounds.size(); ++d) {
    const SAFEARRAYBOUND& bound = psa->bounds[d];
    // Widened to 64 bits because the difference of two LONGs can overflow, as with index
    // 2147483647 and lower bound -1.
    int64_t position = int64_t{indices[d]} - bound.lLbound;
    if (position < 0 || position >= int64_t{bound.cElements}) return DISP_E_BADINDEX;
    // With 2 by 3 elements and lower bounds of 0, indices {1, 2} give 0 * 2 + 1 = 1, then 1 * 3 +
    // 2 = 5, the last of the six positions.
    offset = offset * bound.cElements + static_cast<size_t>(position);
  }
  return S_OK;
}

HRESULT CheckDimension(SAFEARRAY* psa, UINT nDim, const LONG* out) {
  if (psa == nullptr || out == nullptr) return E_INVALIDARG;
  // Dimensions are numbered from 1 here, so callers subtract 1 to index `bounds`.
  if (nDim < 1 || nDim > psa->bounds.size()) return DISP_E_BADINDEX;
  return S_OK;
}

// Leaves freed string pointers in their slots, so the storage must be released straight
// afterwards.
void FreeElements(SAFEARRAY* psa) {
  for (size_t i = 0; i < psa->count; ++i) {
    if (psa->vt == VT_BSTR)
      SysFreeString(Bstrs(psa)[i]);
    else if (psa->vt == VT_VARIANT)
      VariantClear(&Variants(psa)[i]);
  }
}

// Copies by stored length, so embedded NULs survive. Callers deal with a null element first, which
// lets them read a null result as out of memory.
BSTR CopyBstr(BSTR text) { return SysAllocStringLen(text, SysStringLen(text)); }

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  size_t element_size = ElementSize(vt);
  if (element_size == 0 || cDims == 0 || rgsabound == nullptr) return nullptr;

  size_t count = 1;
  bool empty = false;
  for (UINT d = 0; d < cDims; ++d) {
    const SAFEARRAYBOUND& bound = rgsabound[d];
    // The upper bound must be a LONG, even the lLbound - 1 of an empty dimension.
    int64_t upper = int64_t{bound.lLbound} + bound.cElements - 1;
    if (upper < std::numeric_limits<LONG>::min() || upper > std::numeric_limits<LONG>::max()) return nullptr;
    if (bound.cElements == 0) empty = true;
  }
  // Handled apart so that the division below never sees a zero, and so that large sibling
  // dimensions cannot make an empty array fail.
  if (empty) {
    count = 0;
  } else {
    for (UINT d = 0; d < cDims; ++d) {
      // Dividing the limit, rather than multiplying first, keeps the test itself from overflowing.
      // It covers the byte size as well as the count.
      if (count > std::numeric_limits<size_t>::max() / element_size / rgsabound[d].cElements) return nullptr;
      count *= rgsabound[d].cElements;
    }
  }

  SAFEARRAY* psa = new (std::nothrow) SAFEARRAY{vt, {}, count, nullptr, 0};
  if (psa == nullptr) return nullptr;
  try {
    psa->bounds.assign(rgsabound, rgsabound + cDims);
  } catch (const std::bad_alloc&) {
    delete psa;
    return nullptr;
  }
  if (count > 0) {
    psa->data = AllocateData(count * element_size);
    if (psa->data == nullptr) {
      delete psa;
      return nullptr;
    }
  }
  return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (psa == nullptr) return S_OK;
  // A pointer handed out by SafeArrayAccessData would dangle if the storage went now.
  if (psa->locks > 0) return DISP_E_ARRAYISLOCKED;
  FreeElements(psa);
  FreeData(psa->data, psa->count * ElementSize(psa->vt));
  delete psa;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa == nullptr ? 0 : static_cast<UINT>(psa->bounds.size()); }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
  *pvt = psa->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  HRESULT hr = CheckDimension(psa, nDim, plLbound);
  if (FAILED(hr)) return hr;
  *plLbound = psa->bounds[nDim - 1].lLbound;
  return S_OK;
}

// An empty dimension reports one less than its lower bound: lower bound 0 with no elements gives
// -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  HRESULT hr = CheckDimension(psa, nDim, plUbound);
  if (FAILED(hr)) return hr;
  const SAFEARRAYBOUND& bound = psa->bounds[nDim - 1];
  // Fits a LONG: SafeArrayCreate checked it.
  *plUbound = static_cast<LONG>(int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv) {
  if (psa == nullptr || rgIndices == nullptr) return E_INVALIDARG;
  size_t offset;
  HRESULT hr = ElementOffset(psa, rgIndices, offset);
  if (FAILED(hr)) return hr;

  switch (psa->vt) {
    case VT_BSTR: {
      // pv is the BSTR itself; null stores the absent string.
      BSTR copy = nullptr;
      if (pv != nullptr) {
        // The copy is made before the old string is freed, so running out of memory leaves the
        // element unchanged and `pv` may even be the string already stored there.
        copy = CopyBstr(static_cast<BSTR>(const_cast<void*>(pv)));
        if (copy == nullptr) return E_OUTOFMEMORY;
      }
      SysFreeString(Bstrs(psa)[offset]);
      Bstrs(psa)[offset] = copy;
      return S_OK;
    }
    case VT_I4:
      if (pv == nullptr) return E_INVALIDARG;
      std::memcpy(&Ints(psa)[offset], pv, sizeof(int32_t));
      return S_OK;
    case VT_VARIANT:
      if (pv == nullptr) return E_INVALIDARG;
      return VariantCopy(&Variants(psa)[offset], static_cast<const VARIANT*>(pv));
  }
  // Not reached for arrays from SafeArrayCreate, which admits only the three types above.
  return E_UNEXPECTED;
}

// A string slot at `pv` is overwritten without freeing what it held. For a VARIANT, `pv` must
// already be initialised, since VariantCopy clears its destination first.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (psa == nullptr || rgIndices == nullptr || pv == nullptr) return E_INVALIDARG;
  size_t offset;
  HRESULT hr = ElementOffset(psa, rgIndices, offset);
  if (FAILED(hr)) return hr;

  switch (psa->vt) {
    case VT_BSTR: {
      BSTR element = Bstrs(psa)[offset];
      BSTR copy = nullptr;
      if (element != nullptr) {
        copy = CopyBstr(element);
        if (copy == nullptr) return E_OUTOFMEMORY;
      }
      *static_cast<BSTR*>(pv) = copy;
      return S_OK;
    }
    case VT_I4:
      std::memcpy(pv, &Ints(psa)[offset], sizeof(int32_t));
      return S_OK;
    case VT_VARIANT:
      return VariantCopy(static_cast<VARIANT*>(pv), &Variants(psa)[offset]);
  }
  return E_UNEXPECTED;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (ppsaOut == nullptr) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (psa == nullptr) return E_INVALIDARG;

  SAFEARRAY* copy = SafeArrayCreate(psa->vt, static_cast<UINT>(psa->bounds.size()), psa->bounds.data());
  // The bounds passed validation when the source was created, so a failure here means memory ran
  // out.
  if (copy == nullptr) return E_OUTOFMEMORY;
  for (size_t i = 0; i < psa->count; ++i) {
    HRESULT hr = S_OK;
    if (psa->vt == VT_BSTR) {
      BSTR element = Bstrs(psa)[i];
      if (element != nullptr && (Bstrs(copy)[i] = CopyBstr(element)) == nullptr) hr = E_OUTOFMEMORY;
    } else if (psa->vt == VT_VARIANT) {
      hr = VariantCopy(&Variants(copy)[i], &Variants(psa)[i]);
    } else {
      Ints(copy)[i] = Ints(psa)[i];
    }
    if (FAILED(hr)) {
      // The copy is unlocked and its unfilled slots are still zero, so destroying it half-filled
      // frees just the elements copied so far.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

// Calls may nest, each needing its own SafeArrayUnaccessData. The pointer is null for an array
// without elements, yet the lock still counts.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (psa == nullptr || ppvData == nullptr) return E_INVALIDARG;
  ++psa->locks;
  *ppvData = psa->data;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  // Refusing an unmatched call keeps the unsigned count from wrapping round, which would leave the
  // array locked.
  if (psa->locks == 0) return E_UNEXPECTED;
  --psa->locks;
  return S_OK;
}
