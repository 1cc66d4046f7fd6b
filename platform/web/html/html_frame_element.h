// A frame or an inline frame: IHTMLFrameBase, and IHTMLFrameElement or IHTMLIFrameElement
// by its tag. It also answers for the frame's own browser (IWebBrowser2, IWebBrowserApp,
// IWebBrowser), which the document's frame hook gives.
#pragma once

#include "platform/web/html/html_element.h"

class HtmlFrameElement final
    : public ElementOf<HtmlFrameElement, IHTMLFrameBase, IHTMLFrameElement, IHTMLIFrameElement> {
 public:
  using ElementOf::ElementOf;

  size_t DispatchTargets(DispatchTarget* targets);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  // Refuses the one of the frame and inline frame interfaces that the tag is not.
  bool Answers(REFIID iid) const;

  // IHTMLFrameBase
  HRESULT get_src(BSTR* p) override;
  HRESULT get_name(BSTR* p) override;
};
