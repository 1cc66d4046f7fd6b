// What the hub's tests share: browser windows whose extension is the registered
// Tavisko module, with the browser's toolbar and explorer-bar classes of the extension
// served by the platform's test bands (so the bars the hub shows and hides can be
// seen); windows on a browser window's thread that record what they are sent or
// mark when that thread has handled its due timers; and a look at the helper objects
// subscribed to a browser.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/interfaces.h"
#include "extension/core/module_ids.h"
#include "extension/core/toolbar_messages.h"
#include "extension/hub/hub_window.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "platform/com/class_factory.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/web/browser/browser_test_support.h"
#include "platform/web/browser/frame_panes.h"
#include "platform/web/host/rebar_messages.h"
#include "platform/web/host/test_extension/test_extension.h"
#include "testing/message_recorder.h"
#include "testing/server_registration.h"

namespace hub_test {

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);

// The hub windows among the frame's children.
inline std::vector<HWND> HubWindows(HWND frame) {
  std::vector<HWND> hubs;
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = "";
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == kHubWindowClass) hubs.push_back(child);
  }
  return hubs;
}

inline ComPtr<IConnectionPoint> BrowserEvents(IWebBrowser2* browser) {
  ComPtr<IConnectionPoint> point;
  auto container = ComPtr<IWebBrowser2>(browser).As<IConnectionPointContainer>();
  if (container) container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Receive());
  return point;
}

// The sinks of the point that are helper objects of this extension.
inline std::vector<ComPtr<IBHOTavisko>> SubscribedHelpers(IConnectionPoint* point) {
  std::vector<ComPtr<IBHOTavisko>> helpers;
  ComPtr<IEnumConnections> connections;
  if (point == nullptr || FAILED(point->EnumConnections(connections.Receive()))) return helpers;
  CONNECTDATA data{};
  while (connections->Next(1, &data, nullptr) == S_OK) {
    ComPtr<IUnknown> sink;
    sink.Attach(data.pUnk);
    if (auto helper = sink.As<IBHOTavisko>()) helpers.push_back(helper);
  }
  return helpers;
}

// Runs `work` on the thread of the browser window `frame`, where its objects live.
inline void OnWindowThread(HWND frame, const std::function<void()>& work) {
  ASSERT_TRUE(RunOnWindowThread(frame, work));
}

// A message-only window on a browser window's thread whose timer marks the moment
// that thread has made every WM_TIMER due no later than it: timers are made earliest
// due first, and of equal due times the one set first, one at a time.
class TimerBarrier {
 public:
  explicit TimerBarrier(HWND frame) : frame_(frame), fired_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    static const ATOM registered = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &TimerBarrier::Procedure;
      wc.lpszClassName = "HubTestTimerBarrier";
      return RegisterClassExA(&wc);
    }();
    EXPECT_NE(registered, 0);
    OnWindowThread(frame_, [&] {
      window_ = CreateWindowExA(0, "HubTestTimerBarrier", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fired_));
    });
  }
  ~TimerBarrier() { CloseHandle(fired_); }

  // Arms a mark `milliseconds` from the window thread's clock now (at least the
  // shortest timer interval). Marks armed together are waited for one at a time.
  void Arm(UINT milliseconds) {
    const UINT_PTR id = ++marks_;
    OnWindowThread(frame_, [&] { SetTimer(window_, id, milliseconds, nullptr); });
  }
  // Waits until the mark's timer has been handled.
  bool Wait() { return WaitForSingleObject(fired_, 10000) == WAIT_OBJECT_0; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER) {
      KillTimer(hwnd, wparam);
      SetEvent(reinterpret_cast<HANDLE>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
      return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }

  HWND frame_;
  HANDLE fired_;
  HWND window_ = nullptr;
  UINT_PTR marks_ = 0;
};

// A window on a browser window's thread, child of `parent`, with the given text, that
// records the hub windows it is told with TOOLBAR_SET_HUB. It is destroyed with the
// recorder, or before, with the browser window.
class ToolbarRecorder {
 public:
  ToolbarRecorder(HWND frame, HWND parent, const char* text) : frame_(frame) {
    OnWindowThread(frame, [&] { window_ = recorder_.Create(text, WS_CHILD | WS_VISIBLE, parent, 0, 0, {0, 0, 10, 10}); });
  }
  ~ToolbarRecorder() {
    // Where the browser window is gone already, its children went with it.
    RunOnWindowThread(frame_, [&] { DestroyWindow(window_); });
  }
  ToolbarRecorder(const ToolbarRecorder&) = delete;
  ToolbarRecorder& operator=(const ToolbarRecorder&) = delete;

  std::vector<HWND> hubs() {
    std::vector<HWND> hubs;
    for (const win_test::Recorded& told : recorder_.Of(window_)) hubs.push_back(reinterpret_cast<HWND>(told.wparam));
    return hubs;
  }

 private:
  HWND frame_;
  win_test::MessageRecorder recorder_{std::set<UINT>{TOOLBAR_SET_HUB}};
  HWND window_ = nullptr;
};

// Browser windows in a fresh home where the extension is registered by tkregsvr. The
// extension's toolbar band and side panel classes are served, in this process, by the
// platform's test toolbar and test explorer bar.
class HubBrowserTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterServer(TKREGSVR_PROGRAM, TAVISKO_MODULE));

    static void* const test_bands = dlopen(TEST_EXTENSION, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(test_bands, nullptr) << dlerror();
    auto get_class_object = reinterpret_cast<GetClassObjectEntry>(dlsym(test_bands, "DllGetClassObject"));
    ASSERT_NE(get_class_object, nullptr);
    const struct {
      CLSID served;
      CLSID by;
    } bands[] = {{CLSID_TBARTavisko, kTestToolbarClsid}, {CLSID_VBANDTavisko, kTestExplorerBarClsid}};
    for (const auto& band : bands) {
      ComPtr<IUnknown> factory;
      ASSERT_EQ(get_class_object(band.by, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
      DWORD cookie = 0;
      ASSERT_EQ(CoRegisterClassObject(band.served, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                S_OK);
      cookies_.push_back(cookie);
    }
  }

  void TearDown() override {
    for (BrowserWindow& window : windows_) Close(window);
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  }

  static HWND Rebar(HWND frame) { return FindDescendantOfClass(frame, REBARCLASSNAMEA); }

  // Whether the toolbar band (the only band of the rebar) is shown.
  static bool ToolbarBandShown(HWND frame) {
    HWND rebar = Rebar(frame);
    if (SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0) != 1) return false;
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE;
    if (!SendMessageA(rebar, RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band))) return false;
    return (band.fStyle & RBBS_HIDDEN) == 0;
  }

  static HRESULT ShowBar(IWebBrowser2* browser, const CLSID& clsid, bool show) {
    return ShowBrowserBarOf(browser, clsid, show);
  }

  // A window whose events the test follows.
  BrowserWindow& OpenLogged() {
    logs_.push_back(MakeComObject<EventLog>());
    return Open(logs_.back().Get());
  }
  EventLog& Log(size_t index = 0) { return *logs_[index].Get(); }

 private:
  std::vector<DWORD> cookies_;
  std::vector<ComPtr<EventLog>> logs_;
};

}  // namespace hub_test
