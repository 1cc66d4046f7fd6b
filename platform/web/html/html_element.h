// The element objects, one per node. HtmlElement is what every element answers: IHTMLElement
// and IDispatch by name for it. Each kind of element is a class of its own (html_*_element.h)
// that adds the interfaces of its kind and answers QueryInterface for those only (a form is
// not an input; a text input is not an option button), so callers can tell kinds apart by
// asking. MakeElementObject (html_element_factory.h) chooses the class by tag.
//
// Threads: the window's thread, like the document object and the model under them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"     // PutText
#include "platform/com/variant.h"  // PutBool
#include "platform/web/html/html_dispatch.h"
#include "platform/web/html/html_document.h"

class HtmlElement : public IHTMLElement {
 public:
  // Asking an element for this IID gives the HtmlElement itself, with a reference.
  static constexpr IID kSelfIid = {0x8E3C51A4, 0x6F2B, 0x4D19, {0xA7, 0x0E, 0x93, 0x5B, 0x1C, 0x42, 0xD8, 0x6F}};

  Node& node() const { return *node_; }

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

 protected:
  HtmlElement() = default;
  // Leaves the document's table of element objects.
  ~HtmlElement();
  // Ties the object to its node; called once, by the kind's constructor.
  void Bind(HtmlDocument& document, Node& node);

  HtmlDocument& document() const { return *document_.Get(); }
  // IDispatch's first target: IHTMLElement.
  DispatchTarget ElementTarget();
  // The element object of `form` as IHTMLFormElement into *p; null without a form.
  HRESULT FormObject(Node* form, IHTMLFormElement** p);

  static std::string Text(BSTR text);

 private:
  ComPtr<HtmlDocument> document_;
  // Keeps the node alive should the document object load another page.
  std::shared_ptr<Document> model_;
  Node* node_ = nullptr;
};

// IUnknown and IDispatch for an element kind Self that adds the interfaces Kinds. Self
// gives
//   size_t DispatchTargets(DispatchTarget* targets);   // ElementTarget() first
// and may hide
//   bool Answers(REFIID iid) const;
// to refuse, by the node's state, interfaces of its list (an input answers either the text
// or the option-button interface, by its type).
template <class Self, class... Kinds>
class ElementOf : public HtmlDispatchObject<Self, HtmlElement, Kinds...> {
 public:
  ElementOf(HtmlDocument& document, Node& node) { this->Bind(document, node); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == HtmlElement::kSelfIid) {
      this->AddRef();
      *object = static_cast<HtmlElement*>(this);
      return S_OK;
    }
    if (!static_cast<const Self*>(this)->Answers(iid)) return E_NOINTERFACE;
    return HtmlDispatchObject<Self, HtmlElement, Kinds...>::QueryInterface(iid, object);
  }

  bool Answers(REFIID) const { return true; }
};
