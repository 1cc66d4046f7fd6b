// The site the browser gives a band: the window the band lives in, the way to tell
// the browser about keyboard focus, and the browser's services.
#pragma once

#include <functional>

#include "platform/com/dispatch.h"
#include "platform/web/host/extension_contracts.h"

class BandSite final : public ComObject<IOleWindow, IInputObjectSite, IServiceProvider> {
 public:
  // Called with the band's object and whether it gained (true) or lost the focus.
  using FocusListener = std::function<void(IUnknown* band, bool has_focus)>;

  // `window` is the rebar or the explorer-bar area; `browser` answers QueryService.
  BandSite(HWND window, IDispatch* browser, FocusListener on_focus);

  // Cuts the site off from its host when the band is taken down: a band may keep its
  // site past that, and must then reach neither the browser nor the host.
  void Detach();

  // IOleWindow
  HRESULT GetWindow(HWND* phwnd) override;
  HRESULT ContextSensitiveHelp(BOOL fEnterMode) override { return E_NOTIMPL; }

  // IInputObjectSite
  HRESULT OnFocusChangeIS(IUnknown* punkObj, BOOL fSetFocus) override;

  // IServiceProvider: every service comes from the browser's own service provider
  // (SID_SWebBrowserApp gives the browser).
  HRESULT QueryService(REFGUID guidService, REFIID riid, void** ppvObject) override;

 private:
  HWND window_;
  ComPtr<IDispatch> browser_;
  FocusListener on_focus_;
};
