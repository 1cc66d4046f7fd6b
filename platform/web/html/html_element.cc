#include "platform/web/html/html_element.h"

#include "platform/base/text.h"
#include "platform/web/html/html_collection.h"
#include "platform/web/html/html_selection.h"

namespace {

using enum ValueKind;
using enum Direction;

// The browser interfaces a frame element hands on to its frame's browser object.
constexpr IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
constexpr IID kIidWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIidWebBrowser = {0xEAB22AC1, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};

// DISPIDs that several interfaces share for the same property.
constexpr DISPID kDispidName = -2147418112;
constexpr DISPID kDispidValue = -2147413011;
constexpr DISPID kDispidForm = -2147416108;
constexpr DISPID kDispidSrc = -2147415112;
constexpr DISPID kDispidType = 2000;

constexpr ParameterDescription kBstrValue[] = {{"v", kBstr, kIn}};
constexpr ParameterDescription kBoolValue[] = {{"v", kBool, kIn}};
constexpr ParameterDescription kItemParams[] = {{"name", kVariant, kIn}, {"index", kVariant, kIn}};
constexpr ParameterDescription kGetAttributeParams[] = {{"strAttributeName", kBstr, kIn}, {"lFlags", kI4, kIn}};

constexpr const IID* kElementIid = &IHTMLElement::kIid;
constexpr const IID* kFormIid = &IHTMLFormElement::kIid;

template <class I>
constexpr InterfaceDescription Describe(std::string_view name, std::span<const MethodDescription> methods) {
  return {name, I::kIid, methods};
}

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

// IHTMLBodyElement
constexpr MethodDescription kBodyGets[] = {{"createTextRange", 2007, {}, kDispatch, &IHTMLTxtRange::kIid}};
constexpr MethodAdapter kBodyGetAdapters[] = {AdaptHtml<&IHTMLBodyElement::createTextRange>()};
constexpr auto kBodyGetDescription = Describe<IHTMLBodyElement>("IHTMLBodyElement", kBodyGets);
constexpr auto kBodyPutDescription = Describe<IHTMLBodyElement>("IHTMLBodyElement", {});
constexpr DescribedInterface kBody{kBodyGetDescription, kBodyGetAdapters, kBodyPutDescription, {}};

// IHTMLFormElement
constexpr MethodDescription kFormGets[] = {
    {"action", 1001, {}, kBstr},   {"method", 1004, {}, kBstr},       {"elements", 1005, {}, kDispatch},
    {"name", kDispidName, {}, kBstr}, {"length", 1500, {}, kI4}, {"item", 0, kItemParams, kDispatch},
};
constexpr MethodAdapter kFormGetAdapters[] = {
    AdaptHtml<&IHTMLFormElement::get_action>(), AdaptHtml<&IHTMLFormElement::get_method>(),
    AdaptHtml<&IHTMLFormElement::get_elements>(), AdaptHtml<&IHTMLFormElement::get_name>(),
    AdaptHtml<&IHTMLFormElement::get_length>(), AdaptHtml<&IHTMLFormElement::item>(),
};
constexpr auto kFormGetDescription = Describe<IHTMLFormElement>("IHTMLFormElement", kFormGets);
constexpr auto kFormPutDescription = Describe<IHTMLFormElement>("IHTMLFormElement", {});
constexpr DescribedInterface kForm{kFormGetDescription, kFormGetAdapters, kFormPutDescription, {}};

// IHTMLInputElement
constexpr MethodDescription kInputGets[] = {
    {"type", kDispidType, {}, kBstr},   {"value", kDispidValue, {}, kBstr},
    {"name", kDispidName, {}, kBstr},   {"status", 2002, {}, kBool},
    {"form", kDispidForm, {}, kDispatch, kFormIid}, {"checked", 2009, {}, kBool},
    {"src", kDispidSrc, {}, kBstr},
};
constexpr MethodAdapter kInputGetAdapters[] = {
    AdaptHtml<&IHTMLInputElement::get_type>(),   AdaptHtml<&IHTMLInputElement::get_value>(),
    AdaptHtml<&IHTMLInputElement::get_name>(),   AdaptHtml<&IHTMLInputElement::get_status>(),
    AdaptHtml<&IHTMLInputElement::get_form>(),   AdaptHtml<&IHTMLInputElement::get_checked>(),
    AdaptHtml<&IHTMLInputElement::get_src>(),
};
constexpr MethodDescription kInputPuts[] = {
    {"value", kDispidValue, kBstrValue}, {"status", 2002, kBoolValue}, {"checked", 2009, kBoolValue}};
constexpr MethodAdapter kInputPutAdapters[] = {
    AdaptHtml<&IHTMLInputElement::put_value>(), AdaptHtml<&IHTMLInputElement::put_status>(),
    AdaptHtml<&IHTMLInputElement::put_checked>()};
constexpr auto kInputGetDescription = Describe<IHTMLInputElement>("IHTMLInputElement", kInputGets);
constexpr auto kInputPutDescription = Describe<IHTMLInputElement>("IHTMLInputElement", kInputPuts);
constexpr DescribedInterface kInput{kInputGetDescription, kInputGetAdapters, kInputPutDescription, kInputPutAdapters};

// IHTMLInputTextElement
constexpr MethodDescription kInputTextGets[] = {
    {"type", kDispidType, {}, kBstr}, {"value", kDispidValue, {}, kBstr},
    {"name", kDispidName, {}, kBstr}, {"form", kDispidForm, {}, kDispatch, kFormIid}};
constexpr MethodAdapter kInputTextGetAdapters[] = {
    AdaptHtml<&IHTMLInputTextElement::get_type>(), AdaptHtml<&IHTMLInputTextElement::get_value>(),
    AdaptHtml<&IHTMLInputTextElement::get_name>(), AdaptHtml<&IHTMLInputTextElement::get_form>()};
constexpr MethodDescription kInputTextPuts[] = {{"value", kDispidValue, kBstrValue}};
constexpr MethodAdapter kInputTextPutAdapters[] = {AdaptHtml<&IHTMLInputTextElement::put_value>()};
constexpr auto kInputTextGetDescription = Describe<IHTMLInputTextElement>("IHTMLInputTextElement", kInputTextGets);
constexpr auto kInputTextPutDescription = Describe<IHTMLInputTextElement>("IHTMLInputTextElement", kInputTextPuts);
constexpr DescribedInterface kInputText{kInputTextGetDescription, kInputTextGetAdapters, kInputTextPutDescription,
                                        kInputTextPutAdapters};

// IHTMLOptionButtonElement
constexpr MethodDescription kOptionButtonGets[] = {
    {"value", kDispidValue, {}, kBstr}, {"type", kDispidType, {}, kBstr}, {"name", kDispidName, {}, kBstr},
    {"checked", 2009, {}, kBool},       {"status", 2002, {}, kBool},      {"form", kDispidForm, {}, kDispatch, kFormIid}};
constexpr MethodAdapter kOptionButtonGetAdapters[] = {
    AdaptHtml<&IHTMLOptionButtonElement::get_value>(),   AdaptHtml<&IHTMLOptionButtonElement::get_type>(),
    AdaptHtml<&IHTMLOptionButtonElement::get_name>(),    AdaptHtml<&IHTMLOptionButtonElement::get_checked>(),
    AdaptHtml<&IHTMLOptionButtonElement::get_status>(),  AdaptHtml<&IHTMLOptionButtonElement::get_form>()};
constexpr MethodDescription kOptionButtonPuts[] = {
    {"value", kDispidValue, kBstrValue}, {"checked", 2009, kBoolValue}, {"status", 2002, kBoolValue}};
constexpr MethodAdapter kOptionButtonPutAdapters[] = {
    AdaptHtml<&IHTMLOptionButtonElement::put_value>(), AdaptHtml<&IHTMLOptionButtonElement::put_checked>(),
    AdaptHtml<&IHTMLOptionButtonElement::put_status>()};
constexpr auto kOptionButtonGetDescription =
    Describe<IHTMLOptionButtonElement>("IHTMLOptionButtonElement", kOptionButtonGets);
constexpr auto kOptionButtonPutDescription =
    Describe<IHTMLOptionButtonElement>("IHTMLOptionButtonElement", kOptionButtonPuts);
constexpr DescribedInterface kOptionButton{kOptionButtonGetDescription, kOptionButtonGetAdapters,
                                           kOptionButtonPutDescription, kOptionButtonPutAdapters};

// IHTMLSelectElement
constexpr MethodDescription kSelectGets[] = {
    {"multiple", 1002, {}, kBool},      {"name", kDispidName, {}, kBstr},  {"options", 1003, {}, kDispatch},
    {"selectedIndex", 1010, {}, kI4},   {"type", 1012, {}, kBstr},         {"value", 1011, {}, kBstr},
    {"form", kDispidForm, {}, kDispatch, kFormIid}, {"length", 1500, {}, kI4}, {"item", 0, kItemParams, kDispatch}};
constexpr MethodAdapter kSelectGetAdapters[] = {
    AdaptHtml<&IHTMLSelectElement::get_multiple>(), AdaptHtml<&IHTMLSelectElement::get_name>(),
    AdaptHtml<&IHTMLSelectElement::get_options>(),  AdaptHtml<&IHTMLSelectElement::get_selectedIndex>(),
    AdaptHtml<&IHTMLSelectElement::get_type>(),     AdaptHtml<&IHTMLSelectElement::get_value>(),
    AdaptHtml<&IHTMLSelectElement::get_form>(),     AdaptHtml<&IHTMLSelectElement::get_length>(),
    AdaptHtml<&IHTMLSelectElement::item>()};
constexpr auto kSelectGetDescription = Describe<IHTMLSelectElement>("IHTMLSelectElement", kSelectGets);
constexpr auto kSelectPutDescription = Describe<IHTMLSelectElement>("IHTMLSelectElement", {});
constexpr DescribedInterface kSelect{kSelectGetDescription, kSelectGetAdapters, kSelectPutDescription, {}};

// IHTMLOptionElement
constexpr MethodDescription kOptionGets[] = {
    {"selected", 1001, {}, kBool}, {"value", 1002, {}, kBstr}, {"index", 1005, {}, kI4},
    {"text", 1006, {}, kBstr},     {"form", 1009, {}, kDispatch, kFormIid}};
constexpr MethodAdapter kOptionGetAdapters[] = {
    AdaptHtml<&IHTMLOptionElement::get_selected>(), AdaptHtml<&IHTMLOptionElement::get_value>(),
    AdaptHtml<&IHTMLOptionElement::get_index>(),    AdaptHtml<&IHTMLOptionElement::get_text>(),
    AdaptHtml<&IHTMLOptionElement::get_form>()};
constexpr MethodDescription kOptionPuts[] = {{"selected", 1001, kBoolValue}};
constexpr MethodAdapter kOptionPutAdapters[] = {AdaptHtml<&IHTMLOptionElement::put_selected>()};
constexpr auto kOptionGetDescription = Describe<IHTMLOptionElement>("IHTMLOptionElement", kOptionGets);
constexpr auto kOptionPutDescription = Describe<IHTMLOptionElement>("IHTMLOptionElement", kOptionPuts);
constexpr DescribedInterface kOption{kOptionGetDescription, kOptionGetAdapters, kOptionPutDescription,
                                     kOptionPutAdapters};

// IHTMLTextAreaElement
constexpr MethodDescription kTextAreaGets[] = {
    {"type", kDispidType, {}, kBstr}, {"value", kDispidValue, {}, kBstr},
    {"name", kDispidName, {}, kBstr}, {"form", kDispidForm, {}, kDispatch, kFormIid}};
constexpr MethodAdapter kTextAreaGetAdapters[] = {
    AdaptHtml<&IHTMLTextAreaElement::get_type>(), AdaptHtml<&IHTMLTextAreaElement::get_value>(),
    AdaptHtml<&IHTMLTextAreaElement::get_name>(), AdaptHtml<&IHTMLTextAreaElement::get_form>()};
constexpr MethodDescription kTextAreaPuts[] = {{"value", kDispidValue, kBstrValue}};
constexpr MethodAdapter kTextAreaPutAdapters[] = {AdaptHtml<&IHTMLTextAreaElement::put_value>()};
constexpr auto kTextAreaGetDescription = Describe<IHTMLTextAreaElement>("IHTMLTextAreaElement", kTextAreaGets);
constexpr auto kTextAreaPutDescription = Describe<IHTMLTextAreaElement>("IHTMLTextAreaElement", kTextAreaPuts);
constexpr DescribedInterface kTextArea{kTextAreaGetDescription, kTextAreaGetAdapters, kTextAreaPutDescription,
                                       kTextAreaPutAdapters};

// IHTMLFrameBase
constexpr MethodDescription kFrameBaseGets[] = {{"src", kDispidSrc, {}, kBstr}, {"name", kDispidName, {}, kBstr}};
constexpr MethodAdapter kFrameBaseGetAdapters[] = {AdaptHtml<&IHTMLFrameBase::get_src>(),
                                                   AdaptHtml<&IHTMLFrameBase::get_name>()};
constexpr auto kFrameBaseGetDescription = Describe<IHTMLFrameBase>("IHTMLFrameBase", kFrameBaseGets);
constexpr auto kFrameBasePutDescription = Describe<IHTMLFrameBase>("IHTMLFrameBase", {});
constexpr DescribedInterface kFrameBase{kFrameBaseGetDescription, kFrameBaseGetAdapters, kFrameBasePutDescription, {}};

// IHTMLImgElement
constexpr MethodDescription kImgGets[] = {{"href", 1005, {}, kBstr},
                                          {"alt", 1008, {}, kBstr},
                                          {"src", kDispidSrc, {}, kBstr},
                                          {"name", kDispidName, {}, kBstr}};
constexpr MethodAdapter kImgGetAdapters[] = {
    AdaptHtml<&IHTMLImgElement::get_href>(), AdaptHtml<&IHTMLImgElement::get_alt>(),
    AdaptHtml<&IHTMLImgElement::get_src>(), AdaptHtml<&IHTMLImgElement::get_name>()};
constexpr auto kImgGetDescription = Describe<IHTMLImgElement>("IHTMLImgElement", kImgGets);
constexpr auto kImgPutDescription = Describe<IHTMLImgElement>("IHTMLImgElement", {});
constexpr DescribedInterface kImg{kImgGetDescription, kImgGetAdapters, kImgPutDescription, {}};

// IHTMLAnchorElement
constexpr MethodDescription kAnchorGets[] = {
    {"href", 0, {}, kBstr}, {"target", 1003, {}, kBstr}, {"name", kDispidName, {}, kBstr}};
constexpr MethodAdapter kAnchorGetAdapters[] = {AdaptHtml<&IHTMLAnchorElement::get_href>(),
                                                AdaptHtml<&IHTMLAnchorElement::get_target>(),
                                                AdaptHtml<&IHTMLAnchorElement::get_name>()};
constexpr auto kAnchorGetDescription = Describe<IHTMLAnchorElement>("IHTMLAnchorElement", kAnchorGets);
constexpr auto kAnchorPutDescription = Describe<IHTMLAnchorElement>("IHTMLAnchorElement", {});
constexpr DescribedInterface kAnchor{kAnchorGetDescription, kAnchorGetAdapters, kAnchorPutDescription, {}};

// IHTMLEmbedElement
constexpr MethodDescription kEmbedGets[] = {{"src", kDispidSrc, {}, kBstr}, {"name", kDispidName, {}, kBstr}};
constexpr MethodAdapter kEmbedGetAdapters[] = {AdaptHtml<&IHTMLEmbedElement::get_src>(),
                                               AdaptHtml<&IHTMLEmbedElement::get_name>()};
constexpr auto kEmbedGetDescription = Describe<IHTMLEmbedElement>("IHTMLEmbedElement", kEmbedGets);
constexpr auto kEmbedPutDescription = Describe<IHTMLEmbedElement>("IHTMLEmbedElement", {});
constexpr DescribedInterface kEmbed{kEmbedGetDescription, kEmbedGetAdapters, kEmbedPutDescription, {}};

// IHTMLParamElement
constexpr MethodDescription kParamGets[] = {{"name", 1003, {}, kBstr}, {"value", 1001, {}, kBstr}};
constexpr MethodAdapter kParamGetAdapters[] = {AdaptHtml<&IHTMLParamElement::get_name>(),
                                               AdaptHtml<&IHTMLParamElement::get_value>()};
constexpr auto kParamGetDescription = Describe<IHTMLParamElement>("IHTMLParamElement", kParamGets);
constexpr auto kParamPutDescription = Describe<IHTMLParamElement>("IHTMLParamElement", {});
constexpr DescribedInterface kParam{kParamGetDescription, kParamGetAdapters, kParamPutDescription, {}};

std::string Text(BSTR text) { return Utf16ToUtf8(BstrView(text)); }

bool IsBrowserIid(REFIID iid) { return iid == kIidWebBrowser2 || iid == kIidWebBrowserApp || iid == kIidWebBrowser; }

}  // namespace

