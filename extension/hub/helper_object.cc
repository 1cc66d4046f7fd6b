#include "extension/hub/helper_object.h"

#include <memory>
#include <new>

#include "extension/core/interfaces.h"
#include "extension/core/module_lock.h"
#include "extension/dbclient/login_dialog.h"
#include "extension/forms/form_manager.h"
#include "extension/forms/form_walk.h"
#include "extension/hub/hub_window.h"
#include "extension/hub/toolbar_finder.h"
#include "extension/pagetools/content_walker.h"
#include "extension/settings/first_run.h"
#include "extension/update/update_check.h"
#include "platform/com/connection_point.h"
#include "platform/com/type_info.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/win/window.h"

namespace {

// Whether two interface pointers are the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> first, second;
  return a != nullptr && b != nullptr && SUCCEEDED(a->QueryInterface(IID_IUnknown, first.ReceiveVoid())) &&
         SUCCEEDED(b->QueryInterface(IID_IUnknown, second.ReceiveVoid())) && first.Get() == second.Get();
}

// Other threads that post to the hub get a moment to finish before it goes.
constexpr DWORD kDetachPause = 100;

class CBHOTavisko final : public ComObject<IBHOTavisko, IOleCommandTarget, IObjectWithSite, IOleWindow> {
 public:
  CBHOTavisko(LoginState& login, HINSTANCE module)
      : login_(login),
        module_(module),
        forms_(login, [this] { return LoginToDatabase(login_, module_); }),
        content_([this] { return toolbar_.toolbar(); }) {
    ModuleLockCount().Lock();
    toolbar_.OnFound([this](HWND toolbar) { forms_.SetToolbarWindow(toolbar); });
  }
  ~CBHOTavisko() override {
    content_.Detach();
    hub_.reset();
    content_.CloseSessions();
    ModuleLockCount().Unlock();
  }

