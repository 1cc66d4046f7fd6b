// Counts the pages a browser window has finished loading: a DWebBrowserEvents2 sink that
// notes each DocumentComplete of the window's top-level browser (frames complete too, but
// only the top level's completion means the page is loaded).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/com/unknown.h"
#include "platform/web/browser/web_browser.h"

class LoadTracker final : public ComObject<DWebBrowserEvents2> {
 public:
  // `top`: the window's top-level browser, compared with the events' object only.
  explicit LoadTracker(IDispatch* top) : top_(top) {}

  // Advises this sink on the browser's events. False when the browser refused.
  bool Advise(IWebBrowser2* browser);
  // Waits until `count` top-level loads have completed; false when `timeout` passed first.
  bool WaitForCompleted(int count, std::chrono::milliseconds timeout) const;

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Runs on the window's thread.
  HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

 private:
  IDispatch* const top_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int completed_ = 0;  // guarded by mutex_
};