HtmlElement::HtmlElement(HtmlDocument& document, Node& node)
    : document_(&document), model_(document.model()), node_(&node) {}

HtmlElement::~HtmlElement() { document_->ForgetElement(node_, this); }

bool HtmlElement::IsFrame() const {
  return node_->Kind() == ElementKind::kFrame || node_->Kind() == ElementKind::kIFrame;
}

bool HtmlElement::Answers(REFIID iid) const {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IHTMLElement::kIid) return true;
  switch (node_->Kind()) {
    case ElementKind::kBody: return iid == IHTMLBodyElement::kIid;
    case ElementKind::kForm: return iid == IHTMLFormElement::kIid;
    case ElementKind::kInput:
      return iid == IHTMLInputElement::kIid ||
             iid == (node_->IsTextInput() ? IHTMLInputTextElement::kIid : IHTMLOptionButtonElement::kIid);
    case ElementKind::kSelect: return iid == IHTMLSelectElement::kIid;
    case ElementKind::kOption: return iid == IHTMLOptionElement::kIid;
    case ElementKind::kTextArea: return iid == IHTMLTextAreaElement::kIid;
    case ElementKind::kFrame: return iid == IHTMLFrameBase::kIid || iid == IHTMLFrameElement::kIid;
    case ElementKind::kIFrame: return iid == IHTMLFrameBase::kIid || iid == IHTMLIFrameElement::kIid;
    case ElementKind::kImage: return iid == IHTMLImgElement::kIid;
    case ElementKind::kAnchor: return iid == IHTMLAnchorElement::kIid;
    case ElementKind::kEmbed: return iid == IHTMLEmbedElement::kIid;
    case ElementKind::kParam: return iid == IHTMLParamElement::kIid;
    default: return false;
  }
}

