// The document's selection as IHTMLSelectionObject, and text ranges (IHTMLTxtRange) over a
// stretch of the document between two boundary points.
#pragma once

#include "platform/web/html/html_document.h"

HRESULT MakeSelection(HtmlDocument& document, IHTMLSelectionObject** result);
// A range from `start` to `end` (both null: an empty range).
HRESULT MakeTextRange(HtmlDocument& document, Boundary start, Boundary end, IHTMLTxtRange** result);
