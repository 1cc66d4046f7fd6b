// A link or named anchor: IHTMLAnchorElement.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlAnchorElement final : public ElementOf<HtmlAnchorElement, IHTMLAnchorElement> {
 public:
  using ElementOf::ElementOf;

  // Fills the first two entries of the caller's array, which must have room for them, and returns
  // that count.
  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLAnchorElement
  HRESULT get_href(BSTR* p) override;
  HRESULT get_target(BSTR* p) override;
  HRESULT get_name(BSTR* p) override;
};
