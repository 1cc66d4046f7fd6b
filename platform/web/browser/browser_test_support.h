// Test helpers: an event sink that records what a browser fires, and a fixture with its
// own per-user state, a loopback HTTP server and the windows it opened.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/connection_point.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/web/browser/web_browser.h"
#include "platform/win/window.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"

// The first descendant of `parent` (depth first, in window order) of class `class_name`,
// or null.
inline HWND FindDescendantOfClass(HWND parent, const char* class_name) {
  struct Search {
    const char* class_name;
    HWND found = nullptr;
  } search{class_name};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM lparam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lparam);
        char name[64] = "";
        GetClassNameA(hwnd, name, sizeof name);
        if (std::string(name) != s->class_name) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct SeenEvent {
  DISPID dispid;
  IDispatch* browser;  // compared only, never called
  std::string url;
};

// A DWebBrowserEvents2 sink. Events arrive on the window's thread; the test reads them
// from its own. BeforeNavigate2 of an address containing `cancel_containing` (when not
// empty) is cancelled. An event whose arguments do not have the customary types is
// recorded in `malformed`.
class EventLog final : public ComObject<DWebBrowserEvents2> {
 public:
  std::string cancel_containing;

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    SeenEvent seen{dispid, nullptr, ""};
    bool ok = true;
    switch (dispid) {
      case DISPID_BEFORENAVIGATE2:
        ok = params->cArgs == 7 && ReadBrowserAndUrl(params, &seen) && params->rgvarg[0].vt == (VT_BYREF | VT_BOOL);
        for (UINT i = 1; ok && i <= 4; ++i) ok = params->rgvarg[i].vt == (VT_BYREF | VT_VARIANT);
        if (ok && !cancel_containing.empty() && seen.url.find(cancel_containing) != std::string::npos)
          *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        break;
      case DISPID_NAVIGATECOMPLETE2:
      case DISPID_DOCUMENTCOMPLETE:
        ok = params->cArgs == 2 && ReadBrowserAndUrl(params, &seen);
        break;
      case DISPID_STATUSTEXTCHANGE:
      case DISPID_TITLECHANGE:
        ok = params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR;
        if (ok) seen.url = Utf16ToUtf8(BstrView(params->rgvarg[0].bstrVal));
        break;
      case DISPID_COMMANDSTATECHANGE:
        ok = params->cArgs == 2 && params->rgvarg[1].vt == VT_I4 && params->rgvarg[0].vt == VT_BOOL;
        break;
      default:
        ok = params == nullptr || params->cArgs == 0;
        break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ok) malformed_.push_back(dispid);
    events_.push_back(seen);
    changed_.notify_all();
    return S_OK;
  }

  std::vector<SeenEvent> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // The events of these kinds, in order.
  std::vector<SeenEvent> Only(std::initializer_list<DISPID> kinds) const {
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : Events()) {
      for (DISPID kind : kinds) {
        if (e.dispid == kind) out.push_back(e);
      }
    }
    return out;
  }
  std::vector<DISPID> Malformed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return malformed_;
  }
  // Waits (a few seconds at most) until an event of kind `dispid` for an address ending
  // in `url_suffix` has come, from `browser` when given.
  bool WaitFor(DISPID dispid, const std::string& url_suffix, IDispatch* browser = nullptr) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const SeenEvent& e : events_) {
        bool url_matches = e.url.size() >= url_suffix.size() &&
                           e.url.compare(e.url.size() - url_suffix.size(), url_suffix.size(), url_suffix) == 0;
        if (e.dispid == dispid && url_matches && (browser == nullptr || e.browser == browser)) return true;
      }
      return false;
    });
  }

 private:
  static bool ReadBrowserAndUrl(DISPPARAMS* params, SeenEvent* seen) {
    const VARIANT& browser = params->rgvarg[params->cArgs - 1];
    const VARIANT& url = params->rgvarg[params->cArgs - 2];
    if (browser.vt != VT_DISPATCH || url.vt != (VT_BYREF | VT_VARIANT) || url.pvarVal->vt != VT_BSTR) return false;
    seen->browser = browser.pdispVal;
    seen->url = Utf16ToUtf8(BstrView(url.pvarVal->bstrVal));
    return true;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<SeenEvent> events_;
  std::vector<DISPID> malformed_;
};

// Advises `sink` on the browser's DWebBrowserEvents2 point.
inline void Advise(IWebBrowser2* browser, IDispatch* sink) {
  ComPtr<IConnectionPointContainer> container = ComPtr<IWebBrowser2>(browser).As<IConnectionPointContainer>();
  ASSERT_TRUE(container);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Receive()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
}

inline std::string Text(BSTR text) { return Utf16ToUtf8(BstrView(text)); }

inline std::string Html(const std::string& title, const std::string& body) {
  return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

inline TestResponse Page(std::string html) {
  TestResponse response;
  response.content_type = "text/html";
  response.body = std::move(html);
  return response;
}

class BrowserTest : public ::testing::Test {
 protected:
  ~BrowserTest() override {
    for (BrowserWindow& window : windows_) Close(window);
  }

  // Opens a window with a sink advised before anything is loaded.
  BrowserWindow& Open(EventLog* log) {
    windows_.emplace_back();
    BrowserWindow& window = windows_.back();
    EXPECT_EQ(OpenBrowserWindow("", &window), S_OK);
    Advise(window.browser.Get(), log);
    return window;
  }

  static HRESULT Navigate(IWebBrowser2* browser, const std::string& url) { return NavigateTo(browser, url); }

  // Quits the window (when still open) and waits for its thread.
  static void Close(BrowserWindow& window) {
    if (window.browser) window.browser->Quit();
    window.browser.Reset();
    if (window.thread) {
      EXPECT_EQ(WaitForSingleObject(window.thread, 10000), WAIT_OBJECT_0);
      CloseHandle(window.thread);
      window.thread = nullptr;
    }
  }

  TestHome home_;
  TestHttpServer server_;
  std::vector<BrowserWindow> windows_;  // never reallocated in a test: reserve below
  void SetUp() override { windows_.reserve(8); }
};
