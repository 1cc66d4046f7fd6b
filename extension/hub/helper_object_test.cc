// The helper object in real browser windows and on its own: attaching and detaching,
// the module lock, the events through IDispatch, the toolbar search, the command
// target, the site and the side panel message.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/hub_messages.h"
#include "extension/hub/hub_test_support.h"
#include "platform/com/type_info.h"
#include "platform/web/host/extension_contracts.h"

namespace {

using namespace hub_test;

// COM identity: only the pointer answered for IID_IUnknown is the same for every interface of one
// object, so two objects are compared through it. The result carries no reference and is for
// comparing only; `object` must not be null.
IUnknown* Identity(IUnknown* object) {
  ComPtr<IUnknown> identity;
  object->QueryInterface(IID_IUnknown, identity.ReceiveVoid());
  return identity.Get();  // kept alive by `object`
}

class HelperObjectTest : public HubBrowserTest {};

TEST_F(HelperObjectTest, AttachesToEachWindowAndLetsGoWhenTheWindowCloses) {
  BrowserWindow& window = OpenLogged();
  const std::vector<HWND> hubs = HubWindows(window.frame);
  ASSERT_EQ(hubs.size(), 1u) << "one hub window, a child of the frame";
  const HWND hub = hubs[0];
  EXPECT_EQ(GetParent(hub), window.frame);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(hub, GWL_STYLE)), 0x56000000u);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(hub, &rect));
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(rect.bottom - rect.top, 0);
  EXPECT_EQ(GetWindowTextLengthA(hub), 0);

  ComPtr<IConnectionPoint> events = BrowserEvents(window.browser.Get());
  ASSERT_TRUE(events);
  std::vector<ComPtr<IBHOTavisko>> helpers = SubscribedHelpers(events.Get());
  ASSERT_EQ(helpers.size(), 1u) << "the helper object is its own event sink";
  // The helper object belongs to the thread of its browser window, so its methods are called there
  // and not on the test's thread.
  OnWindowThread(window.frame, [&] {
    HWND reported = nullptr;
    EXPECT_EQ(helpers[0].As<IOleWindow>()->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, hub);
    ComPtr<IWebBrowser2> site;
    EXPECT_EQ(helpers[0].As<IObjectWithSite>()->GetSite(IID_IWebBrowser2, site.ReceiveVoid()), S_OK);
    // GetSite and the window's browser may hand out different interface pointers of one object,
    // hence the comparison by identity.
    EXPECT_EQ(Identity(site.Get()), Identity(window.browser.Get()));
  });
  // These are references to the helper object. Kept over the close, they would hold the object and
  // its module lock alive.
  helpers.clear();

  Close(window);
  EXPECT_FALSE(IsWindow(hub)) << "detaching destroyed the hub window";
  // Detach and the destructor do not touch the subscription; OnQuit is what calls Unsubscribe.
  EXPECT_TRUE(SubscribedHelpers(events.Get()).empty()) << "OnQuit cancelled the subscription";
}

