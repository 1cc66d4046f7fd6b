// Forms and their fields. A field's state lives where serialising shows it: an input's
// value and checked state, and an option's selected state, are its attributes; a text
// area's value, once set, replaces its text.
#include <algorithm>

#include "platform/web/dom/document.h"
#include "platform/web/dom/node.h"

namespace {

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Elements that a form lists among its fields.
bool IsListed(const Node& element) {
  // Type() is already in lower case and turns unknown types into "text", so type=IMAGE is left out
  // while a misspelt type is still listed.
  if (element.Kind() == ElementKind::kInput) return element.Type() != "image";
  return IsOneOf(element.LocalName(), {"select", "textarea", "button", "fieldset", "object", "output"});
}

// The text of every text node under `node`, in document order, without recursion.
std::string TextContent(const Node& node) {
  std::string out;
  // Each entry holds a node and the index of its next child. The entry is bound by reference, so
  // the index is advanced before push_back, which may move the entries and leave those references
  // dangling.
  std::vector<std::pair<const Node*, size_t>> stack{{&node, 0}};
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    if (next == current->Children().size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = current->Children()[next++];
    if (child->IsText()) out.append(child->Data());
    // The text of nested scripts is skipped; the node the walk starts from is not tested.
    if (child->IsElement() && child->LocalName() != "script") stack.push_back({child, 0});
  }
  return out;
}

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

// Starts at the parent, so a form is never its own ancestor.
Node* NearestAncestorForm(const Node& node) {
  for (Node* p = node.Parent(); p; p = p->Parent())
    if (p->Kind() == ElementKind::kForm) return p;
  return nullptr;
}

}  // namespace

// A form attribute decides alone: when it names no element, or one that is not a form, the field
// has no form even if it stands inside one.
Node* Node::Form() const {
  if (const std::string* id = FindAttribute("form")) {
    Node* named = document_->GetElementById(*id);
    return named && named->Kind() == ElementKind::kForm ? named : nullptr;
  }
  return NearestAncestorForm(*this);
}

// The list is worked out on first use and again once FieldsVersion has moved. The reference leads
// into that cache, so a caller that changes id, name, type or form attributes while going through
// the fields should copy the list first.
const std::vector<Node*>& Node::Elements() const {
  static const std::vector<Node*> kNone;
  if (kind_ != ElementKind::kForm) return kNone;
  Extra& extra = MutableExtra();
  if (!extra.form_fields || extra.form_fields->version != document_->FieldsVersion()) {
    // Replaces the whole record, which throws away the index by name together with the old list.
    extra.form_fields.emplace();
    extra.form_fields->version = document_->FieldsVersion();
    extra.form_fields->elements = FindElements();
  }
  return extra.form_fields->elements;
}

const std::vector<Node*>& Node::ElementsNamed(std::string_view name) const {
  static const std::vector<Node*> kNone;
  // Has to come before the cache is touched: for a form this call creates extra_ and form_fields
  // and refreshes them if they are stale.
  const std::vector<Node*>& fields = Elements();
  if (kind_ != ElementKind::kForm) return kNone;
  FormFields& cache = *extra_->form_fields;
  if (!cache.named) {
    auto& named = cache.named.emplace();
    for (Node* field : fields) {
      std::string id = field->Id();
      std::string field_name = field->Name();
      // The comparison must come before either string is moved from. A field with id=x and name=a
      // is filed under both keys, one with id=b and name=b only once. A missing id or name files
      // the field under the empty key.
      if (field_name != id) named[std::move(field_name)].push_back(field);
      named[std::move(id)].push_back(field);
    }
  }
  auto found = cache.named->find(name);
  return found == cache.named->end() ? kNone : found->second;
}

std::vector<Node*> Node::FindElements() const {
  std::vector<Node*> fields;
  // The form's own descendants are a contiguous run of the elements in document order.
  const std::vector<Node*>& all = document_->All();
  auto by_order = [](const Node* e, size_t order) { return e->Order() < order; };
  // Both searches rely on the list being sorted by Order(). A form with order 10 and subtree_end_
  // 15 looks at the elements with orders 11 to 14.
  auto first = std::lower_bound(all.begin(), all.end(), order_ + 1, by_order);
  auto last = std::lower_bound(first, all.end(), subtree_end_, by_order);
  for (auto it = first; it != last; ++it) {
    Node* element = *it;
    // A field with a form attribute is left to the second pass even when it names this very form,
    // so it cannot be added twice. The ancestor test leaves out fields that belong to a form
    // nested in this one.
    if (IsListed(*element) && !element->HasAttribute("form") && NearestAncestorForm(*element) == this)
      fields.push_back(element);
  }
  // Fields elsewhere that name this form in their form attribute.
  std::string id = Id();
  // When two forms share an id, only the first one gets the fields that name it, which agrees with
  // what Form() answers for those fields.
  if (id.empty() || document_->GetElementById(id) != this) return fields;
  size_t own = fields.size();
  for (Node* element : document_->ElementsWithFormAttribute())
    if (IsListed(*element) && element->GetAttribute("form") == id) fields.push_back(element);
  // The first pass is already in order; only fields from elsewhere, which may stand before the
  // form, make sorting necessary.
  if (fields.size() > own) {
    std::sort(fields.begin(), fields.end(), [](Node* a, Node* b) { return a->Order() < b->Order(); });
  }
  return fields;
}