HRESULT HtmlElement::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid == kSelfIid) {
    AddRef();
    *object = this;
    return S_OK;
  }
  if (IsFrame() && IsBrowserIid(iid)) return document_->FrameBrowser(node_, iid, object);
  if (!Answers(iid)) return E_NOINTERFACE;
  return ComObject::QueryInterface(iid, object);
}

size_t HtmlElement::DispatchTargets(DispatchTarget* targets) {
  size_t n = 0;
  targets[n++] = {&kElement, static_cast<IHTMLElement*>(this)};
  switch (node_->Kind()) {
    case ElementKind::kBody: targets[n++] = {&kBody, static_cast<IHTMLBodyElement*>(this)}; break;
    case ElementKind::kForm: targets[n++] = {&kForm, static_cast<IHTMLFormElement*>(this)}; break;
    case ElementKind::kInput:
      targets[n++] = {&kInput, static_cast<IHTMLInputElement*>(this)};
      if (node_->IsTextInput()) targets[n++] = {&kInputText, static_cast<IHTMLInputTextElement*>(this)};
      else targets[n++] = {&kOptionButton, static_cast<IHTMLOptionButtonElement*>(this)};
      break;
    case ElementKind::kSelect: targets[n++] = {&kSelect, static_cast<IHTMLSelectElement*>(this)}; break;
    case ElementKind::kOption: targets[n++] = {&kOption, static_cast<IHTMLOptionElement*>(this)}; break;
    case ElementKind::kTextArea: targets[n++] = {&kTextArea, static_cast<IHTMLTextAreaElement*>(this)}; break;
    case ElementKind::kFrame:
    case ElementKind::kIFrame: targets[n++] = {&kFrameBase, static_cast<IHTMLFrameBase*>(this)}; break;
    case ElementKind::kImage: targets[n++] = {&kImg, static_cast<IHTMLImgElement*>(this)}; break;
    case ElementKind::kAnchor: targets[n++] = {&kAnchor, static_cast<IHTMLAnchorElement*>(this)}; break;
    case ElementKind::kEmbed: targets[n++] = {&kEmbed, static_cast<IHTMLEmbedElement*>(this)}; break;
    case ElementKind::kParam: targets[n++] = {&kParam, static_cast<IHTMLParamElement*>(this)}; break;
    default: break;
  }
  return n;
}

