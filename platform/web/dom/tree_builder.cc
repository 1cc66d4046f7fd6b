/*
 * Parses HTML with gumbo and copies the result into the document's own nodes, after which gumbo's
 * tree is freed. One depth-first walk with an explicit stack adds the nodes in document order, so
 * a node's place in the arena is also its order number. A node's subtree end is known once its
 * children are done. The walk also fills the document's element lists, and a second pass over them
 * picks out html, head and body. Element names are pointers to shared strings, not copies.
 */
#include "platform/web/dom/tree_builder.h"

#include <gumbo.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/web/dom/document.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// The match is exact, so the name must already be lower-case. "img" gives kImage, while a name not
// in the table, such as "div", gives kOther.
ElementKind KindOf(std::string_view name) {
  static const std::pair<std::string_view, ElementKind> kKinds[] = {
      {"html", ElementKind::kHtml},         {"head", ElementKind::kHead},
      {"body", ElementKind::kBody},         {"title", ElementKind::kTitle},
      {"base", ElementKind::kBase},         {"form", ElementKind::kForm},
      {"input", ElementKind::kInput},       {"select", ElementKind::kSelect},
      {"option", ElementKind::kOption},     {"textarea", ElementKind::kTextArea},
      {"button", ElementKind::kButton},     {"img", ElementKind::kImage},
      {"a", ElementKind::kAnchor},          {"area", ElementKind::kArea},
      {"link", ElementKind::kLink},         {"embed", ElementKind::kEmbed},
      {"object", ElementKind::kObject},     {"param", ElementKind::kParam},
      {"frame", ElementKind::kFrame},       {"iframe", ElementKind::kIFrame},
  };
  for (const auto& [n, kind] : kKinds)
    if (n == name) return kind;
  return ElementKind::kOther;
}

// A tag gumbo knows: its normalised name, shared by every document, and its kind.
struct KnownTag {
  std::string name;
  ElementKind kind;
};

// The table is built on the first call and indexed by gumbo's tag number, so `tag` must be below
// GUMBO_TAG_UNKNOWN. It never changes afterwards, which lets elements keep pointers to its names.
const KnownTag& KnownTagOf(GumboTag tag) {
  static const std::vector<KnownTag> kTags = [] {
    std::vector<KnownTag> tags;
    for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t) {
      std::string name = gumbo_normalized_tagname(static_cast<GumboTag>(t));
      // Worked out before the name is moved into the table.
      ElementKind kind = KindOf(name);
      tags.push_back({std::move(name), kind});
    }
    return tags;
  }();
  return kTags[tag];
}

}  // namespace

