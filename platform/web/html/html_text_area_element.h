// A text area: IHTMLTextAreaElement.
#pragma once

#include "platform/web/html/html_element.h"

// Serves IHTMLTextAreaElement from the model's node, with constructors taken from ElementOf;
// DispatchTargets adds this interface to the common element members for calls by name.
class HtmlTextAreaElement final : public ElementOf<HtmlTextAreaElement, IHTMLTextAreaElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLTextAreaElement
  HRESULT get_type(BSTR* p) override;
  HRESULT put_value(BSTR v) override;
  HRESULT get_value(BSTR* p) override;
  HRESULT get_name(BSTR* p) override;
  HRESULT get_form(IHTMLFormElement** p) override;
};
