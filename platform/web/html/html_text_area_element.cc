/*
 * Makes a text area reachable in two ways: by direct interface calls, and by name or id through
 * IDispatch. Each described member is paired with an adapter over the same interface method, so
 * both ways end in the methods below. Those read and write the model's node directly and keep no
 * copy here.
 */
#include "platform/web/html/html_text_area_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kDispidValue;
using element_descriptions::kDispidForm;
using element_descriptions::kDispidType;
using element_descriptions::kBstrValue;
using element_descriptions::kFormIid;
using element_descriptions::Describe;

// IHTMLTextAreaElement
constexpr MethodDescription kTextAreaGets[] = {
    {"type", kDispidType, {}, kBstr}, {"value", kDispidValue, {}, kBstr},
    {"name", kDispidName, {}, kBstr}, {"form", kDispidForm, {}, kDispatch, kFormIid}};
// Matched to kTextAreaGets by position, so both arrays must keep the same order and length: the
// third entry, name, is served by get_name.
constexpr MethodAdapter kTextAreaGetAdapters[] = {
    AdaptHtml<&IHTMLTextAreaElement::get_type>(), AdaptHtml<&IHTMLTextAreaElement::get_value>(),
    AdaptHtml<&IHTMLTextAreaElement::get_name>(), AdaptHtml<&IHTMLTextAreaElement::get_form>()};
// Only value can be put; type, name and form are described as gets alone.
constexpr MethodDescription kTextAreaPuts[] = {{"value", kDispidValue, kBstrValue}};
constexpr MethodAdapter kTextAreaPutAdapters[] = {AdaptHtml<&IHTMLTextAreaElement::put_value>()};
constexpr auto kTextAreaGetDescription = Describe<IHTMLTextAreaElement>("IHTMLTextAreaElement", kTextAreaGets);
constexpr auto kTextAreaPutDescription = Describe<IHTMLTextAreaElement>("IHTMLTextAreaElement", kTextAreaPuts);
constexpr DescribedInterface kTextArea{kTextAreaGetDescription, kTextAreaGetAdapters, kTextAreaPutDescription,
                                       kTextAreaPutAdapters};

}  // namespace

// The caller's array needs room for two entries. The cast selects the base that the kTextArea
// adapters call through.
size_t HtmlTextAreaElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kTextArea, static_cast<IHTMLTextAreaElement*>(this)};
  return 2;
}

HRESULT HtmlTextAreaElement::get_type(BSTR* p) { return PutText(p, node().Type()); }

HRESULT HtmlTextAreaElement::put_value(BSTR v) {
  node().PutValue(Text(v));
  return S_OK;
}

HRESULT HtmlTextAreaElement::get_value(BSTR* p) { return PutText(p, node().Value()); }
HRESULT HtmlTextAreaElement::get_name(BSTR* p) { return PutText(p, node().Name()); }
HRESULT HtmlTextAreaElement::get_form(IHTMLFormElement** p) { return FormObject(node().Form(), p); }
