// IWebBrowser2 calls as the extension, tkbrowser and the tests make them, with plain
// arguments. Inline, so that extensions use them without linking the browser.
#pragma once

#include <string>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"
#include "platform/web/browser/web_browser.h"

// Navigate2 to `url`, with no flags, target frame, post data or headers.
inline HRESULT NavigateTo(IWebBrowser2* browser, const std::string& url) {
  Variant address(url);
  return browser->Navigate2(address.Pointer(), nullptr, nullptr, nullptr, nullptr);
}

// ShowBrowserBar with the bar's class identifier as a BSTR, a VT_BOOL telling whether to
// show it, and no size.
inline HRESULT ShowBrowserBarOf(IWebBrowser2* browser, const CLSID& bar_class, bool show) {
  Variant bar(GuidToString(bar_class)), shown(show);
  return browser->ShowBrowserBar(bar.Pointer(), shown.Pointer(), nullptr);
}
