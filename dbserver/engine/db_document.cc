/*
 * Keeps a parsed XML tree and a cursor on it. Load parses into the tree and clears the cursor; the
 * Find methods descend from the current element, or from the document element when there is none,
 * and the attribute, removal and listing methods act on where the cursor then stands. current_,
 * parent_ and next_child_ point into document_, so replacing the tree must clear the first two and
 * end the enumeration.
 */
#include "dbserver/engine/db_document.h"

#include <exception>
#include <new>
#include <tuple>

#include "dbserver/engine/db_errors.h"
#include "platform/base/text.h"

CDBDocument::CDBDocument() : document_(new (std::nothrow) XmlDocument) {
  name_mode_ = document_ != nullptr;
}

HRESULT CDBDocument::Load(const std::string& path) {
  path_ = path;
  if (path.empty()) return DBE_EMPTY_PATH;
  if (!document_) return DBE_NO_PARSER;
  Reset();
  enumerating_ = false;
  try {
    if (document_->Load(path) != XmlLoadResult::kLoaded) return DBE_PARSE_FAILED;
  } catch (const std::exception&) {
    return DBE_PARSE_EXCEPTION;
  }
  return S_OK;
}

// path_ stays, so a later Save writes the taken tree to this document's own file. Both cursors are
// cleared: one pointed into the tree given up here, the other into the tree handed over. `other`
// then answers Save with DBE_NO_DOCUMENT.
void CDBDocument::TakeFrom(CDBDocument& other) {
  document_ = std::move(other.document_);
  Reset();
  enumerating_ = false;
  other.Reset();
  other.enumerating_ = false;
}

HRESULT CDBDocument::Save() { return SaveAs(path_); }

HRESULT CDBDocument::SaveAs(const std::string& path) {
  // A document that failed to load is empty: writing it would replace a damaged file
  // with nothing.
  if (!document_ || !document_->DocumentElement()) return DBE_NO_DOCUMENT;
  // A zero error code becomes S_OK.
  return HRESULT_FROM_WIN32(document_->Save(path));
}

HRESULT CDBDocument::Reset() {
  current_ = XmlNode();
  parent_ = XmlNode();
  return S_OK;
}

std::string CDBDocument::ElementName(std::string_view name) const {
  return name_mode_ ? "T" + std::string(name) : std::string(name);
}

// Searches from the current element when there is one; call Reset first to start at the top. After
// a failed search from the top the document element stays current.
HRESULT CDBDocument::FindFromRoot(std::string_view name, bool create) {
  if (!current_) {
    if (!document_) return DBE_NO_ELEMENT_ACCESS;
    current_ = document_->DocumentElement();
    if (!current_) return DBE_NO_ELEMENT_ACCESS;
  }
  return FindChild(name, create);
}

HRESULT CDBDocument::FindChild(std::string_view name, bool create) {
  // FindFromRoot calls back only once current_ is set, so the two cannot recurse endlessly.
  if (!current_) return FindFromRoot(name, create);
  std::string element_name = ElementName(name);
  XmlNode child = document_->SelectChild(current_, element_name);
  if (!child && create) {
    child = document_->AppendElement(current_, element_name);
    if (child) created_ = true;
  }
  if (!child) return DBE_ELEMENT_NOT_FOUND;
  parent_ = current_;
  current_ = child;
  return S_OK;
}

HRESULT CDBDocument::ToParent() {
  current_ = parent_;
  return S_OK;
}

HRESULT CDBDocument::SetAttributeText(std::string_view attribute, std::string_view text) {
  if (!current_) return DBE_ELEMENT_NOT_FOUND;
  // Widening through the code page turns what it cannot read into U+FFFD.
  return document_->SetAttribute(current_, attribute, SanitizeUtf8(text)) ? S_OK : E_FAIL;
}

HRESULT CDBDocument::SetAttributeString(std::string_view attribute, std::u16string_view text) {
  if (!current_) return DBE_ELEMENT_NOT_FOUND;
  return document_->SetAttribute(current_, attribute, Utf16ToUtf8(text)) ? S_OK : E_FAIL;
}

HRESULT CDBDocument::GetAttributeText(std::string_view attribute, std::string* text) const {
  text->clear();
  if (!current_) return DBE_ELEMENT_NOT_FOUND;
  return document_->GetAttribute(current_, attribute, text) ? S_OK : S_FALSE;
}

HRESULT CDBDocument::HasAttribute(std::string_view attribute) const {
  if (!current_) return DBE_ELEMENT_NOT_FOUND;
  return document_->HasAttribute(current_, attribute) ? S_OK : S_FALSE;
}

HRESULT CDBDocument::RemoveChild(std::string_view name) {
  if (!current_) return DBE_ELEMENT_NOT_FOUND;
  XmlNode child = document_->SelectChild(current_, ElementName(name));
  if (!child || !document_->RemoveChild(current_, child)) return DBE_ELEMENT_NOT_FOUND;
  // The enumeration may hold the removed nodes; it ends here rather than dangle.
  enumerating_ = false;
  return S_OK;
}

HRESULT CDBDocument::BeginChildren(long* count) {
  created_ = false;
  if (!current_) return DBE_ELEMENT_NOT_FOUND;
  next_child_ = current_.FirstChild();
  enumerating_ = true;
  long nodes = 0;
  for (XmlNode node = next_child_; node; node = node.NextSibling()) ++nodes;
  *count = nodes;
  return S_OK;
}

HRESULT CDBDocument::NextChild(Child* child) {
  if (created_) return DBE_TREE_CHANGED;
  if (!enumerating_) return DBE_ELEMENT_NOT_FOUND;
  if (!next_child_) return S_FALSE;
  XmlNode node = next_child_;
  // Advancing before the element check lets the next call go on behind a comment or text node;
  // current_ does not move for such a node.
  next_child_ = node.NextSibling();
  if (!node.IsElement()) return DBE_NO_ELEMENT_ACCESS;
  // parent_ is not updated, so ToParent after this goes to the element remembered by the last
  // FindChild.
  current_ = node;
  std::string_view tag = node.Name();
  // Drops the first character whatever it is: "T0ABC" gives "0ABC", but "Userdata" would give
  // "serdata".
  if (name_mode_ && !tag.empty()) tag.remove_prefix(1);
  child->name = tag;
  child->has_children = node.HasChildNodes();
  std::tie(child->has_value, child->has_link) = document_->HasAttributes(node, "value", "link");
  return S_OK;
}
