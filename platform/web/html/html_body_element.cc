/*
 * Makes the body's text range available directly and by DISPID. Dispatch reaches createTextRange
 * through the adapter table, and the range itself is built by MakeTextRange from two positions in
 * the body's node.
 */
#include "platform/web/html/html_body_element.h"

#include "platform/web/html/element_descriptions.h"
#include "platform/web/html/html_selection.h"

namespace {

using enum ValueKind;
using element_descriptions::Describe;

// IHTMLBodyElement
constexpr MethodDescription kBodyGets[] = {{"createTextRange", 2007, {}, kDispatch, &IHTMLTxtRange::kIid}};
constexpr MethodAdapter kBodyGetAdapters[] = {AdaptHtml<&IHTMLBodyElement::createTextRange>()};
constexpr auto kBodyGetDescription = Describe<IHTMLBodyElement>("IHTMLBodyElement", kBodyGets);
constexpr auto kBodyPutDescription = Describe<IHTMLBodyElement>("IHTMLBodyElement", {});
constexpr DescribedInterface kBody{kBodyGetDescription, kBodyGetAdapters, kBodyPutDescription, {}};

}  // namespace

size_t HtmlBodyElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kBody, static_cast<IHTMLBodyElement*>(this)};
  return 2;
}

HRESULT HtmlBodyElement::createTextRange(IHTMLTxtRange** range) {
  if (range == nullptr) return E_POINTER;
  *range = nullptr;
  // The offsets count child nodes, not characters: a body with three children gives 0 to 3, and an
  // empty one gives 0 to 0.
  return MakeTextRange(document(), {&node(), 0}, {&node(), node().Children().size()}, range);
}
