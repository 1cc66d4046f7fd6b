/*
 * Checks the event interface's description, adapters and method order against each other by firing
 * events at a helper that notes which method ran. RecordingHelper passes Invoke to DispatchInvoke
 * with the tables under test, and Arguments builds a fitting set of arguments from a method's
 * description. The first test goes through the whole table slot by slot; the second passes a real
 * URL and then an identifier that the interface lacks.
 */
#include "extension/core/interfaces.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/web/browser/web_browser.h"

namespace {

// Records which method each call landed in; dispatch goes through the description.
class RecordingHelper final : public ComObject<IBHOTavisko> {
 public:
  std::vector<std::string> calls;
  // Written by KeepUrl alone, for BeforeNavigate2 and DocumentComplete.
  std::u16string last_url;

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                 UINT* arg_err) override {
    // The adapters call through this interface pointer, so each dispatched event comes back to one
    // of the overrides below.
    return DispatchInvoke(kBHOTaviskoDescription, kBHOTaviskoAdapters, static_cast<IBHOTavisko*>(this), id, riid,
                          flags, params, result, info, arg_err);
  }

  HRESULT CommandStateChange(int32_t, VARIANT_BOOL) override { return Record("CommandStateChange"); }
  HRESULT DownloadBegin() override { return Record("DownloadBegin"); }
  HRESULT DownloadComplete() override { return Record("DownloadComplete"); }
  HRESULT BeforeNavigate(BSTR, int32_t, BSTR, VARIANT*, BSTR, VARIANT_BOOL*) override {
    return Record("BeforeNavigate");
  }
  HRESULT BeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) override {
    KeepUrl(url);
    return Record("BeforeNavigate2");
  }
  HRESULT NavigateComplete2(IDispatch*, VARIANT*) override { return Record("NavigateComplete2"); }
  HRESULT DocumentComplete(IDispatch*, VARIANT* url) override {
    KeepUrl(url);
    return Record("DocumentComplete");
  }
  HRESULT OnQuit() override { return Record("OnQuit"); }
  HRESULT NavigateError(IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) override {
    return Record("NavigateError");
  }
  HRESULT StatusTextChange(BSTR) override { return Record("StatusTextChange"); }
  HRESULT NewWindow2(IDispatch**, VARIANT_BOOL*) override { return Record("NewWindow2"); }
  HRESULT OnFullScreen(VARIANT_BOOL) override { return Record("OnFullScreen"); }
  HRESULT OnTheaterMode(VARIANT_BOOL) override { return Record("OnTheaterMode"); }
  HRESULT OnMenuBar(VARIANT_BOOL) override { return Record("OnMenuBar"); }
  HRESULT OnToolBar(VARIANT_BOOL) override { return Record("OnToolBar"); }
  HRESULT OnVisible(VARIANT_BOOL) override { return Record("OnVisible"); }
  HRESULT TitleChange(BSTR) override { return Record("TitleChange"); }
  HRESULT PropertyChange(BSTR) override { return Record("PropertyChange"); }

 private:
  // Answers S_OK, so that a failure a test sees comes from the dispatch and not from the method.
  HRESULT Record(const char* name) {
    calls.push_back(name);
    return S_OK;
  }
  void KeepUrl(VARIANT* url) {
    // Copies the text, since the BSTR belongs to the caller. A null pointer or a VARIANT of
    // another type leaves last_url unchanged.
    if (url && url->vt == VT_BSTR) last_url = std::u16string(BstrView(url->bstrVal));
  }
};

// Arguments shaped as the description asks, each by reference where it is [in,out].
class Arguments {
 public:
  // Sizes targets_ up front, because the by-reference arguments keep pointers to its elements,
  // which later growth would move.
  explicit Arguments(const MethodDescription& method) : targets_(method.parameters.size()) {
    for (size_t i = 0; i < method.parameters.size(); ++i) {
      const ParameterDescription& p = method.parameters[i];
      Target& target = targets_[i];
      bool by_ref = p.direction != Direction::kIn;
      switch (p.kind) {
        case ValueKind::kBstr: {
          VARIANT absent;  // the null string: nothing to own
          VariantInit(&absent);
          absent.vt = VT_BSTR;
          absent.bstrVal = nullptr;
          args_.AddBorrowed(absent);
          break;
        }
        // No kI4 parameter in the table is [in,out], so a plain value is enough.
        case ValueKind::kI4: args_.Add(Variant(int32_t{0})); break;
        case ValueKind::kBool:
          // BeforeNavigate's Cancel takes the address of a VARIANT_BOOL, CommandStateChange's
          // Enable just the value.
          if (by_ref) args_.AddReference(&target.boolean); else args_.Add(Variant(false));
          break;
        // Each kVariant parameter in the table is [in,out], hence no by-value case.
        case ValueKind::kVariant: args_.AddReference(target.variant.Pointer()); break;
        case ValueKind::kDispatch:
          // By reference for NewWindow2's ppDisp; by value, as a null object, for the pDisp of the
          // other events.
          if (by_ref) args_.AddReference(&target.dispatch); else args_.Add(Variant(static_cast<IDispatch*>(nullptr)));
          break;
        // A kind newly used in the table fails here until it gets a case of its own.
        default: ADD_FAILURE() << method.name << ": no argument for this kind";
      }
    }
  }
  DISPPARAMS* params() { return args_.Get(); }

