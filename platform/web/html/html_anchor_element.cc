/*
 * Exposes a link's address, target and name both through the COM interface and by DISPID through
 * IDispatch. The constant tables tie each DISPID to a getter, and DispatchTargets offers them next
 * to the targets common to all elements. The getters read the node at each call and keep no copy.
 */
#include "platform/web/html/html_anchor_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::Describe;

// IHTMLAnchorElement
constexpr MethodDescription kAnchorGets[] = {
    {"href", 0, {}, kBstr}, {"target", 1003, {}, kBstr}, {"name", kDispidName, {}, kBstr}};
// Must stay in the order of kAnchorGets: an adapter carries no DISPID, so its position is what
// links it to a row.
constexpr MethodAdapter kAnchorGetAdapters[] = {AdaptHtml<&IHTMLAnchorElement::get_href>(),
                                                AdaptHtml<&IHTMLAnchorElement::get_target>(),
                                                AdaptHtml<&IHTMLAnchorElement::get_name>()};
constexpr auto kAnchorGetDescription = Describe<IHTMLAnchorElement>("IHTMLAnchorElement", kAnchorGets);
constexpr auto kAnchorPutDescription = Describe<IHTMLAnchorElement>("IHTMLAnchorElement", {});
constexpr DescribedInterface kAnchor{kAnchorGetDescription, kAnchorGetAdapters, kAnchorPutDescription, {}};

}  // namespace

size_t HtmlAnchorElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kAnchor, static_cast<IHTMLAnchorElement*>(this)};
  return 2;
}

HRESULT HtmlAnchorElement::get_href(BSTR* p) { return PutText(p, node().Href()); }
HRESULT HtmlAnchorElement::get_target(BSTR* p) { return PutText(p, node().GetAttribute("target")); }
HRESULT HtmlAnchorElement::get_name(BSTR* p) { return PutText(p, node().Name()); }