// The helper object's constructor takes a module lock and its destructor gives it back, so
// DllCanUnloadNow answers S_FALSE from the first window's opening until the last one's object is
// destroyed.
TEST_F(HelperObjectTest, TheModuleCannotUnloadWhileAWindowHoldsTheHelperObject) {
  // The same handle the browser's activation got: the file is loaded once.
  void* module = dlopen(TAVISKO_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto can_unload_now = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
  ASSERT_NE(can_unload_now, nullptr);
  // The starting point: a lock left over from before would make the S_FALSE answers below
  // meaningless.
  EXPECT_EQ(can_unload_now(), S_OK);

  BrowserWindow& first = OpenLogged();
  BrowserWindow& second = OpenLogged();
  EXPECT_EQ(can_unload_now(), S_FALSE);
  Close(first);
  EXPECT_EQ(can_unload_now(), S_FALSE) << "the second window still holds its helper object";
  Close(second);
  EXPECT_EQ(can_unload_now(), S_OK);
  // Pairs with the dlopen above, which added a reference to the loaded module.
  dlclose(module);
}

TEST_F(HelperObjectTest, FindsTheToolbarControlAmongTheFramesDescendantsAtTheNextNavigation) {
  server_.Serve("/a.html", Page(Html("A", "a")));
  server_.Serve("/b.html", Page(Html("B", "b")));
  BrowserWindow& window = OpenLogged();
  const HWND hub = HubWindows(window.frame).at(0);

  // Created after the attach, both below the rebar (grandchildren of the frame): first
  // a window whose text only starts like the control's, then the control.
  ToolbarRecorder near_miss(window.frame, Rebar(window.frame), "TaviskoToolbarCtrl2");
  // Attach has already searched once, before this window existed. The next search comes with a
  // browser event: CommandStateChange, BeforeNavigate2 and NavigateComplete2 each call Find.
  ToolbarRecorder toolbar(window.frame, Rebar(window.frame), kToolbarCtrlWindowText);
  EXPECT_TRUE(toolbar.hubs().empty()) << "nothing looks before the next occasion";

  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/a.html")), S_OK);
  // DocumentComplete does not search itself, but it follows BeforeNavigate2 and NavigateComplete2,
  // so once it is logged the search has taken place.
  ASSERT_TRUE(Log().WaitFor(DISPID_DOCUMENTCOMPLETE, "/a.html"));
  EXPECT_EQ(toolbar.hubs(), std::vector<HWND>{hub});
  EXPECT_TRUE(near_miss.hubs().empty());

  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/b.html")), S_OK);
  ASSERT_TRUE(Log().WaitFor(DISPID_DOCUMENTCOMPLETE, "/b.html"));
  EXPECT_EQ(toolbar.hubs().size(), 1u) << "a control found once is remembered";
}

TEST_F(HelperObjectTest, AfterOnQuitTheBrowsersEventsNoLongerReachTheObject) {
  server_.Serve("/a.html", Page(Html("A", "a")));
  BrowserWindow& window = OpenLogged();
  ComPtr<IConnectionPoint> events = BrowserEvents(window.browser.Get());
  std::vector<ComPtr<IBHOTavisko>> helpers = SubscribedHelpers(events.Get());
  ASSERT_EQ(helpers.size(), 1u);
  // OnQuit is delivered by hand while the window stays open, so that a later navigation can show
  // whether events still arrive.
  OnWindowThread(window.frame, [&] {
    DispatchArguments none;
    EXPECT_EQ(helpers[0]->Invoke(DISPID_ONQUIT, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, none.Get(), nullptr,
                                 nullptr, nullptr),
              S_OK);
  });
  helpers.clear();
  EXPECT_TRUE(SubscribedHelpers(events.Get()).empty());

  // Were the object still subscribed, the navigation below would make it search the frame, find
  // this window and leave a hub in the recorder.
  ToolbarRecorder toolbar(window.frame, window.frame, kToolbarCtrlWindowText);
  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/a.html")), S_OK);
  ASSERT_TRUE(Log().WaitFor(DISPID_DOCUMENTCOMPLETE, "/a.html"));
  EXPECT_TRUE(toolbar.hubs().empty()) << "the navigation's events went elsewhere";
}

// Invoke's arguments, built for one call.
enum class Arg { kI4, kBool, kBstr, kBrowser, kRefVariant, kRefBool, kRefDispatch };

// The by-reference arguments point into this object's own members, so it has to stay in place and
// alive until Invoke has returned.
class Arguments {
 public:
  // held_ gets its full size at once, one element for each argument whether used or not. Growing
  // it in the loop could move the elements and leave earlier AddReference pointers dangling.
  Arguments(const std::vector<Arg>& kinds, IDispatch* browser) : held_(kinds.size()) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      switch (kinds[i]) {
        case Arg::kI4: args_.Add(Variant(int32_t{7})); break;
        case Arg::kBool: args_.Add(Variant(true)); break;
        case Arg::kBstr: args_.Add(Variant(kUrl)); break;
        case Arg::kBrowser: args_.Add(Variant(browser)); break;
        case Arg::kRefVariant:
          held_[i] = Variant(kUrl);
          args_.AddReference(held_[i].Pointer());
          break;
        case Arg::kRefBool: args_.AddReference(&cancel_); break;
        case Arg::kRefDispatch: args_.AddReference(&new_window_); break;
      }
    }
  }

  DISPPARAMS* params() { return args_.Get(); }
  VARIANT_BOOL cancel() const { return cancel_; }

 private:
  static constexpr std::string_view kUrl = "http://example.test/";
  DispatchArguments args_;
  std::vector<Variant> held_;  // what the by-reference variants name
  // Starts as false, so a handler that sets the browser's cancel flag is noticed after the call.
  VARIANT_BOOL cancel_ = VARIANT_FALSE;
  IDispatch* new_window_ = nullptr;
};

