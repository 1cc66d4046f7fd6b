/*
 * Answers the IHTMLElement members that every element object shares by reading the node it is
 * bound to, and describes them in tables for calls by name. Bind has to run first, since the
 * getters use the node, the document and the model without checking them. Where another element is
 * returned, the document's ElementDispatch supplies its object and a query then gives the
 * interface wanted, so elements are not made here. The destructor takes the object out of the
 * document's table again.
 */
#include "platform/web/html/html_element.h"

#include <vector>

#include "platform/base/text.h"
#include "platform/web/html/element_descriptions.h"
#include "platform/web/html/html_collection.h"

namespace {

using enum ValueKind;
using enum Direction;
using element_descriptions::Describe;

constexpr const IID* kElementIid = &IHTMLElement::kIid;

constexpr ParameterDescription kGetAttributeParams[] = {{"strAttributeName", kBstr, kIn}, {"lFlags", kI4, kIn}};

// IHTMLElement
constexpr MethodDescription kElementGets[] = {
    {"getAttribute", -2147417610, kGetAttributeParams, kVariant},
    {"id", -2147417110, {}, kBstr},
    {"tagName", -2147417108, {}, kBstr},
    {"parentElement", -2147418104, {}, kDispatch, kElementIid},
    {"document", -2147417094, {}, kDispatch},
    {"innerHTML", -2147417086, {}, kBstr},
    {"innerText", -2147417085, {}, kBstr},
    {"outerHTML", -2147417084, {}, kBstr},
    {"all", -2147417074, {}, kDispatch},
};
// The entries stand in the order of kElementGets, so a member added to one array needs its entry
// at the same place in the other.
constexpr MethodAdapter kElementGetAdapters[] = {
    AdaptHtml<&IHTMLElement::getAttribute>(),  AdaptHtml<&IHTMLElement::get_id>(),
    AdaptHtml<&IHTMLElement::get_tagName>(),   AdaptHtml<&IHTMLElement::get_parentElement>(),
    AdaptHtml<&IHTMLElement::get_document>(),  AdaptHtml<&IHTMLElement::get_innerHTML>(),
    AdaptHtml<&IHTMLElement::get_innerText>(), AdaptHtml<&IHTMLElement::get_outerHTML>(),
    AdaptHtml<&IHTMLElement::get_all>(),
};
constexpr auto kElementGetDescription = Describe<IHTMLElement>("IHTMLElement", kElementGets);
constexpr auto kElementPutDescription = Describe<IHTMLElement>("IHTMLElement", {});
constexpr DescribedInterface kElement{kElementGetDescription, kElementGetAdapters, kElementPutDescription, {}};

}  // namespace

std::string HtmlElement::Text(BSTR text) { return Utf16ToUtf8(BstrView(text)); }

void HtmlElement::Bind(HtmlDocument& document, Node& node) {
  document_ = ComPtr<HtmlDocument>(&document);
  model_ = document.model();
  node_ = &node;
}

HtmlElement::~HtmlElement() {
  // document_ is null if Bind never ran, and then there is nothing to forget. This body runs
  // before the members are released, so the document is still held during the call.
  if (document_) document_->ForgetElement(node_, this);
}

// The pointer has to be the IHTMLElement one, as the adapters in kElement are made from that
// interface's members.
DispatchTarget HtmlElement::ElementTarget() { return {&kElement, static_cast<IHTMLElement*>(this)}; }

HRESULT HtmlElement::FormObject(Node* form, IHTMLFormElement** p) {
  if (p == nullptr) return E_POINTER;
  *p = nullptr;
  if (form == nullptr) return S_OK;
  // The document hands out IDispatch. The query below gives the caller a reference of its own, and
  // this one is dropped on return.
  ComPtr<IDispatch> element;
  HRESULT hr = document_->ElementDispatch(form, element.Receive());
  if (FAILED(hr)) return hr;
  return element->QueryInterface(IHTMLFormElement::kIid, reinterpret_cast<void**>(p));
}

// ---- IHTMLElement ----

HRESULT HtmlElement::getAttribute(BSTR name, LONG, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  // The flags are not looked at. A null result means the element lacks the attribute and becomes
  // VT_NULL with S_OK, while a value that is found but empty still gives VT_BSTR.
  const std::string* found = node_->FindAttribute(Text(name));
  if (found == nullptr) {
    value->vt = VT_NULL;
    return S_OK;
  }
  value->vt = VT_BSTR;
  value->bstrVal = SysAllocStringUtf8(*found);
  return S_OK;
}

HRESULT HtmlElement::get_id(BSTR* p) { return PutText(p, node_->Id()); }
HRESULT HtmlElement::get_tagName(BSTR* p) { return PutText(p, node_->TagName()); }

HRESULT HtmlElement::get_parentElement(IHTMLElement** p) {
  if (p == nullptr) return E_POINTER;
  *p = nullptr;
  Node* parent = node_->Parent();
  // The way up ends at a parent that is missing or is not an element: null with S_OK, not an
  // error.
  if (parent == nullptr || !parent->IsElement()) return S_OK;
  ComPtr<IDispatch> element;
  HRESULT hr = document_->ElementDispatch(parent, element.Receive());
  if (FAILED(hr)) return hr;
  return element->QueryInterface(IHTMLElement::kIid, reinterpret_cast<void**>(p));
}

HRESULT HtmlElement::get_document(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  // QueryInterface writes *p and adds the caller's reference, so neither is done here.
  return document_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
}

HRESULT HtmlElement::get_innerHTML(BSTR* p) { return PutText(p, node_->InnerHTML()); }
HRESULT HtmlElement::get_innerText(BSTR* p) { return PutText(p, node_->InnerText()); }
HRESULT HtmlElement::get_outerHTML(BSTR* p) { return PutText(p, node_->OuterHTML()); }

HRESULT HtmlElement::get_all(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  *p = nullptr;
  std::vector<Node*> below;
  // Walks the whole model on each call and keeps what lies below this node. The node itself is
  // ruled out first, whatever Contains says of a node and itself. The result is a list taken now,
  // in the order of All().
  for (Node* element : model_->All())
    if (element != node_ && node_->Contains(*element)) below.push_back(element);
  ComPtr<IHTMLElementCollection> collection;
  HRESULT hr = MakeCollection(document(), std::move(below), collection.Receive());
  *p = collection.Detach();
  return hr;
}
