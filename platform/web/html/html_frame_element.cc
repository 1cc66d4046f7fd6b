/*
 * Serves a frame or inline frame element to COM callers, both through the vtable and by name
 * through IDispatch. DispatchTargets pairs the common element target with a table for
 * IHTMLFrameBase, whose getters read the address and the name from the node. QueryInterface sends
 * the browser IIDs to the document and leaves the rest to ElementOf, while Answers narrows the two
 * tag interfaces to one.
 */
#include "platform/web/html/html_frame_element.h"

#include "platform/web/html/element_descriptions.h"

namespace {

using enum ValueKind;
using element_descriptions::kDispidName;
using element_descriptions::kDispidSrc;
using element_descriptions::Describe;

// The browser interfaces a frame element hands on to its frame's browser object.
constexpr IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
constexpr IID kIidWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIidWebBrowser = {0xEAB22AC1, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};

bool IsBrowserIid(REFIID iid) { return iid == kIidWebBrowser2 || iid == kIidWebBrowserApp || iid == kIidWebBrowser; }

// IHTMLFrameBase
constexpr MethodDescription kFrameBaseGets[] = {{"src", kDispidSrc, {}, kBstr}, {"name", kDispidName, {}, kBstr}};
// Same order as kFrameBaseGets: src, then name.
constexpr MethodAdapter kFrameBaseGetAdapters[] = {AdaptHtml<&IHTMLFrameBase::get_src>(),
                                                   AdaptHtml<&IHTMLFrameBase::get_name>()};
constexpr auto kFrameBaseGetDescription = Describe<IHTMLFrameBase>("IHTMLFrameBase", kFrameBaseGets);
constexpr auto kFrameBasePutDescription = Describe<IHTMLFrameBase>("IHTMLFrameBase", {});
constexpr DescribedInterface kFrameBase{kFrameBaseGetDescription, kFrameBaseGetAdapters, kFrameBasePutDescription, {}};

}  // namespace

// The array must have room for two entries, since no length is passed in.
size_t HtmlFrameElement::DispatchTargets(DispatchTarget* targets) {
  targets[0] = ElementTarget();
  targets[1] = {&kFrameBase, static_cast<IHTMLFrameBase*>(this)};
  return 2;
}

HRESULT HtmlFrameElement::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // Tested before ElementOf is asked, because the browser interfaces are not among this class's
  // bases.
  if (IsBrowserIid(iid)) return document().FrameBrowser(&node(), iid, object);
  return ElementOf::QueryInterface(iid, object);
}

bool HtmlFrameElement::Answers(REFIID iid) const {
  // The class inherits both tag interfaces, so the tag has to decide: for a kFrame node this IID
  // gives true and the IHTMLIFrameElement one gives false.
  if (iid == IHTMLFrameElement::kIid) return node().Kind() == ElementKind::kFrame;
  if (iid == IHTMLIFrameElement::kIid) return node().Kind() == ElementKind::kIFrame;
  return true;
}

HRESULT HtmlFrameElement::get_src(BSTR* p) { return PutText(p, node().Src()); }
HRESULT HtmlFrameElement::get_name(BSTR* p) { return PutText(p, node().Name()); }
