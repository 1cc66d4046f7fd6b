// A node of an HTML document: the document itself, an element, text, a comment or the
// doctype. Nodes belong to their Document, which creates them while parsing and frees
// them with itself; pointers to nodes stay valid as long as the document lives. The
// tree's shape never changes after parsing; attributes and form state may.
//
// Every element answers what it is (Kind) so that the interfaces put over it can tell
// a form from an input, an image, an anchor or a frame.
//
// Not thread-safe; the owner serialises every use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text_map.h"

class Document;

enum class NodeType : uint8_t { kDocument, kElement, kText, kComment, kDoctype };

enum class ElementKind : uint8_t {
  kOther,
  kHtml,
  kHead,
  kBody,
  kTitle,
  kBase,
  kForm,
  kInput,
  kSelect,
  kOption,
  kTextArea,
  kButton,
  kImage,
  kAnchor,
  kArea,
  kLink,
  kEmbed,
  kObject,
  kParam,
  kFrame,
  kIFrame,
};

struct Attribute {
  std::string name;  // lower-case
  std::string value;
};

class Node {
 public:
  Node(Document* document, NodeType type) : document_(document), type_(type), name_(&NoName()) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType GetNodeType() const { return type_; }
  bool IsElement() const { return type_ == NodeType::kElement; }
  bool IsText() const { return type_ == NodeType::kText; }
  Document& OwnerDocument() const { return *document_; }
  Node* Parent() const { return parent_; }
  const std::vector<Node*>& Children() const { return children_; }
  // Text and comments: their text. The doctype: its name.
  const std::string& Data() const { return data_; }

  // ---- Elements (other nodes answer as an element without attributes would) ----
  ElementKind Kind() const { return kind_; }
  // The lower-case name ("div"), and the upper-case one that scripts see ("DIV").
  const std::string& LocalName() const { return *name_; }
  std::string TagName() const;

  const std::vector<Attribute>& Attributes() const { return attributes_; }
  // The attribute's value, or nullptr when the element has no such attribute. Names are
  // matched without regard to ASCII case.
  const std::string* FindAttribute(std::string_view name) const;
  // The value, empty when absent.
  std::string GetAttribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
  void SetAttribute(std::string_view name, std::string value);
  void RemoveAttribute(std::string_view name);
  std::string Id() const { return GetAttribute("id"); }
  std::string Name() const { return GetAttribute("name"); }

  // The attribute's address made absolute against the document's base URL; empty when
  // the attribute is absent or blank. Src and Href are the usual two.
  std::string AbsoluteUrl(std::string_view attribute) const;
  std::string Src() const { return AbsoluteUrl("src"); }
  std::string Href() const { return AbsoluteUrl("href"); }

  // The markup of the children, and of the element with them, as the model stands now
  // (field values set since parsing included).
  std::string InnerHTML() const;
  std::string OuterHTML() const;
  // The text as the element would be rendered: lines end in CR LF (html_text.h).
  std::string InnerText() const;

  // ---- Forms and their fields (form_controls.cc) ----
  // The form a field belongs to: its form attribute's form when that names a form by
  // id, else the nearest form around it. nullptr when none.
  Node* Form() const;
  // A form's fields in document order: inputs (not type image), selects, text areas,
  // buttons, fieldsets, objects and outputs that belong to it; none for other elements.
  // Worked out once, and again when asked after the document's FieldsVersion has moved
  // on, which also ends the life of the list given before.
  const std::vector<Node*>& Elements() const;
  // Those of a form's fields whose id or whose name is `name`, in document order (an
  // empty `name` matches the fields without an id or without a name). As lasting as
  // Elements.
  const std::vector<Node*>& ElementsNamed(std::string_view name) const;
  // An input's type, lower-case, "text" when absent or unknown; "select-one" or
  // "select-multiple" for a select; "textarea"; a button's type ("submit" by default).
  std::string Type() const;
  // An input that takes typed text: text, password, email, search, tel, url, number.
  bool IsTextInput() const;
  // An input of type checkbox or radio.
  bool IsOptionButton() const;
  // An input's or text area's current value; an option's value (its text when it has
  // no value attribute); a select's first selected option's value.
  std::string Value() const;
  // Sets the current value of an input or text area (so serialising shows it).
  void PutValue(std::string value);
  // Whether a check box or radio is checked.
  bool Status() const;
  // Checks or unchecks. Checking a radio unchecks the others of its group: the radios
  // with the same non-empty name in the same form (or without a form, in the document).
  void PutStatus(bool checked);
  bool Multiple() const { return kind_ == ElementKind::kSelect && HasAttribute("multiple"); }
  // A select's options in document order (those in option groups included); none for
  // other elements. Worked out once: the tree never changes.
  const std::vector<Node*>& Options() const;
  // The select an option belongs to, or nullptr.
  Node* SelectOf() const;
  // Whether an option is selected. A single-choice select whose options carry no
  // selected attribute shows its first option as selected; with several, the last wins.
  bool Selected() const;
  // Selecting an option of a single-choice select deselects the others.
  void PutSelected(bool selected);
  // An option's text, whitespace collapsed and trimmed.
  std::string Text() const;

  // ---- Frames and inline frames ----
  // The document loaded into the frame by the browser host, or nullptr.
  Document* ContentDocument() const { return extra_ ? extra_->content_document.get() : nullptr; }
  void AttachContentDocument(std::shared_ptr<Document> document) { MutableExtra().content_document = std::move(document); }

  // ---- Position in the tree ----
  // Nodes numbered in document order from 0 (the document); a node's subtree is the
  // numbers from Order() up to, not including, SubtreeEnd().
  size_t Order() const { return order_; }
  size_t SubtreeEnd() const { return subtree_end_; }
  bool Contains(const Node& other) const { return other.order_ >= order_ && other.order_ < subtree_end_; }

 private:
  friend class TreeBuilder;

  // A form's fields as worked out for one FieldsVersion of its document.
  struct FormFields {
    size_t version = 0;
    std::vector<Node*> elements;
    // Each id and each name of a field, with the fields that carry it; made at the
    // first lookup by name.
    std::optional<TextMap<std::vector<Node*>>> named;
  };
  // What few nodes carry, kept apart so that every node stays small.
  struct Extra {
    // A text area's value once set; before that, its text is its value.
    std::optional<std::string> text_area_value;
    std::shared_ptr<Document> content_document;
    std::optional<FormFields> form_fields;      // forms
    std::optional<std::vector<Node*>> options;  // selects
  };
  // Made when first needed; const reads fill in the lists they work out.
  Extra& MutableExtra() const;
  // A form's fields found afresh (Elements).
  std::vector<Node*> FindElements() const;
  // The name of nodes that are not elements: empty.
  static const std::string& NoName();

  Document* document_;
  NodeType type_;
  ElementKind kind_ = ElementKind::kOther;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  // Shared by every element of the same name (tree_builder.cc), never null.
  const std::string* name_;
  std::string data_;
  std::vector<Attribute> attributes_;
  mutable std::unique_ptr<Extra> extra_;
  size_t order_ = 0;
  size_t subtree_end_ = 0;
};
