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
  std::u16string last_url;

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                 UINT* arg_err) override {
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
  HRESULT Record(const char* name) {
    calls.push_back(name);
    return S_OK;
  }
  void KeepUrl(VARIANT* url) {
    if (url && url->vt == VT_BSTR) last_url = std::u16string(BstrView(url->bstrVal));
  }
};

// Arguments shaped as the description asks, each by reference where it is [in,out].
class Arguments {
 public:
  explicit Arguments(const MethodDescription& method) : values_(method.parameters.size()), targets_(values_.size()) {
    size_t count = method.parameters.size();
    for (size_t i = 0; i < count; ++i) {
      const ParameterDescription& p = method.parameters[i];
      VARIANT& arg = values_[count - 1 - i];  // rgvarg holds the last parameter first
      Target& target = targets_[i];
      VariantInit(&arg);
      VariantInit(&target.variant);
      bool by_ref = p.direction != Direction::kIn;
      switch (p.kind) {
        case ValueKind::kBstr: arg.vt = VT_BSTR; arg.bstrVal = nullptr; break;
        case ValueKind::kI4: arg.vt = VT_I4; arg.lVal = 0; break;
        case ValueKind::kBool:
          arg.vt = by_ref ? VT_BYREF | VT_BOOL : VT_BOOL;
          if (by_ref) arg.pboolVal = &target.boolean; else arg.boolVal = VARIANT_FALSE;
          break;
        case ValueKind::kVariant: arg.vt = VT_BYREF | VT_VARIANT; arg.pvarVal = &target.variant; break;
        case ValueKind::kDispatch:
          arg.vt = by_ref ? VT_BYREF | VT_DISPATCH : VT_DISPATCH;
          if (by_ref) arg.ppdispVal = &target.dispatch; else arg.pdispVal = nullptr;
          break;
        default: ADD_FAILURE() << method.name << ": no argument for this kind";
      }
    }
    params_ = {values_.data(), nullptr, static_cast<UINT>(values_.size()), 0};
  }
  DISPPARAMS* params() { return &params_; }

 private:
  struct Target {
    VARIANT_BOOL boolean = VARIANT_FALSE;
    VARIANT variant;
    IDispatch* dispatch = nullptr;
  };
  std::vector<VARIANT> values_;
  std::vector<Target> targets_;
  DISPPARAMS params_{};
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
  ASSERT_EQ(kBHOTaviskoDescription.methods.size(), std::size(events));
  ComPtr<RecordingHelper> helper = MakeComObject<RecordingHelper>();
  for (size_t slot = 0; slot < std::size(events); ++slot) {
    const MethodDescription& method = kBHOTaviskoDescription.methods[slot];
    EXPECT_EQ(method.name, events[slot].name) << "slot " << slot + 1;
    EXPECT_EQ(method.dispid, events[slot].dispid) << method.name;
    Arguments arguments(method);
    helper->calls.clear();
    EXPECT_EQ(helper->Invoke(events[slot].dispid, IID_NULL, 0, DISPATCH_METHOD, arguments.params(), nullptr,
                             nullptr, nullptr),
              S_OK)
        << method.name;
    EXPECT_EQ(helper->calls, std::vector<std::string>{events[slot].name});
  }
}

TEST(IBHOTaviskoTest, TakesTheArgumentsAsTheBrowserFiresThem) {
  ComPtr<RecordingHelper> helper = MakeComObject<RecordingHelper>();
  // DocumentComplete(pDisp, URL): the URL as a VARIANT by reference holding a BSTR.
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocStringView(u"http://example.test/page.html");
  VARIANT args[2];
  VariantInit(&args[0]);
  args[0].vt = VT_BYREF | VT_VARIANT;
  args[0].pvarVal = &url;
  VariantInit(&args[1]);
  args[1].vt = VT_DISPATCH;
  args[1].pdispVal = helper.Get();
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(helper->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(helper->last_url, u"http://example.test/page.html");

  // An identifier that is no event of the interface.
  EXPECT_EQ(helper->Invoke(DISPID_PROGRESSCHANGE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  VariantClear(&url);
}

}  // namespace