TEST_F(HelperObjectTest, EveryEventLandsThroughInvokeWithTheBrowsersArguments) {
  using enum Arg;
  // The kinds stand in the order of the method's parameters. The rows expecting an error cover one
  // argument too few, a wrong type by value, a plain string where a reference to a variant is due,
  // and an event that the interface does not have.
  const struct {
    const char* name;
    DISPID dispid;
    std::vector<Arg> arguments;
    HRESULT expected;
  } cases[] = {
      {"CommandStateChange", DISPID_COMMANDSTATECHANGE, {kI4, kBool}, S_OK},
      {"DownloadBegin", DISPID_DOWNLOADBEGIN, {}, S_OK},
      {"DownloadComplete", DISPID_DOWNLOADCOMPLETE, {}, S_OK},
      {"BeforeNavigate", 100, {kBstr, kI4, kBstr, kRefVariant, kBstr, kRefBool}, S_OK},
      {"BeforeNavigate2",
       DISPID_BEFORENAVIGATE2,
       {kBrowser, kRefVariant, kRefVariant, kRefVariant, kRefVariant, kRefVariant, kRefBool},
       S_OK},
      {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2, {kBrowser, kRefVariant}, S_OK},
      {"DocumentComplete", DISPID_DOCUMENTCOMPLETE, {kBrowser, kRefVariant}, S_OK},
      {"NavigateError",
       DISPID_NAVIGATEERROR,
       {kBrowser, kRefVariant, kRefVariant, kRefVariant, kRefBool},
       S_OK},
      {"StatusTextChange", DISPID_STATUSTEXTCHANGE, {kBstr}, S_OK},
      {"NewWindow2", DISPID_NEWWINDOW2, {kRefDispatch, kRefBool}, S_OK},
      {"OnFullScreen", DISPID_ONFULLSCREEN, {kBool}, S_OK},
      {"OnTheaterMode", DISPID_ONTHEATERMODE, {kBool}, S_OK},
      {"OnMenuBar", DISPID_ONMENUBAR, {kBool}, S_OK},
      {"OnToolBar", DISPID_ONTOOLBAR, {kBool}, S_OK},
      {"OnVisible", DISPID_ONVISIBLE, {kBool}, S_OK},
      {"TitleChange", DISPID_TITLECHANGE, {kBstr}, S_OK},
      {"PropertyChange", DISPID_PROPERTYCHANGE, {kBstr}, S_OK},
      {"CommandStateChange", DISPID_COMMANDSTATECHANGE, {kI4}, DISP_E_BADPARAMCOUNT},
      {"StatusTextChange", DISPID_STATUSTEXTCHANGE, {kI4}, DISP_E_TYPEMISMATCH},
      {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2, {kBrowser, kBstr}, DISP_E_TYPEMISMATCH},
      {"ProgressChange", DISPID_PROGRESSCHANGE, {kI4, kI4}, DISP_E_MEMBERNOTFOUND},
      {"OnQuit", DISPID_ONQUIT, {}, S_OK},
  };
  BrowserWindow& window = OpenLogged();
  ComPtr<IConnectionPoint> events = BrowserEvents(window.browser.Get());
  std::vector<ComPtr<IBHOTavisko>> helpers = SubscribedHelpers(events.Get());
  ASSERT_EQ(helpers.size(), 1u);
  IDispatch* helper = helpers[0].Get();
  OnWindowThread(window.frame, [&] {
    for (const auto& c : cases) {
      // The window's own browser is passed, so the DocumentComplete row gets past the SameObject
      // check and really walks the page's forms.
      Arguments arguments(c.arguments, window.browser.Get());
      EXPECT_EQ(helper->Invoke(c.dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, arguments.params(), nullptr,
                               nullptr, nullptr),
                c.expected)
          << c.name << " with " << c.arguments.size() << " arguments";
      EXPECT_EQ(arguments.cancel(), VARIANT_FALSE) << c.name << " cancels nothing";

      // An event outside the interface has no name to look up. The rows with wrong arguments do go
      // on, since their names exist and must still give the right identifier.
      if (c.expected == DISP_E_MEMBERNOTFOUND) continue;
      BStr name = BStr::FromUtf8(c.name);
      LPOLESTR names[] = {name.Get()};
      DISPID found = 0;
      EXPECT_EQ(helper->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found), S_OK) << c.name;
      EXPECT_EQ(found, c.dispid) << c.name << " carries the browser's identifier";
    }
  });
}

