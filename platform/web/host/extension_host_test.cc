/*
 * Runs ExtensionHost against a real in-process test extension and checks what that extension was
 * told. The extension's objects write each call to a log file; ReadLog parses it and CallsOf picks
 * out one object's calls, so the tests can compare exact sequences. TestBrowser plays the browser
 * and TestFrame supplies the windows, so effects on the rebar and the explorer-bar area are
 * checked as well. The fixture registers the extension before each test, and the host then finds
 * it through the registry as it would any other.
 */
#include "platform/web/host/extension_host.h"

#include <sys/wait.h>

#include <fstream>
#include <latch>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/registry/registry.h"
#include "platform/web/browser/rebar.h"
#include "platform/web/host/test_extension/test_extension.h"
#include "platform/win/window.h"
#include "testing/registry_values.h"
#include "testing/server_registration.h"
#include "testing/test_home.h"
#include "testing/test_window.h"

namespace {

// One line of the test extension's call log.
struct Call {
  // The thread the call was made on, compared in the test with two windows.
  DWORD thread;
  std::string object;
  std::string call;
  std::string detail;

  // Leaves out the thread, which differs from run to run. A call without detail gets no trailing
  // space, as in "toolbar CloseDW".
  std::string Text() const { return object + " " + call + (detail.empty() ? "" : " " + detail); }
};

// Reads the whole log from its start each time, so tests look at the last entries or remember an
// earlier size to see what is new. A log that does not exist gives an empty list.
std::vector<Call> ReadLog() {
  std::vector<Call> calls;
  std::ifstream in(TestExtensionLogPath());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Call call{};
    fields >> call.thread >> call.object >> call.call;
    // The detail is the rest of the line, spaces included: after "toolbar GetBandInfo" it is
    // "mode=0 mask=127". With nothing left on the line it stays empty.
    std::getline(fields >> std::ws, call.detail);
    calls.push_back(call);
  }
  return calls;
}

// The calls that one object received, as "object call detail" texts.
std::vector<std::string> CallsOf(const std::vector<Call>& calls, const std::string& object) {
  std::vector<std::string> texts;
  for (const Call& call : calls) {
    if (call.object == object) texts.push_back(call.Text());
  }
  return texts;
}

// The browser object of a window as the host sees it: an IDispatch whose
// LocationName names it and whose service provider hands it out as the browser.
class TestBrowser final : public ComObject<IDispatch, IServiceProvider> {
 public:
  explicit TestBrowser(std::string name) : name_(std::move(name)) {}

  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  // Answers one request, reading the location name. The extension logs that name, which is how
  // "main" gets into lines such as "helper SetSite main". The caller owns the returned string.
  HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS*, VARIANT* pVarResult, EXCEPINFO*,
                 UINT*) override {
    if (dispIdMember != kTestDispidLocationName || !(wFlags & DISPATCH_PROPERTYGET) || !pVarResult) {
      return DISP_E_MEMBERNOTFOUND;
    }
    pVarResult->vt = VT_BSTR;
    pVarResult->bstrVal = SysAllocString(Utf8ToUtf16(name_).c_str());
    return S_OK;
  }

  // Stands in for the browser interface with its IDispatch part, all the test
  // extension uses of it.
  HRESULT QueryService(REFGUID guidService, REFIID riid, void** ppvObject) override {
    *ppvObject = nullptr;
    // Both the service and the interface must match; other requests fail with the result left
    // null.
    if (guidService != kTestSidWebBrowserApp) return E_NOINTERFACE;
    if (riid != kTestIidWebBrowser2 && riid != IID_IDispatch) return E_NOINTERFACE;
    // The pointer handed out carries a reference that the caller releases.
    AddRef();
    *ppvObject = static_cast<IDispatch*>(this);
    return S_OK;
  }

 private:
  std::string name_;
};

