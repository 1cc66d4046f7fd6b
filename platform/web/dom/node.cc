/*
 * Reads and edits an element's attributes by name, ignoring ASCII case, and derives markup, text
 * and absolute URLs from the node. Edits that can change a form's fields also raise a version
 * counter on the owning document, while rendering is left to the serializer and text functions.
 */
#include "platform/web/dom/node.h"

#include "platform/web/dom/document.h"
#include "platform/web/dom/html_serializer.h"
#include "platform/web/dom/html_text.h"
#include "platform/web/dom/url_resolver.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The attributes that decide which elements are a form's fields and their names.
bool DecidesFields(std::string_view name) {
  return SameName(name, "id") || SameName(name, "name") || SameName(name, "type") || SameName(name, "form");
}

}  // namespace

const std::string& Node::NoName() {
  static const std::string empty;
  return empty;
}

// Allocates on first use, even through a const node; until then the pointer stays empty.
Node::Extra& Node::MutableExtra() const {
  if (!extra_) extra_ = std::make_unique<Extra>();
  return *extra_;
}

std::string Node::TagName() const {
  std::string upper = *name_;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Null means absent, as opposed to present but empty. The pointer leads into the attribute list,
// so adding or removing attributes can invalidate it.
const std::string* Node::FindAttribute(std::string_view name) const {
  for (const Attribute& a : attributes_)
    if (SameName(a.name, name)) return &a.value;
  return nullptr;
}

std::string Node::GetAttribute(std::string_view name) const {
  const std::string* value = FindAttribute(name);
  return value ? *value : std::string();
}

void Node::SetAttribute(std::string_view name, std::string value) {
  // Raised even when the value stays the same, so an unchanged version means no such edit was made
  // through these methods.
  if (DecidesFields(name)) ++document_->fields_version_;
  for (Attribute& a : attributes_) {
    if (SameName(a.name, name)) {
      a.value = std::move(value);
      return;
    }
  }
  // New names are stored in lower case; an existing attribute keeps its spelling.
  std::string lower(name);
  for (char& c : lower) c = Lower(c);
  attributes_.push_back({std::move(lower), std::move(value)});
}

void Node::RemoveAttribute(std::string_view name) {
  if (DecidesFields(name)) ++document_->fields_version_;
  std::erase_if(attributes_, [&](const Attribute& a) { return SameName(a.name, name); });
}

std::string Node::AbsoluteUrl(std::string_view attribute) const {
  const std::string* value = FindAttribute(attribute);
  // A blank value would resolve to the base URL itself, so it gives an empty string instead.
  if (!value || value->find_first_not_of(" \t\n\r\f") == std::string::npos) return {};
  return ResolveUrl(document_->BaseUrl(), *value);
}

std::string Node::InnerHTML() const {
  std::string out;
  // False leaves out this element's own tags; the null range means nothing is clipped.
  SerializeHtml(*this, false, nullptr, out);
  return out;
}

std::string Node::OuterHTML() const {
  std::string out;
  SerializeHtml(*this, true, nullptr, out);
  return out;
}

std::string Node::InnerText() const { return RenderText(*this, nullptr); }
