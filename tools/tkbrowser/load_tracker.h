// Counts the pages a browser window has finished loading: a DWebBrowserEvents2 sink that
// notes each DocumentComplete by the browser it names, the window's top level or one of
// its frames (a frame's completion means only its own page is loaded).
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/com/unknown.h"
#include "platform/web/browser/web_browser.h"

class LoadTracker final : public ComObject<DWebBrowserEvents2> {
 public:
  LoadTracker() = default;

  // Advises this sink on the browser's events. False when the browser refused.
  bool Advise(IWebBrowser2* browser);
  // How many loads of `browser` have completed; browsers are told apart by their
  // IDispatch pointer as the events pass it, and only compared.
  int Completed(IDispatch* browser) const;
  // Waits until `count` loads of `browser` have completed; false when `timeout` passed
  // first.
  bool WaitForCompleted(IDispatch* browser, int count, std::chrono::milliseconds timeout) const;

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Runs on the window's thread.
  HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<IDispatch*, int> completed_;  // guarded by mutex_
};