// ---- IHTMLElement ----

HRESULT HtmlElement::getAttribute(BSTR name, LONG, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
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
  if (parent == nullptr || !parent->IsElement()) return S_OK;
  ComPtr<IDispatch> element;
  HRESULT hr = document_->ElementDispatch(parent, element.Receive());
  if (FAILED(hr)) return hr;
  return element->QueryInterface(IHTMLElement::kIid, reinterpret_cast<void**>(p));
}

HRESULT HtmlElement::get_document(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  return document_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
}

HRESULT HtmlElement::get_innerHTML(BSTR* p) { return PutText(p, node_->InnerHTML()); }
HRESULT HtmlElement::get_innerText(BSTR* p) { return PutText(p, node_->InnerText()); }
HRESULT HtmlElement::get_outerHTML(BSTR* p) { return PutText(p, node_->OuterHTML()); }

HRESULT HtmlElement::get_all(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  *p = nullptr;
  std::vector<Node*> below;
  for (Node* element : model_->All())
    if (element != node_ && node_->Contains(*element)) below.push_back(element);
  ComPtr<IHTMLElementCollection> collection;
  HRESULT hr = MakeCollection(*document_.Get(), std::move(below), collection.Receive());
  *p = collection.Detach();
  return hr;
}

// ---- Shared members ----

