/*
 * Chooses the class of a new element object by the node's Kind() and builds it over the document
 * and the node. Kinds without a class of their own become a PlainElement, whose one dispatch
 * target is IHTMLElement. Frames and inline frames share a class, as do inputs of every type, and
 * telling those apart is left to the class.
 */
#include "platform/web/html/html_element_factory.h"

#include "platform/web/html/html_anchor_element.h"
#include "platform/web/html/html_body_element.h"
#include "platform/web/html/html_embed_element.h"
#include "platform/web/html/html_form_element.h"
#include "platform/web/html/html_frame_element.h"
#include "platform/web/html/html_image_element.h"
#include "platform/web/html/html_input_element.h"
#include "platform/web/html/html_option_element.h"
#include "platform/web/html/html_param_element.h"
#include "platform/web/html/html_select_element.h"
#include "platform/web/html/html_text_area_element.h"

namespace {

// Any element of no kind of its own (div, span, p, ...).
class PlainElement final : public ElementOf<PlainElement> {
 public:
  using ElementOf::ElementOf;

  // The result is the number of entries filled: here only the shared target that each kind puts
  // first.
  size_t DispatchTargets(DispatchTarget* targets) {
    targets[0] = ElementTarget();
    return 1;
  }
};

// Turns the pointer to the kind's own class into one to the common base, so that every case of the
// switch below returns the same type.
template <class Kind>
ComPtr<HtmlElement> Make(HtmlDocument& document, Node& node) {
  return ComPtr<HtmlElement>(MakeComObject<Kind>(document, node));
}

}  // namespace

ComPtr<HtmlElement> MakeElementObject(HtmlDocument& document, Node& node) {
  switch (node.Kind()) {
    case ElementKind::kBody: return Make<HtmlBodyElement>(document, node);
    case ElementKind::kForm: return Make<HtmlFormElement>(document, node);
    case ElementKind::kInput: return Make<HtmlInputElement>(document, node);
    case ElementKind::kSelect: return Make<HtmlSelectElement>(document, node);
    case ElementKind::kOption: return Make<HtmlOptionElement>(document, node);
    case ElementKind::kTextArea: return Make<HtmlTextAreaElement>(document, node);
    case ElementKind::kFrame:
    case ElementKind::kIFrame: return Make<HtmlFrameElement>(document, node);
    case ElementKind::kImage: return Make<HtmlImageElement>(document, node);
    case ElementKind::kAnchor: return Make<HtmlAnchorElement>(document, node);
    case ElementKind::kEmbed: return Make<HtmlEmbedElement>(document, node);
    case ElementKind::kParam: return Make<HtmlParamElement>(document, node);
    // A kind without a case ends up here, so a new element class answers its own interfaces only
    // once it has a case above.
    default: return Make<PlainElement>(document, node);
  }
}
