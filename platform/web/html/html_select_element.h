// A select: IHTMLSelectElement, which is also the collection of its options.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlSelectElement final : public ElementOf<HtmlSelectElement, IHTMLSelectElement> {
 public:
  using ElementOf::ElementOf;

  // Fills two entries, so the array passed in must have room for both.
  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLSelectElement
  HRESULT get_multiple(VARIANT_BOOL* p) override;
  HRESULT get_name(BSTR* p) override;
  // Returns this same object, so a reference held on the options keeps the select alive as well.
  HRESULT get_options(IDispatch** p) override;
  HRESULT get_selectedIndex(LONG* p) override;
  HRESULT get_type(BSTR* p) override;
  HRESULT get_value(BSTR* p) override;
  HRESULT get_form(IHTMLFormElement** p) override;
  HRESULT get_length(LONG* p) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) override;
};
