/*
 * Serves a parsed page through COM: getters read the current model and wrap its nodes in element
 * objects, collections and a selection. A document either starts complete over a given model, or
 * starts empty and gets its model from the moniker Load, which downloads, parses, swaps the model
 * and tells the property sinks. Element objects come through ElementDispatch, whose cache holds
 * plain pointers, so an element has to leave it through ForgetElement when it dies. The functions
 * at the end let C++ code create a document, reach the object behind an interface pointer, and
 * register the class.
 */
#include "platform/web/html/html_document.h"

#include <mutex>

#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/web/html/html_collection.h"
#include "platform/web/html/html_dispatch.h"
#include "platform/web/html/html_element.h"
#include "platform/web/html/html_element_factory.h"
#include "platform/web/html/html_selection.h"
#include "platform/web/html/page_download.h"

namespace {

using enum ValueKind;

constexpr const IID* kCollectionIid = &IHTMLElementCollection::kIid;

// The adapters below carry no DISPID, so a row here and its adapter match by position: a new
// property goes at the same place in both tables.
constexpr MethodDescription kGets[] = {
    {"all", 1003, {}, kDispatch, kCollectionIid},
    {"body", 1004, {}, kDispatch, &IHTMLElement::kIid},
    {"forms", 1010, {}, kDispatch, kCollectionIid},
    {"title", 1012, {}, kBstr},
    {"selection", 1017, {}, kDispatch, &IHTMLSelectionObject::kIid},
    {"readyState", 1018, {}, kBstr},
    {"URL", 1025, {}, kBstr},
};
constexpr MethodAdapter kGetAdapters[] = {
    AdaptHtml<&IHTMLDocument2::get_all>(),       AdaptHtml<&IHTMLDocument2::get_body>(),
    AdaptHtml<&IHTMLDocument2::get_forms>(),     AdaptHtml<&IHTMLDocument2::get_title>(),
    AdaptHtml<&IHTMLDocument2::get_selection>(), AdaptHtml<&IHTMLDocument2::get_readyState>(),
    AdaptHtml<&IHTMLDocument2::get_URL>(),
};
constexpr InterfaceDescription kGetDescription{"IHTMLDocument2", IHTMLDocument2::kIid, kGets};
// The put table is empty, so a property put by name finds no member here and ends in
// DISP_E_MEMBERNOTFOUND.
constexpr InterfaceDescription kPutDescription{"IHTMLDocument2", IHTMLDocument2::kIid, {}};
constexpr DescribedInterface kDescribed{kGetDescription, kGetAdapters, kPutDescription, {}};

std::u16string_view ReadyStateName(ReadyState state) {
  switch (state) {
    case ReadyState::kUninitialized: return u"uninitialized";
    case ReadyState::kLoading: return u"loading";
    case ReadyState::kInteractive: return u"interactive";
    case ReadyState::kComplete: return u"complete";
  }
  return u"uninitialized";
}

ServerLockCount g_document_class_locks;

}  // namespace

// The blank page keeps model_ non-null before the first Load, since getters such as get_title and
// get_all use it without a check.
HtmlDocument::HtmlDocument() : model_(Document::Parse("", "about:blank")), ready_state_(ReadyState::kUninitialized) {}

HtmlDocument::HtmlDocument(std::shared_ptr<Document> model)
    : model_(std::move(model)), ready_state_(ReadyState::kComplete) {}

HRESULT HtmlDocument::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // This hands out the HtmlDocument pointer itself rather than an interface pointer, and OurObject
  // takes over the reference added here.
  if (iid == kSelfIid) {
    AddRef();
    *object = this;
    return S_OK;
  }
  return ComObject::QueryInterface(iid, object);
}

HRESULT HtmlDocument::FrameBrowser(const Node* frame, REFIID iid, void** object) {
  *object = nullptr;
  if (!frame_hook_) return E_NOINTERFACE;
  ComPtr<IDispatch> browser;
  HRESULT hr = frame_hook_(frame, browser.Receive());
  if (FAILED(hr)) return hr;
  // A hook may report success and still give no browser; that counts as a frame without one.
  if (!browser) return E_NOINTERFACE;
  return browser->QueryInterface(iid, object);
}

HRESULT HtmlDocument::ElementDispatch(Node* node, IDispatch** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  if (node == nullptr || !node->IsElement()) return E_INVALIDARG;
  auto found = elements_.find(node);
  if (found != elements_.end()) {
    // The cache owns no reference, so the caller's has to be added here.
    found->second->AddRef();
    *result = static_cast<IHTMLElement*>(found->second);
    return S_OK;
  }
  ComPtr<HtmlElement> element = MakeElementObject(*this, *node);
  // The map gets the bare pointer while Detach passes the only reference held here to the caller,
  // so the cache alone never keeps an element alive.
  elements_[node] = element.Get();
  *result = static_cast<IHTMLElement*>(element.Detach());
  return S_OK;
}

void HtmlDocument::ForgetElement(const Node* node, const HtmlElement* element) {
  auto found = elements_.find(node);
  // The element is compared as well as the node: an object dropped from the cache by Load may die
  // later, when its node's address already stands for a newer object, and must not evict that one.
  if (found != elements_.end() && found->second == element) elements_.erase(found);
}

// ---- IDispatch ----

size_t HtmlDocument::DispatchTargets(DispatchTarget* targets) {
  // The adapters cast this void pointer straight back to IHTMLDocument2, so it must be converted
  // to that base first; with several bases, `this` may have another address.
  targets[0] = {&kDescribed, static_cast<IHTMLDocument2*>(this)};
  return 1;
}

// ---- IHTMLDocument2 ----

