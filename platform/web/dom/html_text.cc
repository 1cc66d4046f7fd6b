#include "platform/web/dom/html_text.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/web/dom/node.h"
#include "platform/web/dom/text_range.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// What rendering needs to know of an element by its name, found with one look-up.
// A hash of element names cheaper than hashing every byte; element names differ enough
// in length and first and last letters.
struct NameHash {
  size_t operator()(std::string_view n) const {
    return n.empty() ? 0 : n.size() * 1031 + static_cast<unsigned char>(n.front()) * 31 + static_cast<unsigned char>(n.back());
  }
};

struct NameTraits {
  // Line breaks the element needs before and after it: 2 for a paragraph, 1 for other
  // blocks, 0 for inline elements.
  int breaks = 0;
  // Its subtree is never rendered.
  bool hidden = false;
  bool preformatted = false;
};

NameTraits TraitsOf(std::string_view name) {
  static const std::unordered_map<std::string_view, NameTraits, NameHash> kTraits = [] {
    std::unordered_map<std::string_view, NameTraits, NameHash> traits;
    traits["p"].breaks = 2;
    for (std::string_view n :
         {"address", "article", "aside", "blockquote", "body", "caption", "center", "dd", "details", "dialog", "dir",
          "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
          "h6", "header", "hgroup", "hr", "html", "legend", "li", "listing", "main", "menu", "nav", "ol", "pre",
          "section", "summary", "table", "tbody", "tfoot", "thead", "tr", "ul", "xmp", "plaintext"})
      traits[n].breaks = 1;
    for (std::string_view n : {"head", "script", "style", "noscript", "template", "title", "meta", "link", "base",
                               "select", "textarea", "datalist", "iframe", "noembed", "noframes", "frameset",
                               "param", "object", "embed"})
      traits[n].hidden = true;
    for (std::string_view n : {"pre", "listing", "xmp", "plaintext"}) traits[n].preformatted = true;
    return traits;
  }();
  auto it = kTraits.find(name);
  return it == kTraits.end() ? NameTraits{} : it->second;
}

int BreaksAround(const Node& element) { return TraitsOf(element.LocalName()).breaks; }

bool IsCell(const Node& node) {
  return node.IsElement() && (node.LocalName() == "td" || node.LocalName() == "th");
}

// A later cell in the same row.
bool HasLaterCell(const Node& cell) {
  const Node* row = cell.Parent();
  if (!row) return false;
  const auto& siblings = row->Children();
  auto it = std::find(siblings.begin(), siblings.end(), &cell);
  return std::any_of(it + 1, siblings.end(), [](const Node* n) { return IsCell(*n); });
}

bool StyleHides(const Node& element) {
  const std::string* style = element.FindAttribute("style");
  if (!style) return false;
  std::string compact;
  for (char c : *style)
    if (!IsSpace(c)) compact.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return compact.find("display:none") != std::string::npos;
}

// Collects the text with line breaks that are only required: runs of them merge to the
// largest, and those at the very start and end are dropped.
class TextWriter {
 public:
  void RequireBreaks(int count) {
    if (count == 0) return;
    pending_breaks_ = std::max(pending_breaks_, count);
    pending_space_ = false;
    line_has_text_ = false;
  }
  // Text whose whitespace collapses.
  void Collapsing(std::string_view text) {
    for (char c : text) {
      if (IsSpace(c)) {
        if (line_has_text_) pending_space_ = true;
        continue;
      }
      if (pending_space_ && pending_breaks_ == 0) out_.push_back(' ');
      pending_space_ = false;
      Flush();
      out_.push_back(c);
      line_has_text_ = true;
    }
  }
  // Text kept as it is, its line feeds made CR LF.
  void Preformatted(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      Literal(c == '\r' || c == '\n' ? std::string_view("\r\n") : std::string_view(&text[i], 1));
    }
  }
  // A line break or tab that stays even at the start or end. Spaces before it end a
  // line or a cell and are dropped.
  void Literal(std::string_view text) {
    pending_space_ = false;
    Flush();
    any_text_ = true;
    out_.append(text);
    line_has_text_ = text != "\r\n" && text != "\t";
  }
  std::string Take() { return std::move(out_); }

 private:
  void Flush() {
    if (any_text_)
      for (int i = 0; i < pending_breaks_; ++i) out_.append("\r\n");
    pending_breaks_ = 0;
    any_text_ = true;
  }

  std::string out_;
  int pending_breaks_ = 0;
  bool pending_space_ = false;
  bool line_has_text_ = false;
  bool any_text_ = false;
};

}  // namespace

namespace {

bool IsHidden(const Node& element, const NameTraits& traits) {
  if (traits.hidden) return true;
  if (element.Kind() == ElementKind::kInput) return true;  // no text of its own
  return element.HasAttribute("hidden") || StyleHides(element);
}

}  // namespace

bool IsHiddenElement(const Node& element) { return IsHidden(element, TraitsOf(element.LocalName())); }

bool BreaksLine(const Node& element) { return BreaksAround(element) > 0 || element.LocalName() == "br"; }

std::string RenderText(const Node& root, const TextRange* clip) {
  TextWriter writer;
  auto inside = [&](RangeKey key) { return !clip || (key >= clip->start && key < clip->end); };
  auto closes_inside = [&](const Node& element) {
    RangeKey end{element.SubtreeEnd(), 0};
    return !clip || (end > clip->start && end <= clip->end);
  };

  struct Frame {
    const Node* element;
    size_t next;
    int pre;  // preformatted elements open around and at this one
  };
  std::vector<Frame> stack{{&root, 0, root.IsElement() && TraitsOf(root.LocalName()).preformatted ? 1 : 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& children = top.element->Children();
    if (top.next == children.size()) {
      const Node& done = *top.element;
      stack.pop_back();
      if (stack.empty()) break;
      if (closes_inside(done)) {
        if (IsCell(done) && HasLaterCell(done)) writer.Literal("\t");
        writer.RequireBreaks(BreaksAround(done));
      }
      continue;
    }
    const Node& child = *children[top.next++];
    if (clip && !clip->Touches(child)) continue;
    int pre = top.pre;
    if (child.IsText()) {
      std::string_view text = child.Data();
      if (clip) {
        size_t first, last;
        clip->Clip(child, first, last);
        text = first < last ? text.substr(first, last - first) : std::string_view();
      }
      if (pre)
        writer.Preformatted(text);
      else
        writer.Collapsing(text);
      continue;
    }
    if (!child.IsElement()) continue;
    NameTraits traits = TraitsOf(child.LocalName());
    if (IsHidden(child, traits)) continue;
    if (child.LocalName() == "br") {
      if (inside({child.Order(), 0})) writer.Literal("\r\n");
      continue;
    }
    if (inside({child.Order(), 0})) writer.RequireBreaks(traits.breaks);
    stack.push_back({&child, 0, pre + (traits.preformatted ? 1 : 0)});
  }
  return writer.Take();
}
