// URL monikers and bind contexts, as far as the hidden document needs them: a moniker
// carries an address, which its display name gives back.
#include <string>

#include "platform/base/text.h"
#include "platform/web/dom/url_resolver.h"
#include "platform/web/html/url_moniker.h"

namespace {

constexpr CLSID kClsidStdURLMoniker = {0x79EAC9E0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

class UrlMoniker final : public ComObject<IMoniker> {
 public:
  explicit UrlMoniker(std::u16string url) : url_(std::move(url)) {}

  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = kClsidStdURLMoniker;
    return S_OK;
  }
  // S_FALSE means unchanged: url_ is set at construction and no method alters it.
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  // Each call allocates a new BSTR that the caller must free, as CreateURLMoniker does with its
  // base; the bind context and left moniker are ignored.
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = SysAllocStringView(url_);
    return S_OK;
  }

 private:
  std::u16string url_;
};

class BindContext final : public ComObject<IBindCtx> {};

}  // namespace

// The result is nulled before the other checks, so a failure after the first check leaves the
// caller with null, not a stale pointer.
HRESULT CreateURLMoniker(IMoniker* pMkCtx, LPCOLESTR szURL, IMoniker** ppmk) {
  if (ppmk == nullptr) return E_POINTER;
  *ppmk = nullptr;
  if (szURL == nullptr) return E_INVALIDARG;
  std::u16string url(szURL);
  // Without a context moniker, szURL is kept exactly as given, even when it is relative.
  if (pMkCtx != nullptr) {
    // A reference relative to the context moniker's address.
    LPOLESTR base = nullptr;
    HRESULT hr = pMkCtx->GetDisplayName(nullptr, nullptr, &base);
    if (FAILED(hr)) return hr;
    // ResolveUrl works on UTF-8, so both addresses are converted on the way in and the result on
    // the way back.
    url = Utf8ToUtf16(ResolveUrl(Utf16ToUtf8(BstrView(base)), Utf16ToUtf8(url)));
    // Freed only now, because BstrView reads the string in place during the resolving above.
    SysFreeString(base);
  }
  *ppmk = MakeComObject<UrlMoniker>(std::move(url)).Detach();
  return S_OK;
}

// As above, the result is nulled before reserved is checked; on success the caller owns the one
// reference that Detach hands over.
HRESULT CreateBindCtx(DWORD reserved, LPBC* ppbc) {
  if (ppbc == nullptr) return E_POINTER;
  *ppbc = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *ppbc = MakeComObject<BindContext>().Detach();
  return S_OK;
}
