/*
 * Serves a band's site calls from the window, browser and focus listener given at construction;
 * Detach empties all three, after which GetWindow fails and focus reports are dropped.
 */
#include "platform/web/host/band_site.h"

#include <utility>

BandSite::BandSite(HWND window, IDispatch* browser, FocusListener on_focus)
    : window_(window), browser_(browser), on_focus_(std::move(on_focus)) {}

void BandSite::Detach() {
  window_ = nullptr;
  browser_.Reset();
  on_focus_ = nullptr;
}

HRESULT BandSite::GetWindow(HWND* phwnd) {
  if (phwnd == nullptr) return E_INVALIDARG;
  *phwnd = window_;
  return window_ ? S_OK : E_FAIL;
}

HRESULT BandSite::OnFocusChangeIS(IUnknown* punkObj, BOOL fSetFocus) {
  if (on_focus_) on_focus_(punkObj, fSetFocus != FALSE);
  return S_OK;
}

HRESULT BandSite::QueryService(REFGUID guidService, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  // The result is already null here, so a failure hands back no stale pointer.
  auto services = browser_.As<IServiceProvider>();
  if (!services) return E_NOINTERFACE;
  return services->QueryService(guidService, riid, ppvObject);
}