 private:
  // Storage for one parameter: an argument points at the member that suits its kind, and a
  // by-value argument at none.
  struct Target {
    VARIANT_BOOL boolean = VARIANT_FALSE;
    Variant variant;
    IDispatch* dispatch = nullptr;
  };
  DispatchArguments args_;
  std::vector<Target> targets_;
};

TEST(IBHOTaviskoTest, EachBrowserEventLandsInTheMethodOfItsName) {
  // In slot order, with the browser's own event identifiers (BeforeNavigate is the
  // first event interface's, which the browser header does not name).
  const struct {
    const char* name;
    DISPID dispid;
  } events[] = {
      {"CommandStateChange", DISPID_COMMANDSTATECHANGE}, {"DownloadBegin", DISPID_DOWNLOADBEGIN},
      {"DownloadComplete", DISPID_DOWNLOADCOMPLETE},     {"BeforeNavigate", 100},
      {"BeforeNavigate2", DISPID_BEFORENAVIGATE2},       {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2},
      {"DocumentComplete", DISPID_DOCUMENTCOMPLETE},     {"OnQuit", DISPID_ONQUIT},
      {"NavigateError", DISPID_NAVIGATEERROR},           {"StatusTextChange", DISPID_STATUSTEXTCHANGE},
      {"NewWindow2", DISPID_NEWWINDOW2},                 {"OnFullScreen", DISPID_ONFULLSCREEN},
      {"OnTheaterMode", DISPID_ONTHEATERMODE},           {"OnMenuBar", DISPID_ONMENUBAR},
      {"OnToolBar", DISPID_ONTOOLBAR},                   {"OnVisible", DISPID_ONVISIBLE},
      {"TitleChange", DISPID_TITLECHANGE},               {"PropertyChange", DISPID_PROPERTYCHANGE},
  };
  // Ends the test when the lengths differ, because the loop indexes both tables with the same
  // slot.
  ASSERT_EQ(kBHOTaviskoDescription.methods.size(), std::size(events));
  ComPtr<RecordingHelper> helper = MakeComObject<RecordingHelper>();
  for (size_t slot = 0; slot < std::size(events); ++slot) {
    const MethodDescription& method = kBHOTaviskoDescription.methods[slot];
    EXPECT_EQ(method.name, events[slot].name) << "slot " << slot + 1;
    EXPECT_EQ(method.dispid, events[slot].dispid) << method.name;
    // Must stay alive until Invoke returns, since the arguments point into it.
    Arguments arguments(method);
    helper->calls.clear();
    // Fires the browser's identifier rather than the table's, so a wrong entry cannot agree with
    // itself.
    EXPECT_EQ(helper->Invoke(events[slot].dispid, IID_NULL, 0, DISPATCH_METHOD, arguments.params(), nullptr,
                             nullptr, nullptr),
              S_OK)
        << method.name;
    // Comparing the whole list also catches an event that lands in two methods.
    EXPECT_EQ(helper->calls, std::vector<std::string>{events[slot].name});
  }
}

TEST(IBHOTaviskoTest, TakesTheArgumentsAsTheBrowserFiresThem) {
  ComPtr<RecordingHelper> helper = MakeComObject<RecordingHelper>();
  // DocumentComplete(pDisp, URL): the URL as a VARIANT by reference holding a BSTR.
  Variant url(u"http://example.test/page.html");
  DispatchArguments args;
  // Added in declaration order: the browser by value, then a pointer to the URL's VARIANT, which
  // KeepUrl reads.
  args.Add(Variant(helper.Get())).AddReference(url.Pointer());
  EXPECT_EQ(helper->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, args.Get(), nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(helper->last_url, u"http://example.test/page.html");

  // An identifier that is no event of the interface.
  EXPECT_EQ(helper->Invoke(DISPID_PROGRESSCHANGE, IID_NULL, 0, DISPATCH_METHOD, args.Get(), nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

}  // namespace
