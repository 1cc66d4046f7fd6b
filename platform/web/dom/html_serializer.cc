#include "platform/web/dom/html_serializer.h"

#include <string_view>
#include <vector>

#include "platform/web/dom/node.h"
#include "platform/web/dom/text_range.h"

namespace {

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

bool IsVoid(const Node& element) {
  return IsOneOf(element.LocalName(), {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame",
                                       "hr", "img", "input", "keygen", "link", "meta", "param", "source",
                                       "track", "wbr"});
}

// Elements whose text is written without escaping.
bool HasRawText(const Node& element) {
  return IsOneOf(element.LocalName(), {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

void Escape(std::string_view text, bool attribute, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      out.append("&amp;");
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      out.append("&nbsp;");
      ++i;
    } else if (attribute && c == '"') {
      out.append("&quot;");
    } else if (!attribute && c == '<') {
      out.append("&lt;");
    } else if (!attribute && c == '>') {
      out.append("&gt;");
    } else {
      out.push_back(c);
    }
  }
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

// A leading line feed of these is dropped by the parser, so one more is written to
// keep it.
bool KeepsLeadingNewline(const Node& element) {
  return IsOneOf(element.LocalName(), {"pre", "textarea", "listing"});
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
      if (parent && parent->IsElement() && HasRawText(*parent))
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
    if (write_tag) OpenTag(element, out);
    if (write_tag && IsVoid(element)) return;
    if (element.Kind() == ElementKind::kTextArea) {
      std::string value = element.Value();
      if (KeepsLeadingNewline(element) && !value.empty() && value[0] == '\n') out.push_back('\n');
      Escape(value, false, out);
      if (write_tag) CloseTag(element, out);
      return;
    }
    const auto& children = element.Children();
    if (KeepsLeadingNewline(element) && !children.empty() && children[0]->IsText() &&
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
