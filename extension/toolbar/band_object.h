// What the extension's two bands share: CBandObject, which implements the band
// contract common to both (IUnknown with aggregation, IOleWindow, the parts of
// IDockingWindow and IDeskBand that do not differ, IObjectWithSite, IPersistStream's
// defaults and the method-less dispatch interface) around a content object
// (extension/core/band_content.h). Each band adds what is its own: ShowDW, CloseDW,
// GetBandInfo, Load, Save and, for the side panel, IInputObject.
//
// Bands are apartment objects: every call comes on the thread of the browser window
// that hosts the band, and every window a band creates belongs to that thread.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "extension/core/band_content.h"
#include "platform/com/class_factory.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_invoke.h"
#include "platform/com/interface_description.h"
#include "platform/com/type_info.h"
#include "platform/com/unknown.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/win/win_types.h"

// Sets the band title "Tavisko!".
void SetBandTitle(DESKBANDINFO& info);

namespace band_internal {

// SetSite's steps for both bands: drops the stored input-object site; with a site,
// takes its window as the parent, hands the site to the content, creates the reflector
// and the content window (unless the content window exists already) and stores the
// site's IInputObjectSite.
HRESULT SetBandSite(IUnknown* site, BandContent& content, const char* reflector_class, HWND& reflector,
                    ComPtr<IInputObjectSite>& input_site);
void DestroyReflector(HWND reflector);
void LockModule(bool lock);

}  // namespace band_internal

// The band contract both bands implement, in slot order: IDeskBand (with IDockingWindow
// and IOleWindow), IObjectWithSite, IPersistStream, then `Extra...` (IInputObject for
// the side panel) and last `Dispatch`, the band's own dual interface without methods.
// Holds one module lock while it lives.
template <class Dispatch, class... Extra>
class CBandObject : public IDeskBand, public IObjectWithSite, public IPersistStream, public Extra..., public Dispatch {
 public:
  CBandObject(const CBandObject&) = delete;
  CBandObject& operator=(const CBandObject&) = delete;

  // The object's own IUnknown: the identity when the band is not aggregated, the inner
  // unknown that the outer object holds when it is.
  IUnknown* inner() { return &inner_; }

  // IUnknown of every interface: the outer object's when aggregated.
  HRESULT QueryInterface(REFIID iid, void** object) override { return outer_->QueryInterface(iid, object); }
  ULONG AddRef() override { return outer_->AddRef(); }
  ULONG Release() override { return outer_->Release(); }

  // IOleWindow
  HRESULT GetWindow(HWND* phwnd) override {
    if (phwnd == nullptr) return E_INVALIDARG;
    *phwnd = content().window();
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }

  // IDockingWindow
  HRESULT ResizeBorderDW(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }

  // IObjectWithSite
  HRESULT SetSite(IUnknown* pUnkSite) override {
    return band_internal::SetBandSite(pUnkSite, content(), reflector_class_, reflector_, input_site_);
  }
  HRESULT GetSite(REFIID riid, void** ppvSite) override {
    if (ppvSite == nullptr) return E_POINTER;
    *ppvSite = nullptr;
    if (!input_site_) return E_FAIL;
    return input_site_->QueryInterface(riid, ppvSite);
  }

  // IPersist / IPersistStream
  HRESULT GetClassID(CLSID* pClassID) override {
    if (pClassID == nullptr) return E_POINTER;
    *pClassID = clsid_;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  // IDispatch of `Dispatch`, which declares no methods of its own.
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    return DescribedTypeInfo(description_, iTInfo, ppTInfo);
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    return DescribedIDsOfNames(description_, rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                 EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return DispatchInvoke(description_, {}, static_cast<Dispatch*>(this), dispIdMember, riid, wFlags, pDispParams,
                          pVarResult, pExcepInfo, puArgErr);
  }

 protected:
  // `outer` is the aggregating object, or null. The object starts with one reference
  // on its own unknown, which the creator takes over.
  CBandObject(IUnknown* outer, const CLSID& clsid, const InterfaceDescription& description,
              const char* reflector_class)
      : outer_(outer != nullptr ? outer : &inner_),
        clsid_(clsid),
        description_(description),
        reflector_class_(reflector_class) {
    inner_.self = this;
    band_internal::LockModule(true);
  }
  // The content is gone by now (it belongs to the derived band); the reflector that
  // was its parent goes last.
  virtual ~CBandObject() {
    band_internal::DestroyReflector(reflector_);
    band_internal::LockModule(false);
  }

  virtual BandContent& content() = 0;
  HWND reflector() const { return reflector_; }

 private:
  // The non-delegating unknown: counts the object's references and answers for its
  // interfaces; identity is the inner unknown itself.
  struct Inner final : IUnknown {
    CBandObject* self = nullptr;
    std::atomic<ULONG> refs{1};

    HRESULT QueryInterface(REFIID iid, void** object) override {
      if (object == nullptr) return E_POINTER;
      *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : self->Find(iid);
      if (*object == nullptr) return E_NOINTERFACE;
      static_cast<IUnknown*>(*object)->AddRef();
      return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
      ULONG left = --refs;
      if (left == 0) delete self;
      return left;
    }
  };

  void* Find(REFIID iid) {
    void* found = com_internal::Find<IDeskBand>(this, iid);
    if (found == nullptr) found = com_internal::Find<IObjectWithSite>(this, iid);
    if (found == nullptr) found = com_internal::Find<IPersistStream>(this, iid);
    ((found = found ? found : com_internal::Find<Extra>(this, iid)), ...);
    if (found == nullptr) found = com_internal::Find<Dispatch>(this, iid);
    return found;
  }

  Inner inner_;
  IUnknown* outer_;
  const CLSID clsid_;
  const InterfaceDescription& description_;
  const char* reflector_class_;
  HWND reflector_ = nullptr;
  ComPtr<IInputObjectSite> input_site_;
};

// Creates the band T(outer, args...) and asks it for riid. `outer` (aggregation) is
// accepted with IID_IUnknown only (else CLASS_E_NOAGGREGATION), which then gives the
// band's inner unknown. E_OUTOFMEMORY when the band cannot be allocated; a refused
// interface destroys it again.
template <class T, class... Args>
HRESULT CreateBandObject(IUnknown* outer, REFIID riid, void** ppv, Args&&... args) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (outer != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  auto* band = new (std::nothrow) T(outer, std::forward<Args>(args)...);
  if (band == nullptr) return E_OUTOFMEMORY;
  // The creation reference is on the inner unknown; it goes once the caller has its own.
  IUnknown* inner = band->inner();
  HRESULT hr = inner->QueryInterface(riid, ppv);
  inner->Release();
  return hr;
}
