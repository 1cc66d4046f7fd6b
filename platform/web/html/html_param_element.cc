/*
 * Gives COM callers read access to the name and value of a param node. Two parallel tables
 * describe the getters, and DispatchTargets offers them next to the shared element target.
 */
#include "platform/web/html/html_param_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::Describe;

// IHTMLParamElement
constexpr MethodDescription kParamGets[] = {{"name", 1003, {}, kBstr}, {"value", 1001, {}, kBstr}};
constexpr MethodAdapter kParamGetAdapters[] = {AdaptHtml<&IHTMLParamElement::get_name>(),
                                               AdaptHtml<&IHTMLParamElement::get_value>()};
constexpr auto kParamGetDescription = Describe<IHTMLParamElement>("IHTMLParamElement", kParamGets);
// The empty list means that no property can be assigned through this description, and kParam
// accordingly has no put adapters.
constexpr auto kParamPutDescription = Describe<IHTMLParamElement>("IHTMLParamElement", {});
constexpr DescribedInterface kParam{kParamGetDescription, kParamGetAdapters, kParamPutDescription, {}};

}  // namespace

size_t HtmlParamElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kParam, static_cast<IHTMLParamElement*>(this)};
  return 2;
}

HRESULT HtmlParamElement::get_name(BSTR* p) { return PutText(p, node().Name()); }
HRESULT HtmlParamElement::get_value(BSTR* p) { return PutText(p, node().GetAttribute("value")); }
