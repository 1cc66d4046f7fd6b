// IDispatch::Invoke of IWebBrowser2 from its description (internal to the browser).
#pragma once

#include "platform/web/browser/web_browser.h"

HRESULT InvokeWebBrowser2(IWebBrowser2* browser, DISPID dispIdMember, REFIID riid, WORD wFlags,
                          DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
