// An input: IHTMLInputElement, and by its type either IHTMLInputTextElement (text,
// password, email, search, tel, url, number) or IHTMLOptionButtonElement (every other
// type; callers check for "checkbox" or "radio").
#pragma once

#include "platform/web/html/html_element.h"

class HtmlInputElement final
    : public ElementOf<HtmlInputElement, IHTMLInputElement, IHTMLInputTextElement, IHTMLOptionButtonElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // Refuses the one of the text and option-button interfaces that the type is not.
  bool Answers(REFIID iid) const;

  // IHTMLInputElement, IHTMLInputTextElement and IHTMLOptionButtonElement
  HRESULT get_type(BSTR* p) override;
  HRESULT put_value(BSTR v) override;
  HRESULT get_value(BSTR* p) override;
  HRESULT get_name(BSTR* p) override;
  HRESULT put_status(VARIANT_BOOL v) override;
  HRESULT get_status(VARIANT_BOOL* p) override;
  HRESULT get_form(IHTMLFormElement** p) override;
  HRESULT put_checked(VARIANT_BOOL v) override;
  HRESULT get_checked(VARIANT_BOOL* p) override;
  HRESULT get_src(BSTR* p) override;
};
