/*
 * Gives an embed element's address and name, read from its node at each call, both through
 * IHTMLEmbedElement itself and by name through the tables below.
 */
#include "platform/web/html/html_embed_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kDispidSrc;
using element_descriptions::Describe;

// IHTMLEmbedElement
constexpr MethodDescription kEmbedGets[] = {{"src", kDispidSrc, {}, kBstr}, {"name", kDispidName, {}, kBstr}};
// In the order of kEmbedGets, src and then name. The two arrays have to stay in step.
constexpr MethodAdapter kEmbedGetAdapters[] = {AdaptHtml<&IHTMLEmbedElement::get_src>(),
                                               AdaptHtml<&IHTMLEmbedElement::get_name>()};
constexpr auto kEmbedGetDescription = Describe<IHTMLEmbedElement>("IHTMLEmbedElement", kEmbedGets);
constexpr auto kEmbedPutDescription = Describe<IHTMLEmbedElement>("IHTMLEmbedElement", {});
constexpr DescribedInterface kEmbed{kEmbedGetDescription, kEmbedGetAdapters, kEmbedPutDescription, {}};

}  // namespace

size_t HtmlEmbedElement::DispatchTargets(DispatchTarget* targets) {
  // The shared IHTMLElement target has to come first, and the count returned has to match the
  // entries filled.
  targets[0] = ElementTarget();
  targets[1] = {&kEmbed, static_cast<IHTMLEmbedElement*>(this)};
  return 2;
}

HRESULT HtmlEmbedElement::get_src(BSTR* p) { return PutText(p, node().Src()); }
HRESULT HtmlEmbedElement::get_name(BSTR* p) { return PutText(p, node().Name()); }