HRESULT HtmlElement::get_name(BSTR* p) { return PutText(p, node_->Name()); }
HRESULT HtmlElement::get_type(BSTR* p) { return PutText(p, node_->Type()); }

HRESULT HtmlElement::get_value(BSTR* p) {
  if (node_->Kind() == ElementKind::kParam) return PutText(p, node_->GetAttribute("value"));
  return PutText(p, node_->Value());
}

HRESULT HtmlElement::put_value(BSTR v) {
  if (node_->Kind() != ElementKind::kInput && node_->Kind() != ElementKind::kTextArea) return E_NOTIMPL;
  node_->PutValue(Text(v));
  return S_OK;
}

HRESULT HtmlElement::get_form(IHTMLFormElement** p) {
  if (p == nullptr) return E_POINTER;
  *p = nullptr;
  Node* form = node_->Kind() == ElementKind::kOption && node_->SelectOf() ? node_->SelectOf()->Form() : node_->Form();
  if (form == nullptr) return S_OK;
  ComPtr<IDispatch> element;
  HRESULT hr = document_->ElementDispatch(form, element.Receive());
  if (FAILED(hr)) return hr;
  return element->QueryInterface(IHTMLFormElement::kIid, reinterpret_cast<void**>(p));
}

HRESULT HtmlElement::get_src(BSTR* p) { return PutText(p, node_->Src()); }

