// An image: IHTMLImgElement.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlImageElement final : public ElementOf<HtmlImageElement, IHTMLImgElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLImgElement
  // The address of the picture itself, as src.
  HRESULT get_href(BSTR* p) override;
  HRESULT get_alt(BSTR* p) override;
  HRESULT get_src(BSTR* p) override;
  HRESULT get_name(BSTR* p) override;
};
