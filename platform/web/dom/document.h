// An HTML document parsed by gumbo into a model of our own: the document's address and
// title, its elements in document order, markup and rendered text of any element,
// forms and their fields, frames with a slot for the frame's own document, and an
// optional selection. Scripts are never run.
//
// Every walk over the tree is iterative, so hostile nesting cannot exhaust the stack;
// elements nested deeper than kMaxNestingDepth are laid side by side (nesting_limit.h).
//
// Not thread-safe; the owner serialises every use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/web/dom/node.h"
#include "platform/web/dom/node_arena.h"

// A point in the document: inside a text node, `offset` counts bytes of its text;
// in any other node it counts children (offset k is just before the k-th child).
struct Boundary {
  const Node* node = nullptr;
  size_t offset = 0;
};

class Document {
 public:
  // Parses UTF-8 markup (invalid bytes become U+FFFD). `url` is the document's address
  // and the base for relative addresses unless a <base href> gives another. Never
  // fails; may throw std::bad_alloc.
  static std::shared_ptr<Document> Parse(std::string_view html, std::string url);

  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& Url() const { return url_; }
  // The address relative addresses are resolved against.
  const std::string& BaseUrl() const { return base_url_; }
  // The text of the first <title>, whitespace collapsed and trimmed; empty without one.
  std::string Title() const;

  // The document node (the root of the tree).
  const Node& Root() const { return nodes_[0]; }
  Node* DocumentElement() const { return html_; }
  Node* Head() const { return head_; }
  // The <body> (or the <frameset> of a frame page); the parser always makes one of them.
  Node* Body() const { return body_; }

  // Every element in document order, html, head and body included.
  const std::vector<Node*>& All() const { return all_; }
  // The first element with this id, or nullptr.
  Node* GetElementById(std::string_view id) const;
  // The elements of one kind in document order.
  std::vector<Node*> ElementsOfKind(ElementKind kind) const;
  const std::vector<Node*>& Forms() const { return forms_; }
  // Frame and inline frame elements in document order.
  std::vector<Node*> Frames() const;
  // The elements that carried a form attribute when parsed, in document order: the
  // fields that may belong to a form they are not inside.
  const std::vector<Node*>& ElementsWithFormAttribute() const { return with_form_attribute_; }
  // Counts the changes to the attributes that decide which elements are a form's
  // fields and what they are called (id, name, type, form); what a form has worked out
  // of its fields holds until the count moves on.
  size_t FieldsVersion() const { return fields_version_; }

  // The whole document as markup (doctype included), with the current field values.
  std::string Serialize() const;
  // Writes Serialize() to `path`, replacing the file atomically. A Windows error code.
  DWORD SaveAs(const std::string& path) const;

  // ---- Selection ----
  // Selects from the `from`-th to before the `to`-th character (code point) of the text
  // under `node`, counting the text of every text node in it. Offsets past the end are
  // clamped; from > to selects nothing.
  void Select(const Node& node, size_t from, size_t to);
  // Selects the first place where `text` appears in the visible text of the body, as
  // find-in-page does: ASCII letters match without regard to case and any run of
  // whitespace matches any other. False (selection cleared) when it does not appear.
  bool SelectText(std::string_view text);
  // Finds `text` as SelectText does, the first place that starts at or after `from` and
  // ends at or before `to`; gives its ends in *start and *end. False when there is none
  // (or `from` has no node). Changes nothing.
  bool FindText(std::string_view text, Boundary from, Boundary to, Boundary* start, Boundary* end) const;
  // Selects between two points; they are swapped when `end` comes before `start`.
  void SetSelection(Boundary start, Boundary end);
  void ClearSelection() { has_selection_ = false; }
  bool HasSelection() const { return has_selection_; }
  Boundary SelectionStart() const { return selection_start_; }
  Boundary SelectionEnd() const { return selection_end_; }
  // The selected text as rendered (CR LF line ends); empty without a selection.
  std::string SelectionText() const;
  // The markup of the selected fragment: every element the selection touches, opened
  // and closed, with the selected part of its text. Empty without a selection.
  std::string SelectionHtml() const;

 private:
  friend class TreeBuilder;
  friend class Node;  // counts the changes of FieldsVersion
  Document() = default;

  std::string url_;
  std::string base_url_;
  // The names of elements whose tag gumbo does not know, one copy of each.
  std::unordered_set<std::string> other_names_;
  // Owns every node, in document order (a node's Order() is its index here).
  NodeArena nodes_;
  std::vector<Node*> all_;
  std::vector<Node*> forms_;
  std::vector<Node*> with_form_attribute_;
  size_t fields_version_ = 0;
  Node* html_ = nullptr;
  Node* head_ = nullptr;
  Node* body_ = nullptr;
  bool has_selection_ = false;
  Boundary selection_start_;
  Boundary selection_end_;
};
