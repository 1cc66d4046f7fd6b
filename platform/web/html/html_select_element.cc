/*
 * Lets COM callers read a select node and treat the same object as the collection of its options.
 * The getters are described in tables that DispatchTargets publishes beside the shared element
 * target, and there are no setters. Length, selected index and item take the option list from the
 * node at the time of the call, so no copy is kept here that could go stale.
 */
#include "platform/web/html/html_select_element.h"

#include <vector>

#include "platform/web/html/element_descriptions.h"
#include "platform/web/html/html_collection.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kDispidForm;
using element_descriptions::kItemParams;
using element_descriptions::kFormIid;
using element_descriptions::Describe;

// IHTMLSelectElement
constexpr MethodDescription kSelectGets[] = {
    {"multiple", 1002, {}, kBool},      {"name", kDispidName, {}, kBstr},  {"options", 1003, {}, kDispatch},
    {"selectedIndex", 1010, {}, kI4},   {"type", 1012, {}, kBstr},         {"value", 1011, {}, kBstr},
    {"form", kDispidForm, {}, kDispatch, kFormIid}, {"length", 1500, {}, kI4}, {"item", 0, kItemParams, kDispatch}};
// Must follow the order of kSelectGets, item included, since nothing in an adapter names its
// entry.
constexpr MethodAdapter kSelectGetAdapters[] = {
    AdaptHtml<&IHTMLSelectElement::get_multiple>(), AdaptHtml<&IHTMLSelectElement::get_name>(),
    AdaptHtml<&IHTMLSelectElement::get_options>(),  AdaptHtml<&IHTMLSelectElement::get_selectedIndex>(),
    AdaptHtml<&IHTMLSelectElement::get_type>(),     AdaptHtml<&IHTMLSelectElement::get_value>(),
    AdaptHtml<&IHTMLSelectElement::get_form>(),     AdaptHtml<&IHTMLSelectElement::get_length>(),
    AdaptHtml<&IHTMLSelectElement::item>()};
constexpr auto kSelectGetDescription = Describe<IHTMLSelectElement>("IHTMLSelectElement", kSelectGets);
constexpr auto kSelectPutDescription = Describe<IHTMLSelectElement>("IHTMLSelectElement", {});
constexpr DescribedInterface kSelect{kSelectGetDescription, kSelectGetAdapters, kSelectPutDescription, {}};

}  // namespace

size_t HtmlSelectElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kSelect, static_cast<IHTMLSelectElement*>(this)};
  return 2;
}

HRESULT HtmlSelectElement::get_multiple(VARIANT_BOOL* p) { return PutBool(p, node().Multiple()); }
HRESULT HtmlSelectElement::get_name(BSTR* p) { return PutText(p, node().Name()); }

HRESULT HtmlSelectElement::get_options(IDispatch** p) {
  if (p == nullptr) return E_POINTER;
  // No separate collection object exists: QueryInterface on the select itself adds the reference
  // that the caller must release.
  return QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
}

HRESULT HtmlSelectElement::get_selectedIndex(LONG* p) {
  if (p == nullptr) return E_POINTER;
  const std::vector<Node*>& options = node().Options();
  *p = -1;
  // Stops at the first selected option: with options 1 and 3 selected in a multiple select the
  // result is 1. If none is selected, or the list is empty, -1 stays.
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i]->Selected()) {
      *p = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

HRESULT HtmlSelectElement::get_type(BSTR* p) { return PutText(p, node().Type()); }
HRESULT HtmlSelectElement::get_value(BSTR* p) { return PutText(p, node().Value()); }
HRESULT HtmlSelectElement::get_form(IHTMLFormElement** p) { return FormObject(node().Form(), p); }

HRESULT HtmlSelectElement::get_length(LONG* p) {
  if (p == nullptr) return E_POINTER;
  *p = static_cast<LONG>(node().Options().size());
  return S_OK;
}

HRESULT HtmlSelectElement::item(VARIANT name, VARIANT index, IDispatch** pdisp) {
  // Name and index are interpreted by CollectionItem, over the same list that get_selectedIndex
  // counts through.
  return CollectionItem(document(), node().Options(), name, index, pdisp);
}
