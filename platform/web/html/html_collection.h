// Element collections: a fixed list of element nodes (the tree's shape never changes after
// parsing) served as IHTMLElementCollection, and the item lookup that forms and selects share.
#pragma once

#include <vector>

#include "platform/web/html/html_document.h"

// item(name, index) over `nodes`: name VT_I4 is a position; name VT_BSTR matches ids and
// names, and then index VT_I4 picks among the matches, else one match is the element and
// several a collection of them. Nothing found: S_OK with null. Other kinds: E_INVALIDARG.
HRESULT CollectionItem(HtmlDocument& document, const std::vector<Node*>& nodes, const VARIANT& name,
                       const VARIANT& index, IDispatch** result);

HRESULT MakeCollection(HtmlDocument& document, std::vector<Node*> nodes, IHTMLElementCollection** result);
