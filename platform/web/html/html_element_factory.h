// Making the element object of a node: the class of its kind, chosen by its tag (a body,
// form, input, select, option, text area, frame or inline frame, image, anchor, embed or
// param), or for any other tag an element that answers IHTMLElement only.
#pragma once

#include "platform/web/html/html_element.h"

// A new element object of `node` in `document`, with one reference for the caller. The
// document keeps it in its table of element objects (HtmlDocument::ElementDispatch).
ComPtr<HtmlElement> MakeElementObject(HtmlDocument& document, Node& node);
