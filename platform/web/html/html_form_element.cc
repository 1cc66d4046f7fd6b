/*
 * Answers IHTMLFormElement from a form's node and describes its members for calls by name. The
 * form is its own collection of fields: get_elements gives the form object again, while get_length
 * and item work on the node's Elements(). These are asked for at each call and not kept, so a
 * field renamed in the model is found under its new name at the next call.
 */
#include "platform/web/html/html_form_element.h"

#include <string>

#include "platform/web/html/element_descriptions.h"
#include "platform/web/html/html_collection.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kItemParams;
using element_descriptions::Describe;

// IHTMLFormElement
constexpr MethodDescription kFormGets[] = {
    {"action", 1001, {}, kBstr},   {"method", 1004, {}, kBstr},       {"elements", 1005, {}, kDispatch},
    {"name", kDispidName, {}, kBstr}, {"length", 1500, {}, kI4}, {"item", 0, kItemParams, kDispatch},
};
// Keeps the order of kFormGets. The last row there gives item the id 0, which is DISPID_VALUE and
// makes it the form's default member.
constexpr MethodAdapter kFormGetAdapters[] = {
    AdaptHtml<&IHTMLFormElement::get_action>(), AdaptHtml<&IHTMLFormElement::get_method>(),
    AdaptHtml<&IHTMLFormElement::get_elements>(), AdaptHtml<&IHTMLFormElement::get_name>(),
    AdaptHtml<&IHTMLFormElement::get_length>(), AdaptHtml<&IHTMLFormElement::item>(),
};
constexpr auto kFormGetDescription = Describe<IHTMLFormElement>("IHTMLFormElement", kFormGets);
constexpr auto kFormPutDescription = Describe<IHTMLFormElement>("IHTMLFormElement", {});
constexpr DescribedInterface kForm{kFormGetDescription, kFormGetAdapters, kFormPutDescription, {}};

}  // namespace

size_t HtmlFormElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kForm, static_cast<IHTMLFormElement*>(this)};
  return 2;
}

HRESULT HtmlFormElement::get_action(BSTR* p) { return PutText(p, node().AbsoluteUrl("action")); }

HRESULT HtmlFormElement::get_method(BSTR* p) {
  std::string method = node().GetAttribute("method");
  // Lower case first, so that "POST" matches below. Whatever is not "post" then reads as "get", an
  // empty or unknown method included.
  for (char& c : method)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return PutText(p, method == "post" ? "post" : "get");
}

HRESULT HtmlFormElement::get_elements(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  // The same object with one more reference, which QueryInterface adds for the caller.
  return QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
}

HRESULT HtmlFormElement::get_name(BSTR* p) { return PutText(p, node().Name()); }

HRESULT HtmlFormElement::get_length(LONG* p) {
  if (p == nullptr) return E_POINTER;
  *p = static_cast<LONG>(node().Elements().size());
  return S_OK;
}

// With two fields named "r", the name alone gives a collection of both, the name with index 1 the
// second field, and with index 2 null.
HRESULT HtmlFormElement::item(VARIANT name, VARIANT index, IDispatch** pdisp) {
  // A form looks its fields up by name in its own index rather than walking them.
  return CollectionItem(document(), node().Elements(), name, index, pdisp,
                        [this](const std::string& wanted) { return node().ElementsNamed(wanted); });
}
