/*
 * Exposes an option node to COM callers through IHTMLOptionElement, either directly or by
 * dispatch. Constant tables describe the getters and the one setter, and DispatchTargets hands
 * them out after the shared element target. The methods keep no state of their own: they read or
 * write the node, and index and form first go up to the select that holds the option.
 */
#include "platform/web/html/html_option_element.h"

#include <vector>

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kBoolValue;
using element_descriptions::kFormIid;
using element_descriptions::Describe;

// IHTMLOptionElement
constexpr MethodDescription kOptionGets[] = {
    {"selected", 1001, {}, kBool}, {"value", 1002, {}, kBstr}, {"index", 1005, {}, kI4},
    {"text", 1006, {}, kBstr},     {"form", 1009, {}, kDispatch, kFormIid}};
// Same order as kOptionGets: an adapter carries no name or id, so a new getter needs the same
// position in both tables.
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

}  // namespace

size_t HtmlOptionElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kOption, static_cast<IHTMLOptionElement*>(this)};
  return 2;
}

HRESULT HtmlOptionElement::put_selected(VARIANT_BOOL v) {
  // VARIANT_TRUE is -1, but testing against VARIANT_FALSE lets 1 or another nonzero value select
  // the option too.
  node().PutSelected(v != VARIANT_FALSE);
  return S_OK;
}

HRESULT HtmlOptionElement::get_selected(VARIANT_BOOL* p) { return PutBool(p, node().Selected()); }
HRESULT HtmlOptionElement::get_value(BSTR* p) { return PutText(p, node().Value()); }

HRESULT HtmlOptionElement::get_index(LONG* p) {
  if (p == nullptr) return E_POINTER;
  *p = 0;
  // The position is searched for among the select's options, so the third of three gives 2. An
  // option outside a select keeps the 0 set above, the same answer as for a first option.
  if (Node* select = node().SelectOf()) {
    const std::vector<Node*>& options = select->Options();
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i] == &node()) *p = static_cast<LONG>(i);
  }
  return S_OK;
}

HRESULT HtmlOptionElement::get_text(BSTR* p) { return PutText(p, node().Text()); }

HRESULT HtmlOptionElement::get_form(IHTMLFormElement** p) {
  Node* select = node().SelectOf();
  return FormObject(select ? select->Form() : node().Form(), p);
}