TEST_F(HelperObjectTest, TypeInformationDescribesIBHOTaviskoAndIsKept) {
  ComPtr<IDispatch> helper;
  ASSERT_EQ(CoCreateInstance(CLSID_BHOTavisko, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, helper.ReceiveVoid()),
            S_OK);
  UINT count = 0;
  // No site has been set: type information is served from the interface's description and needs no
  // browser.
  EXPECT_EQ(helper->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> first, again, none;
  ASSERT_EQ(helper->GetTypeInfo(0, LOCALE_USER_DEFAULT, first.Receive()), S_OK);
  ASSERT_EQ(helper->GetTypeInfo(0, LOCALE_USER_DEFAULT, again.Receive()), S_OK);
  // GetTypeInfo builds the object on the first call and keeps it in type_info_, so the second call
  // gives the same pointer.
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->GetDescription().name, "IBHOTavisko");
  // One for each event method of the interface, OnQuit included. A new event changes this number
  // and calls for a row in the Invoke test above.
  EXPECT_EQ(first->GetDescription().methods.size(), 18u);
  // Index 0 is the only one; for another the output is set to null before the error is returned.
  EXPECT_EQ(helper->GetTypeInfo(1, LOCALE_USER_DEFAULT, none.Receive()), DISP_E_BADINDEX);
  EXPECT_FALSE(none);

  BStr name = BStr::FromUtf8("NoSuchEvent");
  LPOLESTR names[] = {name.Get()};
  DISPID found = 0;
  EXPECT_EQ(helper->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found), DISP_E_UNKNOWNNAME);
  // `found` began as 0, so this shows that the failed lookup wrote its result.
  EXPECT_EQ(found, DISPID_UNKNOWN);
}

