// The browser window: its bars, status text, text form, threads, closing, and the
// browser's automation surface (Invoke by name, QueryService).
#include <string>

#include "platform/web/browser/browser_test_support.h"
#include "platform/web/browser/status_bar.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/win/automation/automation.h"

namespace {

using BrowserWindowTest = BrowserTest;

// The search covers direct children of the frame only and gives null when nothing matches. With a
// null text the class alone decides, so the tool bar and the menu bar, which share the class
// ToolbarWindow32, are told apart by their window text.
HWND Child(HWND frame, const char* class_name, const char* text = nullptr) {
  return FindWindowExA(frame, nullptr, class_name, text);
}

// A window reached by the automation is shown only when it and its parents are visible.
bool Shown(HWND window) { return IsWindowVisible(window) != FALSE; }

// Runs four bars through one hide-and-show cycle by way of a pair of lambdas per bar, then checks
// the frame's sizing border and its own visibility the same way.
TEST_F(BrowserWindowTest, BarsHideAndShowAgain) {
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  IWebBrowser2* browser = window.browser.Get();
  struct Case {
    const char* name;
    HWND bar;
    std::function<HRESULT(bool)> put;
    std::function<bool()> get;
  };
  auto as_bool = [](bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; };
  // The lambdas hide a difference in type: the tool bar property is an int, the other three are
  // VARIANT_BOOL. VARIANT_TRUE is -1, so the getters compare with VARIANT_FALSE instead of testing
  // for 1.
  const Case cases[] = {
      {"address bar", Child(window.frame, "Edit"), [&](bool on) { return browser->put_AddressBar(as_bool(on)); },
       [&] {
         // Starting from false, a getter that writes nothing fails the checks that expect a shown
         // bar.
         VARIANT_BOOL v = VARIANT_FALSE;
         browser->get_AddressBar(&v);
         return v != VARIANT_FALSE;
       }},
      {"tool bar", Child(window.frame, "ToolbarWindow32", "Standard Buttons"),
       [&](bool on) { return browser->put_ToolBar(on ? 1 : 0); },
       [&] {
         int v = 0;
         browser->get_ToolBar(&v);
         return v != 0;
       }},
      {"menu bar", Child(window.frame, "ToolbarWindow32", "Menu Bar"),
       [&](bool on) { return browser->put_MenuBar(as_bool(on)); },
       [&] {
         VARIANT_BOOL v = VARIANT_FALSE;
         browser->get_MenuBar(&v);
         return v != VARIANT_FALSE;
       }},
      {"status bar", Child(window.frame, STATUSCLASSNAMEA), [&](bool on) { return browser->put_StatusBar(as_bool(on)); },
       [&] {
         VARIANT_BOOL v = VARIANT_FALSE;
         browser->get_StatusBar(&v);
         return v != VARIANT_FALSE;
       }},
  };
  // The property and the window are checked after each step, since a property could change its
  // stored value without moving the window, or the reverse. The last put leaves the bar shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.bar, nullptr);
    EXPECT_TRUE(c.get());
    EXPECT_TRUE(Shown(c.bar));
    ASSERT_EQ(c.put(false), S_OK);
    EXPECT_FALSE(c.get());
    EXPECT_FALSE(Shown(c.bar));
    ASSERT_EQ(c.put(true), S_OK);
    EXPECT_TRUE(c.get());
    EXPECT_TRUE(Shown(c.bar));
  }

  VARIANT_BOOL resizable = VARIANT_FALSE;
  ASSERT_EQ(browser->get_Resizable(&resizable), S_OK);
  EXPECT_EQ(resizable, VARIANT_TRUE);
  ASSERT_EQ(browser->put_Resizable(VARIANT_FALSE), S_OK);
  // Whether the user can resize the frame is read from the window style itself, not from the
  // property that was just written.
  EXPECT_EQ(GetWindowLongPtrA(window.frame, GWL_STYLE) & WS_THICKFRAME, 0);
  ASSERT_EQ(browser->put_Resizable(VARIANT_TRUE), S_OK);
  EXPECT_NE(GetWindowLongPtrA(window.frame, GWL_STYLE) & WS_THICKFRAME, 0);

