// Element collections: a fixed list of element nodes (the tree's shape never changes after
// parsing) served as IHTMLElementCollection, and the item lookup that forms and selects share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/web/html/html_document.h"

// The nodes of a collection whose id or whose name is `name`, in collection order.
using NamedNodes = std::function<std::vector<Node*>(const std::string& name)>;

// item(name, index) over `nodes`: name VT_I4 is a position; name VT_BSTR matches ids and
// names (found by `named` when given, else by a walk over `nodes`), and then index VT_I4
// picks among the matches, else one match is the element and several a collection of
// them. Nothing found: S_OK with null. Other kinds: E_INVALIDARG.
HRESULT CollectionItem(HtmlDocument& document, const std::vector<Node*>& nodes, const VARIANT& name,
                       const VARIANT& index, IDispatch** result, const NamedNodes& named = nullptr);

HRESULT MakeCollection(HtmlDocument& document, std::vector<Node*> nodes, IHTMLElementCollection** result);