// A site that offers no services, and one whose services have no browser.
class PlainSite final : public ComObject<IOleWindow> {
 public:
  // IOleWindow is the only interface listed for this site, so Attach's query for IServiceProvider
  // fails and SetSite answers E_FAIL. Attach asks nothing of a site through this method.
  HRESULT GetWindow(HWND* phwnd) override {
    *phwnd = nullptr;
    return E_FAIL;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
};

class SiteWithoutBrowser final : public ComObject<IServiceProvider> {
 public:
  // Refuses the browser service that Attach asks for. Attach then returns S_OK early, with the
  // site stored but no subscription and no hub window.
  HRESULT QueryService(REFGUID, REFIID, void** ppvObject) override {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
};

TEST_F(HelperObjectTest, AnUnattachedObjectAnswersItsInterfacesCommandsAndSite) {
  ComPtr<IUnknown> helper;
  ASSERT_EQ(CoCreateInstance(CLSID_BHOTavisko, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, helper.ReceiveVoid()),
            S_OK);
  for (const IID* iid : {&IID_IBHOTavisko, &IID_IDispatch, &IID_IOleCommandTarget, &IID_IObjectWithSite,
                         &IID_IOleWindow}) {
    ComPtr<IUnknown> answered;
    EXPECT_EQ(helper->QueryInterface(*iid, answered.ReceiveVoid()), S_OK) << GuidToString(*iid);
    // `helper` was requested as IID_IUnknown, so it is already the identity pointer and can be
    // compared directly.
    EXPECT_EQ(Identity(answered.Get()), helper.Get());
  }
  EXPECT_FALSE(helper.As<IDeskBand>());

  auto commands = helper.As<IOleCommandTarget>();
  // The identifiers are arbitrary to QueryStatus, which ignores the group and the identifier and
  // marks each entry enabled. The flags start at 0, so a skipped entry would show.
  OLECMD asked[] = {{1, 0}, {22, 0}, {0x7FFF, 0}};
  EXPECT_EQ(commands->QueryStatus(nullptr, 3, asked, nullptr), S_OK);
  for (const OLECMD& command : asked) EXPECT_EQ(command.cmdf, OLECMDF_ENABLED) << command.cmdID;
  EXPECT_EQ(commands->Exec(nullptr, 1, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), S_OK);

  auto with_site = helper.As<IObjectWithSite>();
  // Starts as a non-null pointer, so the null below proves that GetSite clears its output even
  // when it fails.
  void* site = &site;
  EXPECT_EQ(with_site->GetSite(IID_IUnknown, &site), E_FAIL);
  EXPECT_EQ(site, nullptr);
  // A non-null start again: without a hub GetWindow succeeds and must overwrite this with null.
  HWND hub = reinterpret_cast<HWND>(1);
  EXPECT_EQ(helper.As<IOleWindow>()->GetWindow(&hub), S_OK);
  EXPECT_EQ(hub, nullptr);
  EXPECT_EQ(helper.As<IOleWindow>()->ContextSensitiveHelp(TRUE), E_NOTIMPL);
}

TEST_F(HelperObjectTest, ASiteWithoutServicesIsRefusedAndOneWithoutABrowserLeavesNoHub) {
  const struct {
    const char* what;
    ComPtr<IUnknown> site;
    HRESULT expected;
    bool site_kept;
  } cases[] = {
      {"no IServiceProvider", MakeComObject<PlainSite>(), E_FAIL, false},
      {"no browser among the services", MakeComObject<SiteWithoutBrowser>(), S_OK, true},
  };
  // Each row gets a new helper object, so that a site kept by one row cannot be seen in the next.
  for (const auto& c : cases) {
    ComPtr<IObjectWithSite> helper;
    ASSERT_EQ(CoCreateInstance(CLSID_BHOTavisko, nullptr, CLSCTX_INPROC_SERVER, IID_IObjectWithSite,
                               helper.ReceiveVoid()),
              S_OK);
    EXPECT_EQ(helper->SetSite(c.site.Get()), c.expected) << c.what;
    ComPtr<IUnknown> site;
    // Attach stores the site before it looks for a browser. The second site therefore stays
    // available although no hub was made, while the first never gets stored.
    EXPECT_EQ(helper->GetSite(IID_IUnknown, site.ReceiveVoid()), c.site_kept ? S_OK : E_FAIL) << c.what;
    EXPECT_EQ(site.Get(), c.site_kept ? Identity(c.site.Get()) : nullptr) << c.what;
    HWND hub = reinterpret_cast<HWND>(1);
    EXPECT_EQ(helper.As<IOleWindow>()->GetWindow(&hub), S_OK);
    EXPECT_EQ(hub, nullptr) << c.what;
    // Detaching must also work for an object that never got a hub window or a browser.
    EXPECT_EQ(helper->SetSite(nullptr), S_OK) << c.what;
  }
}

TEST_F(HelperObjectTest, ShowSidePanelShowsTheBarExactlyForOne) {
  BrowserWindow& window = OpenLogged();
  const HWND hub = HubWindows(window.frame).at(0);
  const HWND area = FindDescendantOfClass(window.frame, kExplorerBarAreaClass);
  ASSERT_NE(area, nullptr);
  ASSERT_FALSE(IsWindowVisible(area));
  const struct {
    WPARAM wparam;
    // Each hiding value follows a 1, so it starts from a visible bar. The last value has 1 in its
    // low 16 bits, so a handler that compared only that half would show the bar instead of hiding
    // it.
    bool shown;
  } cases[] = {{1, true}, {2, false}, {1, true}, {0, false}, {1, true}, {0x10001, false}};
  for (const auto& c : cases) {
    // SendMessageA returns only after the hub has handled the message, so the bar's visibility can
    // be read right away.
    EXPECT_EQ(SendMessageA(hub, HUB_SHOW_SIDE_PANEL, c.wparam, 0), 0);
    EXPECT_EQ(IsWindowVisible(area) != FALSE, c.shown) << "wParam " << c.wparam;
    char title[64] = "";
    GetWindowTextA(area, title, sizeof title);
    // Read after hiding as well: the area keeps the bar's title while it is not visible.
    EXPECT_STREQ(title, kTestExplorerBarTitle) << "the bar of the side panel's class";
  }
}

}  // namespace
