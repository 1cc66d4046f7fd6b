#include "platform/web/dom/html_serializer.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/web/dom/node.h"
#include "platform/web/dom/text_range.h"

namespace {

// What writing an element's markup depends on in its name, found with one look-up.
// A hash of element names cheaper than hashing every byte; element names differ enough
// in length and first and last letters.
struct NameHash {
  size_t operator()(std::string_view n) const {
    return n.empty() ? 0 : n.size() * 1031 + static_cast<unsigned char>(n.front()) * 31 + static_cast<unsigned char>(n.back());
  }
};

struct NameTraits {
  bool is_void = false;  // no end tag
  bool raw_text = false;  // text written without escaping
  // A leading line feed of these is dropped by the parser, so one more is written to
  // keep it.
  bool keeps_leading_newline = false;
};

NameTraits TraitsOf(const Node& element) {
  static const std::unordered_map<std::string_view, NameTraits, NameHash> kTraits = [] {
    std::unordered_map<std::string_view, NameTraits, NameHash> traits;
    for (std::string_view n : {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                               "input", "keygen", "link", "meta", "param", "source", "track", "wbr"})
      traits[n].is_void = true;
    for (std::string_view n : {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"})
      traits[n].raw_text = true;
    for (std::string_view n : {"pre", "textarea", "listing"}) traits[n].keeps_leading_newline = true;
    return traits;
  }();
  auto it = kTraits.find(element.LocalName());
  return it == kTraits.end() ? NameTraits{} : it->second;
}

void Escape(std::string_view text, bool attribute, std::string& out) {
  // Bytes that need no escaping are copied in runs, not one by one.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    std::string_view entity;
    if (c == '&') {
      entity = "&amp;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      entity = "&nbsp;";
    } else if (attribute && c == '"') {
      entity = "&quot;";
    } else if (!attribute && c == '<') {
      entity = "&lt;";
    } else if (!attribute && c == '>') {
      entity = "&gt;";
    } else {
      continue;
    }
    out.append(text.substr(run, i - run));
    out.append(entity);
    if (c == '\xC2') ++i;
    run = i + 1;
  }
  out.append(text.substr(run));
}

void OpenTag(const Node& element, std::string& out) {
  out.push_back('<');
  out.append(element.LocalName());
  for (const Attribute& a : element.Attributes()) {
    out.push_back(' ');
    out.append(a.name);
    out.append("=\"");
    Escape(a.value, true, out);
    out.push_back('"');
  }
  out.push_back('>');
}

void CloseTag(const Node& element, std::string& out) {
  out.append("</");
  out.append(element.LocalName());
  out.push_back('>');
}

void Leaf(const Node& node, const TextRange* clip, std::string& out) {
  switch (node.GetNodeType()) {
    case NodeType::kText: {
      std::string_view text = node.Data();
      if (clip) {
        size_t first, last;
        clip->Clip(node, first, last);
        text = first < last ? text.substr(first, last - first) : std::string_view();
      }
      const Node* parent = node.Parent();
      if (parent && parent->IsElement() && TraitsOf(*parent).raw_text)
        out.append(text);
      else
        Escape(text, false, out);
      break;
    }
    case NodeType::kComment:
      out.append("<!--").append(node.Data()).append("-->");
      break;
    case NodeType::kDoctype:
      out.append("<!DOCTYPE ").append(node.Data()).append(">");
      break;
    default:
      break;
  }
}

}  // namespace

void SerializeHtml(const Node& node, bool with_node, const TextRange* clip, std::string& out) {
  // Depth-first with an explicit stack of (element, next child index).
  struct Frame {
    const Node* element;
    size_t next;
  };
  std::vector<Frame> stack;

  // Opens an element: writes its start tag and, unless it is void or a text area,
  // pushes it so its children follow. Returns without pushing for those two.
  auto open = [&](const Node& element, bool write_tag) {
    NameTraits traits = TraitsOf(element);
    if (write_tag) OpenTag(element, out);
    if (write_tag && traits.is_void) return;
    if (element.Kind() == ElementKind::kTextArea) {
      std::string value = element.Value();
      if (traits.keeps_leading_newline && !value.empty() && value[0] == '\n') out.push_back('\n');
      Escape(value, false, out);
      if (write_tag) CloseTag(element, out);
      return;
    }
    const auto& children = element.Children();
    if (traits.keeps_leading_newline && !children.empty() && children[0]->IsText() &&
        !children[0]->Data().empty() && children[0]->Data()[0] == '\n')
      out.push_back('\n');
    stack.push_back({&element, 0});
  };

  if (!node.IsElement() && node.GetNodeType() != NodeType::kDocument) {
    if (with_node) Leaf(node, clip, out);
    return;
  }
  open(node, with_node && node.IsElement());
  bool root_tag_written = with_node && node.IsElement() && !stack.empty();
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& children = top.element->Children();
    if (top.next == children.size()) {
      const Node* done = top.element;
      stack.pop_back();
      if (!stack.empty() || root_tag_written) CloseTag(*done, out);
      continue;
    }
    const Node& child = *children[top.next++];
    if (clip && !clip->Touches(child)) continue;
    if (child.IsElement())
      open(child, true);
    else
      Leaf(child, clip, out);
  }
}
