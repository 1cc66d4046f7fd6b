// The document object: IHTMLDocument2 over a parsed page, saving itself to a file, and, made
// empty through its class, loading itself from a URL moniker as the hidden document does.
// It hands out one element object per node (cached while any reference to it lives).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/com/connection_point.h"
#include "platform/web/dom/document.h"
#include "platform/web/html/html_dispatch.h"
#include "platform/web/html/html_document_factory.h"
#include "platform/web/html/html_interfaces.h"

class HtmlElement;

// Ready states as the property notifications report them.
enum class ReadyState : int32_t { kUninitialized = 0, kLoading = 1, kInteractive = 3, kComplete = 4 };

class HtmlDocument final : public HtmlDispatchObject<HtmlDocument, IHTMLDocument2, IPersistFile, IPersistMoniker,
                                                 IConnectionPointContainer> {
 public:
  // Asking one of our objects for this IID gives the object itself (with a reference), so
  // that the library can reach the C++ object behind an interface pointer it made.
  static constexpr IID kSelfIid = {0x5B0D2F61, 0x0C3E, 0x4B7A, {0x9E, 0x51, 0x2D, 0x6C, 0x84, 0x1F, 0x37, 0xA2}};

  // An empty document that has loaded nothing yet.
  HtmlDocument();
  // A document over a parsed page, complete.
  explicit HtmlDocument(std::shared_ptr<Document> model);

  const std::shared_ptr<Document>& model() const { return model_; }
  void SetFrameBrowserHook(FrameBrowserHook hook) { frame_hook_ = std::move(hook); }
  // The frame's browser asked for `iid`, through the hook.
  HRESULT FrameBrowser(const Node* frame, REFIID iid, void** object);
  // The element object of `node` (one per node while it lives), as IDispatch.
  HRESULT ElementDispatch(Node* node, IDispatch** result);
  void ForgetElement(const Node* node, const HtmlElement* element);

  HRESULT QueryInterface(REFIID iid, void** object) override;

  // IDispatch answers for IHTMLDocument2.
  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLDocument2
  HRESULT get_all(IHTMLElementCollection** p) override;
  HRESULT get_body(IHTMLElement** p) override;
  HRESULT get_forms(IHTMLElementCollection** p) override;
  HRESULT get_title(BSTR* p) override;
  HRESULT get_selection(IHTMLSelectionObject** p) override;
  HRESULT get_readyState(BSTR* p) override;
  HRESULT get_URL(BSTR* p) override;

  // IPersistFile and IPersistMoniker
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(LPCOLESTR file, DWORD mode) override;
  HRESULT Save(LPCOLESTR file, BOOL remember) override;
  HRESULT SaveCompleted(LPCOLESTR file) override;
  HRESULT GetCurFile(LPOLESTR* file) override;
  HRESULT Load(BOOL fully_available, IMoniker* moniker, LPBC bind_context, DWORD mode) override;
  using IPersistMoniker::Save;
  using IPersistMoniker::SaveCompleted;

  // IConnectionPointContainer: IPropertyNotifySink.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

 private:
  void SetReadyState(ReadyState state);

  std::shared_ptr<Document> model_;
  ReadyState ready_state_;
  FrameBrowserHook frame_hook_;
  std::unordered_map<const Node*, HtmlElement*> elements_;  // not owning; each removes itself
  ConnectionPoint property_sinks_{this, IPropertyNotifySink::kIid};
};

// The C++ object behind one of our interface pointers, or null (T: HtmlDocument or HtmlElement).
template <class T>
ComPtr<T> OurObject(IUnknown* unknown) {
  ComPtr<T> self;
  if (unknown) unknown->QueryInterface(T::kSelfIid, self.ReceiveVoid());
  return self;
}
