// An option of a select: IHTMLOptionElement.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlOptionElement final : public ElementOf<HtmlOptionElement, IHTMLOptionElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLOptionElement
  HRESULT put_selected(VARIANT_BOOL v) override;
  HRESULT get_selected(VARIANT_BOOL* p) override;
  HRESULT get_value(BSTR* p) override;
  HRESULT get_index(LONG* p) override;
  HRESULT get_text(BSTR* p) override;
  // The form of the option's select.
  HRESULT get_form(IHTMLFormElement** p) override;
};