  // The browser asks its event sinks for the event interface, which this object
  // serves through its IDispatch.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == DIID_DWebBrowserEvents2 && object != nullptr) {
      *object = static_cast<IDispatch*>(static_cast<IBHOTavisko*>(this));
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, object);
  }

  // ---- IDispatch, served from IBHOTavisko's description ----
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo == nullptr) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    if (!type_info_) {
      HRESULT hr = DescribedTypeInfo(kBHOTaviskoDescription, 0, type_info_.Receive());
      if (FAILED(hr)) return hr;
    }
    *ppTInfo = ComPtr<ITypeInfo>(type_info_).Detach();
    return S_OK;
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DescribedIDsOfNames(kBHOTaviskoDescription, rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return DispatchInvoke(kBHOTaviskoDescription, kBHOTaviskoAdapters, static_cast<IBHOTavisko*>(this), dispIdMember,
                          riid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  }

  // ---- IBHOTavisko: the browser's events ----
  HRESULT CommandStateChange(int32_t, VARIANT_BOOL) override {
    toolbar_.Find();
    return S_OK;
  }
  HRESULT DownloadBegin() override { return S_OK; }
  HRESULT DownloadComplete() override { return S_OK; }
  HRESULT BeforeNavigate(BSTR, int32_t, BSTR, VARIANT*, BSTR, VARIANT_BOOL*) override { return S_OK; }
  // Any navigation, a frame's too, leaves the page's forms behind. The navigation is
  // never cancelled.
  HRESULT BeforeNavigate2(IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) override {
    toolbar_.Find();
    forms_.ForgetForms();
    return S_OK;
  }
  HRESULT NavigateComplete2(IDispatch*, VARIANT*) override {
    toolbar_.Find();
    return S_OK;
  }
  // The top-level document has loaded (frames complete before it): record the forms
  // of the page and its frames.
  HRESULT DocumentComplete(IDispatch* browser, VARIANT*) override {
    if (browser_ && SameObject(browser, browser_.Get())) {
      WalkForms(browser_.Get(), FormWalkMode::kRecord, forms_);
      forms_.ReportFormState();
    }
    return S_OK;
  }
  HRESULT OnQuit() override {
    Unsubscribe();
    return S_OK;
  }
  HRESULT NavigateError(IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) override { return S_OK; }
  HRESULT StatusTextChange(BSTR) override { return S_OK; }
  HRESULT NewWindow2(IDispatch**, VARIANT_BOOL*) override { return S_OK; }
  HRESULT OnFullScreen(VARIANT_BOOL) override { return S_OK; }
  HRESULT OnTheaterMode(VARIANT_BOOL) override { return S_OK; }
  HRESULT OnMenuBar(VARIANT_BOOL) override { return S_OK; }
  HRESULT OnToolBar(VARIANT_BOOL) override { return S_OK; }
  HRESULT OnVisible(VARIANT_BOOL) override { return S_OK; }
  HRESULT TitleChange(BSTR) override { return S_OK; }
  HRESULT PropertyChange(BSTR) override { return S_OK; }

  // ---- IOleCommandTarget ----
  HRESULT QueryStatus(const GUID*, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT*) override {
    if (cCmds > 0 && prgCmds == nullptr) return E_POINTER;
    for (ULONG i = 0; i < cCmds; ++i) prgCmds[i].cmdf = OLECMDF_ENABLED;
    return S_OK;
  }
  HRESULT Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override { return S_OK; }

  // ---- IObjectWithSite ----
  HRESULT SetSite(IUnknown* pUnkSite) override { return pUnkSite ? Attach(pUnkSite) : Detach(); }
  HRESULT GetSite(REFIID riid, void** ppvSite) override {
    if (ppvSite == nullptr) return E_POINTER;
    *ppvSite = nullptr;
    if (!site_) return E_FAIL;
    ComPtr<IUnknown> site;
    HRESULT hr = site_->QueryInterface(IID_IUnknown, site.ReceiveVoid());
    if (FAILED(hr)) return hr;
    return site->QueryInterface(riid, ppvSite);
  }

  // ---- IOleWindow ----
  HRESULT GetWindow(HWND* phwnd) override {
    if (phwnd == nullptr) return E_POINTER;
    *phwnd = hub_ ? hub_->window() : nullptr;
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  HRESULT Attach(IUnknown* site);
  HRESULT Detach();
  // Subscribes to the browser application's events, cancelling an earlier
  // subscription first.
  bool Subscribe();
  void Unsubscribe();

  LoginState& login_;
  const HINSTANCE module_;
  ComPtr<ITypeInfo> type_info_;

  ComPtr<IServiceProvider> site_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IConnectionPointContainer> events_;
  DWORD cookie_ = 0;
  bool subscribed_ = false;
  HWND frame_ = nullptr;
  FormManager forms_;
  ToolbarFinder toolbar_;
  // The content walk with its internet sessions and download thread; the hub window
  // runs its steps.
  ContentWalker content_;
  std::unique_ptr<HubWindow> hub_;
};

HRESULT CBHOTavisko::Attach(IUnknown* site) {
  // 1. The internet sessions (a second attach replaces those of the first).
  content_.OpenSessions();

  // 2. The site's services.
  site_.Reset();
  if (FAILED(site->QueryInterface(IID_IServiceProvider, site_.ReceiveVoid()))) return E_FAIL;

  // 3 to 6. The browser, its events and its frame; without any of them the object
  // stays without a hub.
  if (FAILED(site_->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, browser_.ReceiveVoid())) || !browser_) {
    return S_OK;
  }
  ComPtr<IDispatch> application;
  if (FAILED(browser_->get_Application(application.Receive())) || !application) return S_OK;
  events_ = application.As<IConnectionPointContainer>();
  if (!events_) return S_OK;
  if (!Subscribe()) return S_OK;
  SHANDLE_PTR frame = 0;
  if (FAILED(browser_->get_HWND(&frame)) || frame == 0) return S_OK;
  frame_ = reinterpret_cast<HWND>(frame);

  // 7. The hub window.
  hub_ = std::make_unique<HubWindow>(login_, browser_.Get(), toolbar_, forms_, content_);
  if (!hub_->Create(frame_, module_)) {
    hub_.reset();
    return S_OK;
  }
  content_.SetWindows(browser_.Get(), hub_->window());

  // 8. The toolbar control, if it is there already.
  toolbar_.SetWindows(frame_, hub_->window());
  toolbar_.Find();

  // 9. The first run has not finished: this is the user's first browser window, or the
  // windows before it closed before their first run. Until it has run, the form manager
  // asks for no login.
  if (!FirstRunFinished()) {
    hub_->ArmFirstRun();
    forms_.SetPromptAllowed(false);
  }

  // 10. The hidden document that loads the content walk's linked pages.
  content_.CreatePageLoader();

  // 11. The update check: a query every 29 days, and the prompt when one found a newer
  // build.
  CheckForUpdateOnAttach(hub_->window());

  // 12. The login-expiry check.
  hub_->ArmLoginExpiry();
  return S_OK;
}

HRESULT CBHOTavisko::Detach() {
  // The sessions' absence stops a running download thread; the walk posts nothing
  // more and its hidden document is closed.
  content_.CloseSessions();
  content_.Detach();
  Sleep(kDetachPause);
  hub_.reset();
  // A thread still busy after this keeps its own share of the walk state.
  content_.WaitForDownloads();
  return S_OK;
}

bool CBHOTavisko::Subscribe() {
  Unsubscribe();
  ComPtr<IConnectionPoint> point;
  if (FAILED(events_->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Receive()))) return false;
  if (FAILED(point->Advise(static_cast<IDispatch*>(static_cast<IBHOTavisko*>(this)), &cookie_))) return false;
  subscribed_ = true;
  return true;
}

void CBHOTavisko::Unsubscribe() {
  if (!subscribed_ || !events_) return;
  ComPtr<IConnectionPoint> point;
  if (SUCCEEDED(events_->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Receive()))) point->Unadvise(cookie_);
  subscribed_ = false;
  cookie_ = 0;
}

}  // namespace

HRESULT CreateHelperObject(LoginState& login, HINSTANCE module, REFIID riid, void** ppv) {
  auto* created = new (std::nothrow) CBHOTavisko(login, module);
  if (created == nullptr) return E_OUTOFMEMORY;
  ComPtr<CBHOTavisko> object;
  object.Attach(created);
  return object->QueryInterface(riid, ppv);
}
