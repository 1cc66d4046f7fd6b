// A form: IHTMLFormElement, which is also the collection of its fields.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlFormElement final : public ElementOf<HtmlFormElement, IHTMLFormElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLFormElement
  HRESULT get_action(BSTR* p) override;
  HRESULT get_method(BSTR* p) override;
  HRESULT get_elements(IDispatch** p) override;
  HRESULT get_name(BSTR* p) override;
  HRESULT get_length(LONG* p) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) override;
};
