// The element object of one node. It answers QueryInterface for IHTMLElement and for the
// interfaces of its kind only (a form is not an input; a text input is not an option
// button), so callers can tell kinds apart by asking, and IDispatch by name for the same.
#pragma once

#include "platform/web/html/html_dispatch.h"
#include "platform/web/html/html_document.h"

class HtmlElement final
    : public HtmlDispatchObject<HtmlElement, IHTMLElement, IHTMLBodyElement, IHTMLFormElement, IHTMLInputElement, IHTMLInputTextElement,
                       IHTMLOptionButtonElement, IHTMLSelectElement, IHTMLOptionElement, IHTMLTextAreaElement,
                       IHTMLFrameBase, IHTMLFrameElement, IHTMLIFrameElement, IHTMLImgElement, IHTMLAnchorElement,
                       IHTMLEmbedElement, IHTMLParamElement> {
 public:
  static constexpr IID kSelfIid = {0x8E3C51A4, 0x6F2B, 0x4D19, {0xA7, 0x0E, 0x93, 0x5B, 0x1C, 0x42, 0xD8, 0x6F}};

  HtmlElement(HtmlDocument& document, Node& node);
  ~HtmlElement() override;

  Node& node() const { return *node_; }

  HRESULT QueryInterface(REFIID iid, void** object) override;

  // IDispatch answers for every interface the element answers, IHTMLElement first.
  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLElement
  HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
  HRESULT get_id(BSTR* p) override;
  HRESULT get_tagName(BSTR* p) override;
  HRESULT get_parentElement(IHTMLElement** p) override;
  HRESULT get_document(IDispatch** p) override;
  HRESULT get_innerHTML(BSTR* p) override;
  HRESULT get_innerText(BSTR* p) override;
  HRESULT get_outerHTML(BSTR* p) override;
  HRESULT get_all(IDispatch** p) override;

  // Members that several kinds share, each serving the kinds that answer it.
  HRESULT get_name(BSTR* p) override;
  HRESULT get_type(BSTR* p) override;
  HRESULT get_value(BSTR* p) override;
  HRESULT put_value(BSTR v) override;
  HRESULT get_form(IHTMLFormElement** p) override;
  HRESULT get_src(BSTR* p) override;
  HRESULT get_href(BSTR* p) override;
  HRESULT get_length(LONG* p) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) override;
  HRESULT createTextRange(IHTMLTxtRange** range) override;

  // Forms
  HRESULT get_action(BSTR* p) override;
  HRESULT get_method(BSTR* p) override;
  HRESULT get_elements(IDispatch** p) override;
  // Inputs and option buttons
  HRESULT put_status(VARIANT_BOOL v) override;
  HRESULT get_status(VARIANT_BOOL* p) override;
  HRESULT put_checked(VARIANT_BOOL v) override;
  HRESULT get_checked(VARIANT_BOOL* p) override;
  // Selects and options
  HRESULT get_multiple(VARIANT_BOOL* p) override;
  HRESULT get_options(IDispatch** p) override;
  HRESULT get_selectedIndex(LONG* p) override;
  HRESULT put_selected(VARIANT_BOOL v) override;
  HRESULT get_selected(VARIANT_BOOL* p) override;
  HRESULT get_index(LONG* p) override;
  HRESULT get_text(BSTR* p) override;
  // Images and anchors
  HRESULT get_alt(BSTR* p) override;
  HRESULT get_target(BSTR* p) override;

 private:
  bool Answers(REFIID iid) const;
  bool IsFrame() const;

  ComPtr<HtmlDocument> document_;
  // Keeps the node alive should the document object load another page.
  std::shared_ptr<Document> model_;
  Node* node_;
};
