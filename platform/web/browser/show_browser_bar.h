// ShowBrowserBar by class identifier, as the extension and its tests call it: the bar's
// class identifier as a BSTR, a VT_BOOL telling whether to show it, and no size. Inline,
// so that extensions use it without linking the browser.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"
#include "platform/web/browser/web_browser.h"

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
