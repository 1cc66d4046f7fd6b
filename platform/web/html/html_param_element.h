// A parameter of an embedded object: IHTMLParamElement.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlParamElement final : public ElementOf<HtmlParamElement, IHTMLParamElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLParamElement
  HRESULT get_name(BSTR* p) override;
  // As written: a parameter's value need not be an address.
  HRESULT get_value(BSTR* p) override;
};
