// An embedded object: IHTMLEmbedElement.
#pragma once

#include "platform/web/html/html_element.h"

// ElementOf brings QueryInterface and the constructor, so only the getters and the dispatch
// targets are left to add.
class HtmlEmbedElement final : public ElementOf<HtmlEmbedElement, IHTMLEmbedElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  // IHTMLEmbedElement
  HRESULT get_src(BSTR* p) override;
  HRESULT get_name(BSTR* p) override;
};