HRESULT HtmlElement::get_href(BSTR* p) {
  // An image's href is the address of the picture itself.
  return PutText(p, node_->Kind() == ElementKind::kImage ? node_->Src() : node_->Href());
}

HRESULT HtmlElement::get_length(LONG* p) {
  if (p == nullptr) return E_POINTER;
  if (node_->Kind() == ElementKind::kForm) *p = static_cast<LONG>(node_->Elements().size());
  else if (node_->Kind() == ElementKind::kSelect) *p = static_cast<LONG>(node_->Options().size());
  else return E_NOTIMPL;
  return S_OK;
}

HRESULT HtmlElement::item(VARIANT name, VARIANT index, IDispatch** pdisp) {
  if (node_->Kind() == ElementKind::kForm) {
    // A form looks its fields up by name in its own index rather than walking them.
    return CollectionItem(*document_.Get(), node_->Elements(), name, index, pdisp,
                          [this](const std::string& wanted) { return node_->ElementsNamed(wanted); });
  }
  if (node_->Kind() == ElementKind::kSelect)
    return CollectionItem(*document_.Get(), node_->Options(), name, index, pdisp);
  return E_NOTIMPL;
}

HRESULT HtmlElement::createTextRange(IHTMLTxtRange** range) {
  if (range == nullptr) return E_POINTER;
  *range = nullptr;
  if (node_->Kind() != ElementKind::kBody) return E_NOTIMPL;
  return MakeTextRange(*document_.Get(), {node_, 0}, {node_, node_->Children().size()}, range);
}