// A browser frame's windows made on the calling thread: a frame with a rebar (the
// browser's rebar control) and a hidden explorer-bar area.
struct TestFrame {
  // The rebar class must be registered before a window of that class can be created. The area's
  // rectangle runs from 0,100 to 250,600, so it is 250 wide and 500 high, and it starts hidden
  // because it lacks WS_VISIBLE.
  TestFrame() {
    RegisterRebarClass();
    windows.frame = CreatePlainWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 800, 600});
    EXPECT_NE(windows.frame, nullptr);
    windows.rebar = CreateWindowExA(0, REBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 100, windows.frame,
                                    nullptr, nullptr, nullptr);
    windows.explorer_bar_area = CreatePlainWindow("", WS_CHILD, {0, 100, 250, 600}, windows.frame);
  }
  // Destroying the frame destroys its child windows too, the rebar and the area among them.
  ~TestFrame() { DestroyWindow(windows.frame); }

  int BandCount() const { return static_cast<int>(SendMessageA(windows.rebar, RB_GETBANDCOUNT, 0, 0)); }
  // Just the child window and the style are requested, so the other fields of the result mean
  // nothing.
  REBARBANDINFOA Band(int index) const {
    REBARBANDINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_CHILD | RBBIM_STYLE;
    EXPECT_TRUE(SendMessageA(windows.rebar, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&info)));
    return info;
  }

  ExtensionWindows windows;
};

