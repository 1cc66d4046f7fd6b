/*
 * Serves an image element to COM callers: kImg describes the readable properties by name and id,
 * DispatchTargets joins that table to the object, and the getters hand text read from the node to
 * PutText.
 */
#include "platform/web/html/html_image_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kDispidSrc;
using element_descriptions::Describe;

// IHTMLImgElement
constexpr MethodDescription kImgGets[] = {{"href", 1005, {}, kBstr},
                                          {"alt", 1008, {}, kBstr},
                                          {"src", kDispidSrc, {}, kBstr},
                                          {"name", kDispidName, {}, kBstr}};
// Same order as kImgGets, so index 2 is src in both; a property added to one table goes at the
// same place in the other.
constexpr MethodAdapter kImgGetAdapters[] = {
    AdaptHtml<&IHTMLImgElement::get_href>(), AdaptHtml<&IHTMLImgElement::get_alt>(),
    AdaptHtml<&IHTMLImgElement::get_src>(), AdaptHtml<&IHTMLImgElement::get_name>()};
constexpr auto kImgGetDescription = Describe<IHTMLImgElement>("IHTMLImgElement", kImgGets);
// Empty, as no property of this interface can be set by name.
constexpr auto kImgPutDescription = Describe<IHTMLImgElement>("IHTMLImgElement", {});
constexpr DescribedInterface kImg{kImgGetDescription, kImgGetAdapters, kImgPutDescription, {}};

}  // namespace

size_t HtmlImageElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kImg, static_cast<IHTMLImgElement*>(this)};
  return 2;
}

// Src() backs this getter and get_src, so the two give the same text.
HRESULT HtmlImageElement::get_href(BSTR* p) { return PutText(p, node().Src()); }
HRESULT HtmlImageElement::get_alt(BSTR* p) { return PutText(p, node().GetAttribute("alt")); }
HRESULT HtmlImageElement::get_src(BSTR* p) { return PutText(p, node().Src()); }
HRESULT HtmlImageElement::get_name(BSTR* p) { return PutText(p, node().Name()); }
