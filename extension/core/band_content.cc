/*
 * Looks up the browser anew through the site's service provider whenever the site changes.
 */
#include "extension/core/band_content.h"

void BandSiteRefs::Set(IUnknown* site) {
  browser_.Reset();
  site_ = ComPtr<IUnknown>(site);
  if (!site_) return;
  if (auto services = site_.As<IServiceProvider>()) {
    services->QueryService(SID_SWebBrowserApp, IidOf<IWebBrowser2>(), browser_.ReceiveVoid());
  }
}
