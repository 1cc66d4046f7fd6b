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
  VARIANT address;
  VariantInit(&address);
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocStringUtf8(url);
  HRESULT hr = browser->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
  VariantClear(&address);
  return hr;
}

// ShowBrowserBar with the bar's class identifier as a BSTR, a VT_BOOL telling whether to
// show it, and no size.
inline HRESULT ShowBrowserBarOf(IWebBrowser2* browser, const CLSID& bar_class, bool show) {
  BStr text = BStr::FromUtf8(GuidToString(bar_class));
  VARIANT bar, shown;
  VariantInit(&bar);
  bar.vt = VT_BSTR;
  bar.bstrVal = text.Get();
  VariantInit(&shown);
  shown.vt = VT_BOOL;
  shown.boolVal = show ? VARIANT_TRUE : VARIANT_FALSE;
  return browser->ShowBrowserBar(&bar, &shown, nullptr);
}
