/*
 * Turns markup into a Document and answers questions about the whole of it. Parse makes the bytes
 * valid, limits the nesting, lets TreeBuilder fill the tree and its lists, and only then settles
 * the base address, which needs the finished element list. The lookups scan that list from the
 * front, so results keep document order and the first match wins.
 */
#include "platform/web/dom/document.h"

#include <algorithm>

#include "platform/base/file.h"
#include "platform/base/text.h"
#include "platform/web/dom/html_serializer.h"
#include "platform/web/dom/nesting_limit.h"
#include "platform/web/dom/tree_builder.h"
#include "platform/web/dom/url_resolver.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A space is owed only once something has been written and is paid just before the next visible
// character, so runs at either end vanish: "  a \n b " gives "a b".
std::string CollapseSpaces(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (IsSpace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::shared_ptr<Document> Document::Parse(std::string_view html, std::string url) {
  std::shared_ptr<Document> document(new Document);
  document->url_ = std::move(url);
  // Valid markup, the usual case, is parsed where it lies rather than copied.
  std::string sanitized;
  // Views either the caller's bytes or `sanitized`; the assignment below yields that string
  // itself, not a temporary, so the view still holds during Build.
  std::string_view valid = html;
  if (!IsValidUtf8(html)) valid = sanitized = SanitizeUtf8(html);
  std::optional<std::string> limited = LimitNesting(valid);
  TreeBuilder::Build(*document, limited ? *limited : valid);

  document->base_url_ = document->url_;
  for (Node* element : document->all_) {
    if (element->Kind() == ElementKind::kBase && element->HasAttribute("href")) {
      document->base_url_ = ResolveUrl(document->url_, element->GetAttribute("href"));
      break;
    }
  }
  return document;
}

Document::~Document() = default;

std::string Document::Title() const {
  for (Node* element : all_) {
    if (element->Kind() != ElementKind::kTitle) continue;
    std::string text;
    for (Node* child : element->Children())
      if (child->IsText()) text.append(child->Data());
    return CollapseSpaces(text);
  }
  return {};
}

Node* Document::GetElementById(std::string_view id) const {
  // Without this an element written with id="" would be found.
  if (id.empty()) return nullptr;
  for (Node* element : all_)
    if (const std::string* value = element->FindAttribute("id"); value && *value == id) return element;
  return nullptr;
}

std::vector<Node*> Document::ElementsOfKind(ElementKind kind) const {
  std::vector<Node*> found;
  std::copy_if(all_.begin(), all_.end(), std::back_inserter(found), [&](Node* e) { return e->Kind() == kind; });
  return found;
}

std::vector<Node*> Document::Frames() const {
  std::vector<Node*> found;
  std::copy_if(all_.begin(), all_.end(), std::back_inserter(found), [](Node* e) {
    return e->Kind() == ElementKind::kFrame || e->Kind() == ElementKind::kIFrame;
  });
  return found;
}

std::string Document::Serialize() const {
  std::string out;
  SerializeHtml(Root(), false, nullptr, out);
  return out;
}

DWORD Document::SaveAs(const std::string& path) const {
  return ReplaceFileAtomically(path, Serialize());
}