std::string WindowText(HWND hwnd) {
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

std::string ClassName(HWND hwnd) {
  char name[256] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

const std::string kToolbar = GuidToString(kTestToolbarClsid);
const std::string kExplorerBar = GuidToString(kTestExplorerBarClsid);
// The test extension asks for everything a band can tell.
const std::string kAllInfo = "mask=127";

// A host made in a test body is destroyed before these members, so its Close still finds the
// windows and the browser alive.
class ExtensionHostTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against an extension that is not
  // registered.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(RegisterServer(TKREGSVR_PROGRAM, TEST_EXTENSION)); }

  TestHome home_;
  TestFrame frame_;
  ComPtr<TestBrowser> browser_ = MakeComObject<TestBrowser>("main");
};

TEST_F(ExtensionHostTest, LoadAttachesHelperAndToolbarAndListsBarsAndMenuItems) {
  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();

  auto calls = ReadLog();
  EXPECT_EQ(CallsOf(calls, "helper"), std::vector<std::string>{"helper SetSite main"});
  // The order is part of the check: site, saved state, band information, then showing. Mode 0 is
  // the normal layout of a toolbar band.
  EXPECT_EQ(CallsOf(calls, "toolbar"),
            (std::vector<std::string>{"toolbar SetSite main", "toolbar Load empty",
                                      "toolbar GetBandInfo mode=0 " + kAllInfo, "toolbar ShowDW 1"}));
  EXPECT_TRUE(CallsOf(calls, "bar").empty()) << "explorer bars wait until they are shown";

  ASSERT_EQ(frame_.BandCount(), 1);
  HWND band_window = frame_.Band(0).hwndChild;
  EXPECT_EQ(ClassName(band_window), "TkTestBandWindow");
  EXPECT_EQ(WindowText(band_window), kTestToolbarTitle);
  // Inserting the band made the rebar the parent of the band's window.
  EXPECT_EQ(GetParent(band_window), frame_.windows.rebar);
  EXPECT_TRUE(IsWindowVisible(band_window));
  EXPECT_TRUE(host.IsBarShown(kToolbar));

  // The explorer bar is registered twice (category and Explorer Bars key) and listed once.
  ASSERT_EQ(host.explorer_bars().size(), 1u);
  EXPECT_EQ(host.explorer_bars()[0].clsid, kTestExplorerBarClsid);
  EXPECT_EQ(host.explorer_bars()[0].name, kTestExplorerBarTitle);
  ASSERT_EQ(host.tools_menu_items().size(), 1u);
  EXPECT_EQ(host.tools_menu_items()[0].text, kTestMenuText);
  EXPECT_EQ(host.tools_menu_items()[0].status_text, "Runs the test command");
  EXPECT_EQ(host.tools_menu_items()[0].command_class, kTestCommandClsid);
  EXPECT_EQ(host.tools_menu_items()[0].id, kTestMenuItemId);

  host.LoadExtensions();
  EXPECT_EQ(ReadLog().size(), calls.size()) << "a second load attaches nothing again";
}

TEST_F(ExtensionHostTest, ABrokenRegistrationLeavesTheOthersLoading) {
  // Lists a helper whose class has no server registered, so creating it fails.
  CreateKey(HKEY_LOCAL_MACHINE, std::string(kHelperObjectsKey) + "\\{00000000-1111-2222-3333-444444444444}");

  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();
  EXPECT_EQ(CallsOf(ReadLog(), "helper"), std::vector<std::string>{"helper SetSite main"});
  EXPECT_EQ(frame_.BandCount(), 1);
}

TEST_F(ExtensionHostTest, ShowBrowserBarCreatesTheExplorerBarOnceAndShowsAndHidesIt) {
  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();
  HWND area = frame_.windows.explorer_bar_area;

  ASSERT_EQ(host.ShowBrowserBar(kExplorerBar, true), S_OK);
  // Mode 1 is the vertical layout. UIActivateIO comes after ShowDW because a bar takes the focus
  // once it is shown.
  EXPECT_EQ(CallsOf(ReadLog(), "bar"),
            (std::vector<std::string>{"bar SetSite main", "bar Load empty", "bar GetBandInfo mode=1 " + kAllInfo,
                                      "bar ShowDW 1", "bar UIActivateIO 1"}));
  EXPECT_TRUE(host.IsBarShown(kExplorerBar));
  EXPECT_TRUE(IsWindowVisible(area));
  EXPECT_EQ(WindowText(area), kTestExplorerBarTitle);
  HWND bar_window = FindWindowExA(area, nullptr, "TkTestBandWindow", nullptr);
  ASSERT_TRUE(IsWindow(bar_window));
  EXPECT_TRUE(IsWindowVisible(bar_window));
  RECT bar{};
  GetClientRect(bar_window, &bar);
  // The bar fills the client area of its parent, 250 by 500.
  EXPECT_EQ(bar.right, 250);
  EXPECT_EQ(bar.bottom, 500);

  // The bar took the focus, so key messages go to it, and the area sends the bar's
  // notifications back to it.
  MSG key{bar_window, WM_KEYDOWN, 'A', 0, 0, {}};
  // TranslateAcceleratorIO returns true only if the bar is on record as active, says it has the
  // focus and uses the key.
  EXPECT_TRUE(host.TranslateAcceleratorIO(&key));
  SendMessageA(area, WM_COMMAND, MAKEWPARAM(42, 0), reinterpret_cast<LPARAM>(bar_window));
  auto calls = CallsOf(ReadLog(), "bar");
  // 65 is the code of the key 'A', and 42 is the command id in the low word of the WM_COMMAND
  // parameter.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"bar TranslateAcceleratorIO 65", "bar ReflectedCommand 42"}));

  ASSERT_EQ(host.ShowBrowserBar(kExplorerBar, false), S_OK);
  calls = CallsOf(ReadLog(), "bar");
  // ShowBand calls ShowDW first and then takes the focus away, so these are the last two entries.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"bar ShowDW 0", "bar UIActivateIO 0"}));
  EXPECT_FALSE(host.IsBarShown(kExplorerBar));
  EXPECT_FALSE(IsWindowVisible(area));
  EXPECT_FALSE(host.TranslateAcceleratorIO(&key)) << "a hidden bar has no focus";

  ASSERT_EQ(host.ShowBrowserBar(kExplorerBar, true), S_OK);
  calls = CallsOf(ReadLog(), "bar");
  // The count covers the whole log, so a second creation would show up as a second SetSite.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "bar SetSite main"), 1) << "shown again, not created again";
  EXPECT_TRUE(IsWindowVisible(area));
}

// A hidden toolbar band stays in the rebar with RBBS_HIDDEN set, so it can be shown again without
// being inserted anew.
TEST_F(ExtensionHostTest, ShowBrowserBarHidesAndShowsTheToolbarBand) {
  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();
  HWND band_window = frame_.Band(0).hwndChild;

  ASSERT_EQ(host.ShowBrowserBar(kToolbar, false), S_OK);
  EXPECT_EQ(CallsOf(ReadLog(), "toolbar").back(), "toolbar ShowDW 0");
  EXPECT_TRUE(frame_.Band(0).fStyle & RBBS_HIDDEN);
  EXPECT_FALSE(IsWindowVisible(band_window));

  ASSERT_EQ(host.ShowBrowserBar(kToolbar, true), S_OK);
  EXPECT_FALSE(frame_.Band(0).fStyle & RBBS_HIDDEN);
  EXPECT_TRUE(IsWindowVisible(band_window));
  EXPECT_EQ(frame_.BandCount(), 1);
}

TEST_F(ExtensionHostTest, ShowBrowserBarRefusesWhatIsNoRegisteredBand) {
  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();
  // Covers text that does not parse, classes that are not registered as bands, and a registered
  // bar that is hidden before it was ever shown.
  struct Case {
    std::string text;
    bool show;
    HRESULT expected;
  } cases[] = {
      {"not a class id", true, E_INVALIDARG},
      {"", true, E_INVALIDARG},
      {GuidToString(kTestHelperClsid), true, E_INVALIDARG},  // registered, but no band
      {"{00000000-1111-2222-3333-444444444444}", true, E_INVALIDARG},
      {kExplorerBar, false, S_OK},  // hiding a bar never shown creates nothing
  };
  for (const Case& c : cases) EXPECT_EQ(host.ShowBrowserBar(c.text, c.show), c.expected) << c.text;
  // The last case returned S_OK without creating the bar, so the bar logged nothing.
  EXPECT_TRUE(CallsOf(ReadLog(), "bar").empty());
}

TEST_F(ExtensionHostTest, CloseTakesBandsDownDetachesHelpersAndKeepsBandState) {
  {
    ExtensionHost host(frame_.windows, browser_.Get());
    host.LoadExtensions();
    ASSERT_EQ(host.ShowBrowserBar(kExplorerBar, true), S_OK);
    // Marks the end of the log before Close, so that what follows can be checked alone.
    size_t before = ReadLog().size();
    host.Close();

    auto calls = ReadLog();
    std::vector<Call> closing(calls.begin() + before, calls.end());
    // The saved text holds the browser's name, so Save ran while the band still had its site.
    EXPECT_EQ(CallsOf(closing, "toolbar"),
              (std::vector<std::string>{"toolbar Save saved-by-main", "toolbar ShowDW 0", "toolbar CloseDW",
                                        "toolbar SetSite null"}));
    EXPECT_EQ(CallsOf(closing, "bar"), (std::vector<std::string>{"bar Save saved-by-main", "bar ShowDW 0",
                                                                 "bar CloseDW", "bar SetSite null"}));
    EXPECT_EQ(CallsOf(closing, "helper"), std::vector<std::string>{"helper SetSite null"});
    EXPECT_EQ(frame_.BandCount(), 0);

    host.Close();
    EXPECT_EQ(ReadLog().size(), calls.size()) << "a second Close does nothing";
    // A closed host refuses even a registered bar, with the same error as for an unknown one.
    EXPECT_EQ(host.ShowBrowserBar(kExplorerBar, true), E_INVALIDARG);
  }

  // The next window's bands get back what they saved.
  ExtensionHost host(frame_.windows, browser_.Get());
  // A new host object starts with no bands, so whatever its bands load comes from the stored
  // state.
  host.LoadExtensions();
  ASSERT_EQ(host.ShowBrowserBar(kExplorerBar, true), S_OK);
  auto calls = ReadLog();
  for (const char* object : {"toolbar", "bar"}) {
    auto texts = CallsOf(calls, object);
    // The log still holds the calls of the first host, so the entry is searched for rather than
    // expected at a fixed place.
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(object) + " Load saved-by-main"), texts.end());
  }
}