// An input's type is put in lower case and checked against the known ones: "TEXT" gives "text",
// and so do "bogus" and a missing type. A button falls back to "submit" in the same way. For other
// kinds the attribute is returned as written.
std::string Node::Type() const {
  switch (kind_) {
    case ElementKind::kInput: {
      std::string type = GetAttribute("type");
      for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      bool known = IsOneOf(type, {"text", "password", "checkbox", "radio", "submit", "reset", "file", "hidden",
                                  "image", "button", "email", "url", "tel", "search", "number", "range",
                                  "date", "month", "week", "time", "datetime-local", "color"});
      return known ? type : "text";
    }
    case ElementKind::kSelect:
      return Multiple() ? "select-multiple" : "select-one";
    case ElementKind::kTextArea:
      return "textarea";
    case ElementKind::kButton: {
      std::string type = GetAttribute("type");
      for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return IsOneOf(type, {"reset", "button"}) ? type : "submit";
    }
    default:
      return GetAttribute("type");
  }
}

bool Node::IsTextInput() const {
  return kind_ == ElementKind::kInput && IsOneOf(Type(), {"text", "password", "email", "search", "tel", "url", "number"});
}

bool Node::IsOptionButton() const {
  return kind_ == ElementKind::kInput && IsOneOf(Type(), {"checkbox", "radio"});
}

// A text area that was set answers with the set value, even an empty one, and otherwise with its
// text. An option without a value attribute answers with its collapsed text, and a select with its
// first selected option. A check box or radio button without a value gives "on".
std::string Node::Value() const {
  switch (kind_) {
    case ElementKind::kTextArea:
      return extra_ && extra_->text_area_value ? *extra_->text_area_value : TextContent(*this);
    case ElementKind::kOption: {
      const std::string* value = FindAttribute("value");
      return value ? *value : Text();
    }
    case ElementKind::kSelect:
      for (Node* option : Options())
        if (option->Selected()) return option->Value();
      return {};
    default: {
      const std::string* value = FindAttribute("value");
      if (value) return *value;
      return IsOptionButton() ? "on" : std::string();
    }
  }
}

void Node::PutValue(std::string value) {
  if (kind_ == ElementKind::kTextArea) {
    MutableExtra().text_area_value = std::move(value);
  } else if (kind_ == ElementKind::kSelect) {
    // Only the first option with this value is selected; when none has it the selection stays as
    // it was.
    for (Node* option : Options()) {
      if (option->Value() == value) {
        option->PutSelected(true);
        return;
      }
    }
  } else if (IsElement()) {
    SetAttribute("value", std::move(value));
  }
}

bool Node::Status() const { return IsOptionButton() && HasAttribute("checked"); }

void Node::PutStatus(bool checked) {
  if (!IsOptionButton()) return;
  if (!checked) {
    RemoveAttribute("checked");
    return;
  }
  SetAttribute("checked", "");
  // A radio button's group is the same name under the same Form(), so buttons outside all forms
  // make up groups of their own. Without a name there is no group, and nothing else is cleared.
  std::string group = Name();
  if (Type() != "radio" || group.empty()) return;
  Node* form = Form();
  // Goes over the whole document because members of the group may stand outside the form, or have
  // no form at all.
  for (Node* other : document_->All()) {
    if (other != this && other->Kind() == ElementKind::kInput && other->Type() == "radio" &&
        other->Name() == group && other->Form() == form)
      other->RemoveAttribute("checked");
  }
}

const std::vector<Node*>& Node::Options() const {
  static const std::vector<Node*> kNone;
  if (kind_ != ElementKind::kSelect) return kNone;
  // Kept after the first call without a version, since the list depends on the shape of the tree
  // and not on attributes. Only direct children and the children of a direct optgroup count.
  Extra& extra = MutableExtra();
  if (extra.options) return *extra.options;
  std::vector<Node*>& options = extra.options.emplace();
  for (Node* child : children_) {
    if (child->kind_ == ElementKind::kOption) options.push_back(child);
    if (child->IsElement() && *child->name_ == "optgroup")
      for (Node* grandchild : child->children_)
        if (grandchild->kind_ == ElementKind::kOption) options.push_back(grandchild);
  }
  return options;
}

// Accepts the same two levels as Options(), so an option found there leads back to its select.
Node* Node::SelectOf() const {
  if (kind_ != ElementKind::kOption || !parent_) return nullptr;
  if (parent_->kind_ == ElementKind::kSelect) return parent_;
  if (*parent_->name_ == "optgroup" && parent_->parent_ && parent_->parent_->kind_ == ElementKind::kSelect)
    return parent_->parent_;
  return nullptr;
}

bool Node::Selected() const {
  if (kind_ != ElementKind::kOption) return false;
  Node* select = SelectOf();
  // In a multiple select, or outside any select, each option answers for itself.
  if (!select || select->Multiple()) return HasAttribute("selected");
  const std::vector<Node*>& options = select->Options();
  // In a single select the last marked option wins, hence the search from the back. With none
  // marked the first option counts as selected, although it has no attribute.
  auto last = std::find_if(options.rbegin(), options.rend(), [](Node* o) { return o->HasAttribute("selected"); });
  if (last != options.rend()) return *last == this;
  return !options.empty() && options.front() == this;
}

void Node::PutSelected(bool selected) {
  if (kind_ != ElementKind::kOption) return;
  if (!selected) {
    RemoveAttribute("selected");
    return;
  }
  Node* select = SelectOf();
  // The other marks are removed first so that a single select never keeps two. Unmarking, above,
  // clears nothing else, after which the first option may show as selected.
  if (select && !select->Multiple())
    for (Node* option : select->Options()) option->RemoveAttribute("selected");
  SetAttribute("selected", "");
}

std::string Node::Text() const { return CollapseSpaces(TextContent(*this)); }