// ---- Forms ----

HRESULT HtmlElement::get_action(BSTR* p) { return PutText(p, node_->AbsoluteUrl("action")); }

HRESULT HtmlElement::get_method(BSTR* p) {
  std::string method = node_->GetAttribute("method");
  for (char& c : method)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return PutText(p, method == "post" ? "post" : "get");
}

HRESULT HtmlElement::get_elements(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  return QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
}

// ---- Inputs and option buttons ----

HRESULT HtmlElement::put_status(VARIANT_BOOL v) {
  if (!node_->IsOptionButton()) return E_NOTIMPL;
  node_->PutStatus(v != VARIANT_FALSE);
  return S_OK;
}

HRESULT HtmlElement::get_status(VARIANT_BOOL* p) { return PutBool(p, node_->Status()); }
HRESULT HtmlElement::put_checked(VARIANT_BOOL v) { return put_status(v); }
HRESULT HtmlElement::get_checked(VARIANT_BOOL* p) { return get_status(p); }

// ---- Selects and options ----

HRESULT HtmlElement::get_multiple(VARIANT_BOOL* p) { return PutBool(p, node_->Multiple()); }

HRESULT HtmlElement::get_options(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  return QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
}

HRESULT HtmlElement::get_selectedIndex(LONG* p) {
  if (p == nullptr) return E_POINTER;
  const std::vector<Node*>& options = node_->Options();
  *p = -1;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i]->Selected()) {
      *p = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

HRESULT HtmlElement::put_selected(VARIANT_BOOL v) {
  if (node_->Kind() != ElementKind::kOption) return E_NOTIMPL;
  node_->PutSelected(v != VARIANT_FALSE);
  return S_OK;
}

HRESULT HtmlElement::get_selected(VARIANT_BOOL* p) { return PutBool(p, node_->Selected()); }

HRESULT HtmlElement::get_index(LONG* p) {
  if (p == nullptr) return E_POINTER;
  *p = 0;
  if (Node* select = node_->SelectOf()) {
    const std::vector<Node*>& options = select->Options();
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i] == node_) *p = static_cast<LONG>(i);
  }
  return S_OK;
}

HRESULT HtmlElement::get_text(BSTR* p) { return PutText(p, node_->Text()); }

// ---- Images and anchors ----

HRESULT HtmlElement::get_alt(BSTR* p) { return PutText(p, node_->GetAttribute("alt")); }
HRESULT HtmlElement::get_target(BSTR* p) { return PutText(p, node_->GetAttribute("target")); }