void TreeBuilder::Build(Document& document, std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the error list is never read
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  // Frees gumbo's tree however Build ends. Nodes copy their text and attributes, so none of them
  // points into it.
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> guard(
      output, [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });

  // Numbers the new node and links it to its parent. The subtree end is left for the caller to
  // set, as descendants may still follow.
  auto add = [&](NodeType type, Node* parent) {
    Node* node = document.nodes_.Add(&document, type);
    node->order_ = document.nodes_.size() - 1;
    node->parent_ = parent;
    if (parent) parent->children_.push_back(node);
    return node;
  };

  Node* root = add(NodeType::kDocument, nullptr);
  const GumboDocument& gdoc = output->document->v.document;
  root->children_.reserve(gdoc.children.length + (gdoc.has_doctype ? 1 : 0));
  if (gdoc.has_doctype) {
    // Added right after the root, so it is node 1; the line that sets its subtree end relies on
    // that.
    Node* doctype = add(NodeType::kDoctype, root);
    doctype->data_ = gdoc.name;
  }

  // Depth-first in document order with a stack of (gumbo parent, next child index).
  struct Frame {
    const GumboVector* children;
    unsigned next;
    Node* node;
  };
  std::vector<Frame> stack{{&gdoc.children, 0, root}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.children->length) {
      // All descendants have been added by now, so the node count is the first number past the
      // subtree. Node 5 with three descendants ends at 9.
      top.node->subtree_end_ = document.nodes_.size();
      stack.pop_back();
      continue;
    }
    const auto* g = static_cast<const GumboNode*>(top.children->data[top.next++]);
    // Copied out of the frame, since pushing a child's frame may reallocate the stack and leave
    // `top` dangling.
    Node* parent = top.node;
    switch (g->type) {
      case GUMBO_NODE_ELEMENT:
      // A template's contents become ordinary children, like those of any other element.
      case GUMBO_NODE_TEMPLATE: {
        Node* element = add(NodeType::kElement, parent);
        const GumboElement& ge = g->v.element;
        if (ge.tag < GUMBO_TAG_UNKNOWN) {
          const KnownTag& known = KnownTagOf(ge.tag);
          element->name_ = &known.name;
          element->kind_ = known.kind;
        } else {
          // A tag gumbo does not know: the tag as written, lower-cased.
          GumboStringPiece piece = ge.original_tag;
          // Cuts the whole tag down to its name: "<My-Tag a=1>" becomes "My-Tag".
          gumbo_tag_from_original_text(&piece);
          // Inserting a name already present gives back the stored one, so equal names share a
          // string. Elements point at it, so it must stay in place as more names are added.
          element->name_ = &*document.other_names_.insert(LowerCopy(std::string_view(piece.data, piece.length))).first;
          element->kind_ = KindOf(*element->name_);
        }
        element->children_.reserve(ge.children.length);
        element->attributes_.reserve(ge.attributes.length);
        for (unsigned i = 0; i < ge.attributes.length; ++i) {
          const auto* a = static_cast<const GumboAttribute*>(ge.attributes.data[i]);
          // Lower-cased because gumbo gives some SVG attributes capitals, such as viewBox.
          element->attributes_.push_back({LowerCopy(a->name), a->value});
        }
        // Needs the attributes copied above. Like the other lists, this one ends up in document
        // order because elements are visited in that order.
        if (element->HasAttribute("form")) document.with_form_attribute_.push_back(element);
        if (element->kind_ == ElementKind::kForm) document.forms_.push_back(element);
        document.all_.push_back(element);
        stack.push_back({&ge.children, 0, element});
        break;
      }
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        // Adjacent text (split by the parser around errors) is kept as one node.
        if (!parent->children_.empty() && parent->children_.back()->IsText() &&
            parent->children_.back()->Order() == document.nodes_.size() - 1) {
          // "a" followed by "b" becomes the one node "ab", and no new order number is used.
          parent->children_.back()->data_.append(g->v.text.text);
          break;
        }
        Node* text = add(NodeType::kText, parent);
        text->data_ = g->v.text.text;
        text->subtree_end_ = text->order_ + 1;
        break;
      }
      case GUMBO_NODE_COMMENT: {
        Node* comment = add(NodeType::kComment, parent);
        comment->data_ = g->v.text.text;
        comment->subtree_end_ = comment->order_ + 1;
        break;
      }
      case GUMBO_NODE_DOCUMENT:
        break;
    }
  }
  // The doctype has no children.
  if (gdoc.has_doctype) document.nodes_[1].subtree_end_ = 2;

  // Parents come before their children in this list, so the html element is set before its head
  // and body are looked at. The first match of each wins.
  for (Node* element : document.all_) {
    Node* parent = element->Parent();
    bool top = parent && parent->GetNodeType() == NodeType::kDocument;
    if (element->kind_ == ElementKind::kHtml && top && !document.html_) document.html_ = element;
    // The null check keeps an element without a parent from matching while html_ is still null.
    bool in_html = parent && parent == document.html_;
    if (element->kind_ == ElementKind::kHead && in_html && !document.head_) document.head_ = element;
    // In a page of frames, the frameset takes the body's place.
    if ((element->kind_ == ElementKind::kBody || *element->name_ == "frameset") && in_html && !document.body_)
      document.body_ = element;
  }
}
