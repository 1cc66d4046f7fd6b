// The body element: IHTMLBodyElement, whose text range spans the body's contents.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlBodyElement final : public ElementOf<HtmlBodyElement, IHTMLBodyElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLBodyElement
  HRESULT createTextRange(IHTMLTxtRange** range) override;
};
