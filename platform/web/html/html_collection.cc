/*
 * Serves ordered lists of elements that can be looked up by position, id, name or tag.
 * HtmlCollection passes item on to CollectionItem, which picks from a node list and, when a name
 * has several matches, wraps them through MakeCollection in a new collection with the same
 * lookups. A lookup that finds nothing succeeds with a null result; an argument of the wrong type
 * fails with E_INVALIDARG.
 */
#include "platform/web/html/html_collection.h"

#include "platform/base/text.h"
#include "platform/web/html/html_dispatch.h"

namespace {

using enum ValueKind;
using enum Direction;

constexpr ParameterDescription kItemParams[] = {{"name", kVariant, kIn}, {"index", kVariant, kIn}};
constexpr ParameterDescription kTagsParams[] = {{"tagName", kVariant, kIn}};
constexpr MethodDescription kGets[] = {
    {"length", 1500, {}, kI4},
    {"item", 0, kItemParams, kDispatch},
    {"tags", 1502, kTagsParams, kDispatch},
};
// Same order as kGets, since rows and adapters are matched by position.
constexpr MethodAdapter kGetAdapters[] = {
    AdaptHtml<&IHTMLElementCollection::get_length>(),
    AdaptHtml<&IHTMLElementCollection::item>(),
    AdaptHtml<&IHTMLElementCollection::tags>(),
};
constexpr InterfaceDescription kGetDescription{"IHTMLElementCollection", IHTMLElementCollection::kIid, kGets};
constexpr InterfaceDescription kPutDescription{"IHTMLElementCollection", IHTMLElementCollection::kIid, {}};
constexpr DescribedInterface kDescribed{kGetDescription, kGetAdapters, kPutDescription, {}};

// A VARIANT's own value, past a VT_BYREF | VT_VARIANT wrapper.
const VARIANT& Unwrapped(const VARIANT& v) {
  return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal ? *v.pvarVal : v;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A fixed list: the nodes are copied in at creation, so later changes to the document do not add
// or remove entries. It holds a reference to the document, which item and tags need to make their
// results.
class HtmlCollection final : public HtmlDispatchObject<HtmlCollection, IHTMLElementCollection> {
 public:
  HtmlCollection(HtmlDocument& document, std::vector<Node*> nodes) : document_(&document), nodes_(std::move(nodes)) {}

  size_t DispatchTargets(DispatchTarget* targets) {
    targets[0] = {&kDescribed, static_cast<IHTMLElementCollection*>(this)};
    return 1;
  }

  HRESULT get_length(LONG* p) override {
    if (p == nullptr) return E_POINTER;
    *p = static_cast<LONG>(nodes_.size());
    return S_OK;
  }
  HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) override {
    return CollectionItem(*document_.Get(), nodes_, name, index, pdisp);
  }
  HRESULT tags(VARIANT tag_name, IDispatch** pdisp) override {
    if (pdisp == nullptr) return E_POINTER;
    *pdisp = nullptr;
    const VARIANT& tag = Unwrapped(tag_name);
    if (tag.vt != VT_BSTR) return E_INVALIDARG;
    // Tag names match whatever case the caller uses for ASCII letters: "DIV" becomes "div" before
    // it is compared with LocalName.
    std::string wanted = AsciiLower(Utf16ToUtf8(BstrView(tag.bstrVal)));
    std::vector<Node*> matching;
    for (Node* node : nodes_)
      if (node->LocalName() == wanted) matching.push_back(node);
    ComPtr<IHTMLElementCollection> collection;
    HRESULT hr = MakeCollection(*document_.Get(), std::move(matching), collection.Receive());
    // Detach hands the new collection's reference to the caller, who must release it. No match
    // still gives a collection, of length 0, and not null.
    if (SUCCEEDED(hr)) *pdisp = collection.Detach();
    return hr;
  }

 private:
  ComPtr<HtmlDocument> document_;
  std::vector<Node*> nodes_;
};

}  // namespace

// Looks up by number or by string in the name argument. A given named function replaces the scan
// of nodes for string lookups, but numbers still index nodes.
HRESULT CollectionItem(HtmlDocument& document, const std::vector<Node*>& nodes, const VARIANT& name_arg,
                       const VARIANT& index_arg, IDispatch** result, const NamedNodes& named) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  const VARIANT& name = Unwrapped(name_arg);
  const VARIANT& index = Unwrapped(index_arg);
  if (name.vt == VT_I4) {
    // With three nodes, 3 or -1 returns S_OK and leaves the result null. The sign is tested first
    // because the cast would turn a negative number into a huge one.
    if (name.lVal < 0 || static_cast<size_t>(name.lVal) >= nodes.size()) return S_OK;
    return document.ElementDispatch(nodes[name.lVal], result);
  }
  if (name.vt != VT_BSTR) return E_INVALIDARG;
  std::string wanted = Utf16ToUtf8(BstrView(name.bstrVal));
  std::vector<Node*> matching;
  if (named) {
    matching = named(wanted);
  } else {
    for (Node* node : nodes)
      if (node->Id() == wanted || node->Name() == wanted) matching.push_back(node);
  }
  // The index counts among the matches, not the whole list: with two elements named "x", index 1
  // gives the second. An index of another type counts as not given.
  if (index.vt == VT_I4) {
    if (index.lVal < 0 || static_cast<size_t>(index.lVal) >= matching.size()) return S_OK;
    return document.ElementDispatch(matching[index.lVal], result);
  }
  if (matching.empty()) return S_OK;
  // A single match comes back as the element itself; two or more come back as a collection, so
  // callers must be ready for either.
  if (matching.size() == 1) return document.ElementDispatch(matching.front(), result);
  ComPtr<IHTMLElementCollection> collection;
  HRESULT hr = MakeCollection(document, std::move(matching), collection.Receive());
  if (SUCCEEDED(hr)) *result = collection.Detach();
  return hr;
}

// The caller receives the one reference to the new collection; an empty node list is allowed.
HRESULT MakeCollection(HtmlDocument& document, std::vector<Node*> nodes, IHTMLElementCollection** result) {
  if (result == nullptr) return E_POINTER;
  *result = MakeComObject<HtmlCollection>(document, std::move(nodes)).Detach();
  return S_OK;
}