  ASSERT_EQ(browser->put_Visible(VARIANT_FALSE), S_OK);
  EXPECT_FALSE(Shown(window.frame));
  ASSERT_EQ(browser->put_Visible(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(Shown(window.frame));
}

// Follows one text along three paths: the control's own message, the property read back, and the
// event sent to the sink.
TEST_F(BrowserWindowTest, StatusTextGoesToTheStatusBarAndTheSinks) {
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  // The ellipsis lies outside ASCII, so the text has to survive the way from UTF-8 into the BSTR's
  // UTF-16 and back to the same bytes.
  BStr text = BStr::FromUtf8("Saving forms…");
  ASSERT_EQ(window.browser->put_StatusText(text.Get()), S_OK);

  // SB_GETTEXTA is given no buffer size, so the buffer must be large enough beforehand. The text
  // takes 12 bytes, 3 for the ellipsis and 1 for the terminator, 16 of the 64.
  char shown[64] = "";
  SendMessageA(Child(window.frame, STATUSCLASSNAMEA), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, "Saving forms…");
  BStr read;
  ASSERT_EQ(window.browser->get_StatusText(read.Receive()), S_OK);
  EXPECT_EQ(Text(read.Get()), "Saving forms…");
  ASSERT_TRUE(log->WaitFor(DISPID_STATUSTEXTCHANGE, "Saving forms…"));
}

TEST_F(BrowserWindowTest, WindowRendersAsText) {
  server_.Serve("/show.html", Page(Html("Shown", "<h1>Welcome</h1><p>Some text.</p><iframe src='inner.html'></iframe>")));
  server_.Serve("/inner.html", Page(Html("Inner", "framed")));
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  std::string url = server_.Url("/show.html");
  ASSERT_EQ(Navigate(window.browser.Get(), url), S_OK);
  // The expected text ends in "Status: Done", so the test waits for that status and not merely for
  // the document.
  ASSERT_TRUE(log->WaitFor(DISPID_STATUSTEXTCHANGE, "Done"));

  // Indentation shows the nesting: "Document:" stands two spaces in, the page's lines four, and
  // the page inside the iframe six. The address is put in at run time, because it depends on the
  // test server. Back and Forward are disabled after this first navigation.
  EXPECT_EQ(RenderWindow(window.frame),
            "IEFrame \"Shown - Tavisko Browser\"\n"
            "  [File] image=-2\n"
            "  [Edit] image=-2\n"
            "  [View] image=-2\n"
            "  [Favorites] image=-2\n"
            "  [Tools] image=-2\n"
            "  [Help] image=-2\n"
            "  [Back] image=-2 disabled\n"
            "  [Forward] image=-2 disabled\n"
            "  [Refresh] image=-2\n"
            "  [Edit id=40963 \"" + url + "\"]\n"
            "  Rebar: 0 band(s)\n"
            "  Document:\n"
            "    Page \"Shown\" " + url + "\n"
            "    Welcome\n"
            "    \n"
            "    Some text.\n"
            "      Page \"Inner\" " + server_.Url("/inner.html") + "\n"
            "      framed\n"
            "  Status: Done\n");

  // Hidden bars leave the text form.
  ASSERT_EQ(window.browser->put_MenuBar(VARIANT_FALSE), S_OK);
  ASSERT_EQ(window.browser->put_StatusBar(VARIANT_FALSE), S_OK);
  std::string shown = RenderWindow(window.frame);
  EXPECT_EQ(shown.find("[File]"), std::string::npos);
  EXPECT_EQ(shown.find("Status:"), std::string::npos);
  // The tool bar was not hidden, so its button must remain; this also rules out an empty rendering
  // as the reason the other two texts are missing.
  EXPECT_NE(shown.find("[Back]"), std::string::npos);
}

// Shows that one window's slow page neither blocks the other window nor mixes its events into the
// other window's log.
TEST_F(BrowserWindowTest, TwoWindowsNavigateAtOnceOnTheirOwnThreads) {
  TestResponse held = Page(Html("Held", "late"));
  held.pace = TestResponse::Pace::kHold;  // answers only after seconds
  server_.Serve("/held.html", held);
  server_.Serve("/quick.html", Page(Html("Quick", "at once")));
  auto log_one = MakeComObject<EventLog>();
  auto log_two = MakeComObject<EventLog>();
  BrowserWindow& one = Open(log_one.Get());
  BrowserWindow& two = Open(log_two.Get());
  EXPECT_NE(one.thread_id, two.thread_id);
  // Windows reports the thread that created a window, so this ties the recorded id to the thread
  // that really owns the frame.
  EXPECT_EQ(GetWindowThreadProcessId(one.frame, nullptr), one.thread_id);
  EXPECT_EQ(GetWindowThreadProcessId(two.frame, nullptr), two.thread_id);

  // While the first window's thread waits for its page, the second loads its own.
  ASSERT_EQ(Navigate(one.browser.Get(), server_.Url("/held.html")), S_OK);
  // The first request must have reached the server before the second window starts. Otherwise the
  // quick page could be finished before the held one was even asked for, and the two loads would
  // not overlap.
  server_.WaitForRequests(1);
  ASSERT_EQ(Navigate(two.browser.Get(), server_.Url("/quick.html")), S_OK);
  ASSERT_TRUE(log_two->WaitFor(DISPID_DOCUMENTCOMPLETE, "/quick.html", two.browser.Get()));
  // The held answer has not ended yet, so the first log has its one BeforeNavigate2 and no
  // completion. A second BeforeNavigate2 here would mean that the other window's event had reached
  // this sink.
  EXPECT_TRUE(log_one->Only({DISPID_DOCUMENTCOMPLETE}).empty());
  EXPECT_EQ(log_one->Only({DISPID_BEFORENAVIGATE2}).size(), 1u);
  BStr name;
  ASSERT_EQ(two.browser->get_LocationName(name.Receive()), S_OK);
  EXPECT_EQ(Text(name.Get()), "Quick");

  // Ending the held answer lets the first window complete, with its own browser.
  server_.Stop();
  ASSERT_TRUE(log_one->WaitFor(DISPID_DOCUMENTCOMPLETE, "/held.html", one.browser.Get()));
  EXPECT_EQ(log_two->Only({DISPID_BEFORENAVIGATE2}).size(), 1u);
}

// Both ways of closing must have the same result: the thread ends, the frame is gone and the sink
// hears of it once.
TEST_F(BrowserWindowTest, QuitOrClosingTheFrameFiresOnQuitAndEndsTheThread) {
  struct Case {
    const char* name;
    std::function<void(BrowserWindow&)> close;
  };
  const Case cases[] = {
      {"Quit", [](BrowserWindow& w) { EXPECT_EQ(w.browser->Quit(), S_OK); }},
      {"WM_CLOSE", [](BrowserWindow& w) { PostMessageA(w.frame, WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = MakeComObject<EventLog>();
    BrowserWindow& window = Open(log.Get());
    c.close(window);
    // WM_CLOSE is only posted, so the lambda can return before the frame has handled it. Waiting
    // for the thread to end makes the checks below independent of that timing, for a window cannot
    // outlive its thread. Ten seconds is the limit.
    ASSERT_EQ(WaitForSingleObject(window.thread, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(IsWindow(window.frame));
    // Exactly one event is required, so a close that passes through several teardown steps must
    // still report itself only once.
    EXPECT_EQ(log->Only({DISPID_ONQUIT}).size(), 1u);
    // The object outlives its window but no longer answers.
    BStr url;
    EXPECT_TRUE(FAILED(window.browser->get_LocationURL(url.Receive())));
    EXPECT_TRUE(FAILED(window.browser->put_StatusText(url.Get())));
  }
}

TEST_F(BrowserWindowTest, AutomationReachesTheBrowserByNameAndAsAService) {
  server_.Serve("/named.html", Page(Html("Named", "x")));
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  IWebBrowser2* browser = window.browser.Get();

  // Looks up one name and returns its id. GetIDsOfNames takes a non-const array, hence the cast,
  // and a failed lookup fails the test and normally leaves DISPID_UNKNOWN as the result.
  auto dispid_of = [&](const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(browser->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    return id;
  };
  // Callers may keep these numbers and skip the lookup, as the Invoke calls below do, so the ids
  // themselves are part of the contract.
  EXPECT_EQ(dispid_of(u"Navigate2"), 500);
  EXPECT_EQ(dispid_of(u"LocationURL"), 211);
  EXPECT_EQ(dispid_of(u"HWND"), -515);

  // Navigate2 with the URL and the optional arguments passed as VT_EMPTY.
  std::string url = server_.Url("/named.html");
  DispatchArguments args;
  // The four empty variants stand in the places of the flags, target frame name, post data and
  // headers.
  args.Add(Variant(url)).Add(Variant()).Add(Variant()).Add(Variant()).Add(Variant());
  ASSERT_EQ(browser->Invoke(500, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Get(), nullptr, nullptr, nullptr),
            S_OK);
  ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, "/named.html"));

  DispatchArguments no_args;
  Variant result;
  ASSERT_EQ(browser->Invoke(211, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, no_args.Get(), result.Receive(),
                            nullptr, nullptr),
            S_OK);
  ASSERT_EQ(result->vt, VT_BSTR);
  EXPECT_EQ(Text(result->bstrVal), url);
  ASSERT_EQ(browser->Invoke(-515, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, no_args.Get(), result.Receive(),
                            nullptr, nullptr),
            S_OK);
  // Over automation the handle travels as a 32-bit integer, so the expected value is narrowed in
  // the same way before the comparison.
  ASSERT_EQ(result->vt, VT_I4);
  EXPECT_EQ(result->lVal, static_cast<int32_t>(reinterpret_cast<intptr_t>(window.frame)));

  // A site asks the browser for itself as a service.
  ComPtr<IServiceProvider> services = window.browser.As<IServiceProvider>();
  ASSERT_TRUE(services);
  ComPtr<IWebBrowser2> served;
  ASSERT_EQ(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, served.ReceiveVoid()), S_OK);
  // The pointers must be equal: the service is this very browser object, not another one that acts
  // for it.
  EXPECT_EQ(served.Get(), browser);
  ComPtr<IUnknown> other;
  // The first argument is a service id, and IID_IDispatch names no service here. The request is
  // refused even though IUnknown, the interface asked for, is one that every COM object has.
  EXPECT_EQ(services->QueryService(IID_IDispatch, IID_IUnknown, other.ReceiveVoid()), E_NOINTERFACE);
  // Unlike the Invoke result above, get_HWND returns the handle at pointer width, so it is
  // compared without narrowing.
  SHANDLE_PTR hwnd = 0;
  ASSERT_EQ(browser->get_HWND(&hwnd), S_OK);
  EXPECT_EQ(reinterpret_cast<HWND>(hwnd), window.frame);
}

}  // namespace