TEST_F(ExtensionHostTest, ToolsMenuItemRunsItsCommandWithTheBrowserAsSite) {
  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();
  EXPECT_EQ(host.ExecToolsMenuItem(0), S_OK);
  // Shows a null command group, command 0 and a site that was the browser while Exec ran.
  EXPECT_EQ(CallsOf(ReadLog(), "command"), std::vector<std::string>{"command Exec nogroup 0 main"});
  // One item is registered, so index 1 is the first one out of range.
  EXPECT_EQ(host.ExecToolsMenuItem(1), E_INVALIDARG);
}

// Each thread builds its own frame, browser and host, and the log must show that no call crossed
// from one thread to the other.
TEST_F(ExtensionHostTest, TwoWindowsOnTwoThreadsHostTheirOwnObjects) {
  std::latch all_loaded(2);
  std::latch all_closed(2);
  DWORD threads[2] = {};
  auto window = [&](int index, std::string name) {
    // Each thread writes its own element, and the array is read only after both threads are
    // joined.
    threads[index] = GetCurrentThreadId();
    TestFrame frame;
    auto browser = MakeComObject<TestBrowser>(name);
    ExtensionHost host(frame.windows, browser.Get());
    host.LoadExtensions();
    EXPECT_EQ(host.ShowBrowserBar(kExplorerBar, true), S_OK);
    // Neither window closes before both have loaded, so the two sets of objects exist side by
    // side. Both threads are alive at that point, which also makes their ids differ.
    all_loaded.arrive_and_wait();  // both windows have their extensions at once
    EXPECT_EQ(frame.BandCount(), 1);
    host.Close();
    // The first window to close keeps its thread and frame until the other has closed too.
    all_closed.arrive_and_wait();
  };
  std::thread one(window, 0, "one");
  std::thread two(window, 1, "two");
  one.join();
  two.join();

  auto calls = ReadLog();
  const char* names[] = {"one", "two"};
  size_t on_window_threads = 0;
  for (int i = 0; i < 2; ++i) {
    std::vector<Call> own;
    for (const Call& call : calls) {
      if (call.thread == threads[i]) own.push_back(call);
    }
    on_window_threads += own.size();
    for (const char* object : {"helper", "toolbar", "bar"}) {
      auto texts = CallsOf(own, object);
      // Picking calls by thread and then checking the browser's name proves that each object got
      // the site of its own window. Close takes the site away last, so that is the final entry.
      EXPECT_EQ(texts.front(), std::string(object) + " SetSite " + names[i]) << names[i];
      EXPECT_EQ(texts.back(), std::string(object) + " SetSite null") << names[i];
    }
  }
  // If the calls of the two threads add up to the whole log, none was made on a third thread.
  EXPECT_EQ(on_window_threads, calls.size()) << "every call was made on its window's thread";
}

TEST_F(ExtensionHostTest, UnregisteringRemovesEverythingTheHostReads) {
  // Undoes the registration made in SetUp before the host reads anything.
  ASSERT_NO_FATAL_FAILURE(UnregisterServer(TKREGSVR_PROGRAM, TEST_EXTENSION));

  ExtensionHost host(frame_.windows, browser_.Get());
  host.LoadExtensions();
  EXPECT_TRUE(ReadLog().empty());
  EXPECT_EQ(frame_.BandCount(), 0);
  EXPECT_TRUE(host.explorer_bars().empty());
  EXPECT_TRUE(host.tools_menu_items().empty());
  // The bar is no longer in the registered lists, so its valid class identifier is refused as
  // unknown.
  EXPECT_EQ(host.ShowBrowserBar(kExplorerBar, true), E_INVALIDARG);
}

}  // namespace
