/*
 * Implements the release of a storage medium and a format enumerator that works on its own copy of
 * the list. The enumerator is a vector and a position between 0 and its size; Next and Skip
 * advance it, Reset rewinds it and Clone copies both.
 */
#include "platform/win/shell/data_object.h"

#include <vector>

#include "platform/win/shell/global_memory.h"

namespace {

class FormatEnumerator : public ComObject<IEnumFORMATETC> {
 public:
  FormatEnumerator(std::vector<FORMATETC> formats, size_t next)
      : formats_(std::move(formats)), next_(next) {}

  // `fetched` may be null only for a single format, where the return value already tells whether
  // one was copied.
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
    if (formats == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    ULONG copied = 0;
    while (copied < count && next_ < formats_.size()) formats[copied++] = formats_[next_++];
    if (fetched != nullptr) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // With 3 formats and the position at 2, Skip(5) has 1 left: it moves to 3 and returns S_FALSE.
    size_t left = formats_.size() - next_;
    next_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = MakeComObject<FormatEnumerator>(formats_, next_).Detach();
    return S_OK;
  }

 private:
  std::vector<FORMATETC> formats_;
  size_t next_;
};

}  // namespace

// Resetting the medium at the end makes a second call on it free nothing.
void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  if (medium->pUnkForRelease != nullptr) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL) {
    GlobalFree(medium->hGlobal);
  }
  *medium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
}

HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC formats[], IEnumFORMATETC** result) {
  if (result == nullptr || (formats == nullptr && count > 0)) return E_INVALIDARG;
  *result = MakeComObject<FormatEnumerator>(std::vector<FORMATETC>(formats, formats + count), 0)
                .Detach();
  return S_OK;
}
