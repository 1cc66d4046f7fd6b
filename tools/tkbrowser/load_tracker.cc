/*
 * Turns browser events into a count of finished loads for each browser pointer. Invoke raises a
 * count under the mutex and wakes the waiters, and each waiter then looks up its own browser
 * again. Counts only grow, so waiting for the next load means asking for the present count plus
 * one.
 */
#include "tools/tkbrowser/load_tracker.h"

#include "platform/com/connection_point.h"

bool LoadTracker::Advise(IWebBrowser2* browser) {
  ComPtr<IConnectionPointContainer> container = ComPtr<IWebBrowser2>(browser).As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  if (!container || FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Receive()))) return false;
  DWORD cookie = 0;
  return SUCCEEDED(point->Advise(static_cast<IDispatch*>(this), &cookie));
}

int LoadTracker::Completed(IDispatch* browser) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = completed_.find(browser);
  return found == completed_.end() ? 0 : found->second;
}

bool LoadTracker::WaitForCompleted(IDispatch* browser, int count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before the first sleep, so a count already reached returns true at
  // once, even with a zero timeout.
  return changed_.wait_for(lock, timeout, [&] {
    auto found = completed_.find(browser);
    return found != completed_.end() && found->second >= count;
  });
}

HRESULT LoadTracker::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT LoadTracker::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (dispid != DISPID_DOCUMENTCOMPLETE || params == nullptr || params->cArgs != 2) return S_OK;
  // The arguments come last first: the browser is the last one.
  const VARIANT& browser = params->rgvarg[1];
  if (browser.vt != VT_DISPATCH) return S_OK;
  std::lock_guard<std::mutex> lock(mutex_);
  ++completed_[browser.pdispVal];
  // Waiters may want different browsers or counts, so waking just one could wake the wrong one.
  changed_.notify_all();
  return S_OK;
}