HRESULT HtmlDocument::get_all(IHTMLElementCollection** p) { return MakeCollection(*this, model_->All(), p); }

HRESULT HtmlDocument::get_body(IHTMLElement** p) {
  if (p == nullptr) return E_POINTER;
  *p = nullptr;
  // A page without a body is not an error: the caller gets S_OK and null.
  if (model_->Body() == nullptr) return S_OK;
  ComPtr<IDispatch> body;
  HRESULT hr = ElementDispatch(model_->Body(), body.Receive());
  if (FAILED(hr)) return hr;
  return body->QueryInterface(IHTMLElement::kIid, reinterpret_cast<void**>(p));
}

HRESULT HtmlDocument::get_forms(IHTMLElementCollection** p) { return MakeCollection(*this, model_->Forms(), p); }
HRESULT HtmlDocument::get_title(BSTR* p) { return PutText(p, model_->Title()); }
HRESULT HtmlDocument::get_selection(IHTMLSelectionObject** p) { return MakeSelection(*this, p); }

HRESULT HtmlDocument::get_readyState(BSTR* p) {
  if (p == nullptr) return E_POINTER;
  *p = SysAllocStringView(ReadyStateName(ready_state_));
  return S_OK;
}

HRESULT HtmlDocument::get_URL(BSTR* p) { return PutText(p, model_->Url()); }

// ---- IPersistFile and IPersistMoniker ----

HRESULT HtmlDocument::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_HTMLDocument;
  return S_OK;
}

HRESULT HtmlDocument::IsDirty() { return S_FALSE; }

HRESULT HtmlDocument::Load(LPCOLESTR, DWORD) { return E_NOTIMPL; }

HRESULT HtmlDocument::Save(LPCOLESTR file, BOOL) {
  if (file == nullptr) return E_INVALIDARG;
  // Error 0 becomes S_OK; a Win32 error such as 3 (path not found) becomes the failure 0x80070003.
  return HRESULT_FROM_WIN32(model_->SaveAs(Utf16ToUtf8(file)));
}

HRESULT HtmlDocument::SaveCompleted(LPCOLESTR) { return S_OK; }

HRESULT HtmlDocument::GetCurFile(LPOLESTR* file) {
  if (file == nullptr) return E_POINTER;
  *file = nullptr;
  return E_FAIL;  // the document has no file of its own
}

HRESULT HtmlDocument::Load(BOOL, IMoniker* moniker, LPBC, DWORD) {
  if (moniker == nullptr) return E_INVALIDARG;
  LPOLESTR name = nullptr;
  HRESULT hr = moniker->GetDisplayName(nullptr, nullptr, &name);
  if (FAILED(hr)) return hr;
  std::string url = Utf16ToUtf8(BstrView(name));
  SysFreeString(name);

  // The failures above return before this point, so they leave the old page and its ready state as
  // they were and notify nobody.
  SetReadyState(ReadyState::kLoading);
  std::string markup;
  DWORD error = DownloadPage(url, markup);
  // A page that could not be fetched still completes, as what arrived (often nothing).
  model_ = Document::Parse(markup, url);
  // The keys are nodes of the model just replaced; a new node at the same address would otherwise
  // be given the old page's element.
  elements_.clear();
  // Sinks are told only after the model and the cache are swapped, so one that reads the document
  // from OnChanged sees the new page.
  SetReadyState(ReadyState::kComplete);
  // A failed download is reported here although the document is already complete and usable.
  return HRESULT_FROM_WIN32(error);
}

void HtmlDocument::SetReadyState(ReadyState state) {
  // The state is stored first because OnChanged carries only the DISPID: a sink has to read
  // readyState back to learn the value.
  ready_state_ = state;
  property_sinks_.ForEachSink(
      [](IUnknown* sink) { static_cast<IPropertyNotifySink*>(sink)->OnChanged(DISPID_READYSTATE); });
}

// ---- IConnectionPointContainer ----

HRESULT HtmlDocument::EnumConnectionPoints(IEnumConnectionPoints** points) {
  IConnectionPoint* all[] = {&property_sinks_};
  return MakeConnectionPointEnumerator(all, points);
}

HRESULT HtmlDocument::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  ConnectionPoint* all[] = {&property_sinks_};
  return FindConnectionPointIn(all, riid, point);
}

// ---- The C++ side ----

HRESULT CreateHtmlDocument(std::shared_ptr<Document> document, IHTMLDocument2** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  if (!document) return E_INVALIDARG;
  *result = MakeComObject<HtmlDocument>(std::move(document)).Detach();
  return S_OK;
}

HRESULT SetFrameBrowserHook(IUnknown* document, FrameBrowserHook hook) {
  ComPtr<HtmlDocument> ours = OurObject<HtmlDocument>(document);
  if (!ours) return E_INVALIDARG;
  ours->SetFrameBrowserHook(std::move(hook));
  return S_OK;
}

// The caller shares ownership of the model as it is now; a later moniker Load gives the document
// another model and leaves this one unchanged.
std::shared_ptr<Document> DocumentModelOf(IUnknown* document) {
  ComPtr<HtmlDocument> ours = OurObject<HtmlDocument>(document);
  return ours ? ours->model() : nullptr;
}

HRESULT RegisterHtmlDocumentClass() {
  static std::once_flag once;
  static HRESULT result = S_OK;
  // The first outcome is kept for good: after a failed registration, later calls return the same
  // failure without trying again.
  std::call_once(once, [] {
    ComPtr<IClassFactory> factory = MakeComObject<ClassFactory<HtmlDocument>>(g_document_class_locks);
    DWORD cookie = 0;
    result = CoRegisterClassObject(CLSID_HTMLDocument, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie);
  });
  return result;
}
