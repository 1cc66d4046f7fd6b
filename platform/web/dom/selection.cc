// The document's selection: setting it by node and character offsets or by finding
// text, and reading it as rendered text or as markup.
#include <algorithm>
#include <vector>

#include "platform/web/dom/document.h"
#include "platform/web/dom/html_serializer.h"
#include "platform/web/dom/html_text.h"
#include "platform/web/dom/text_range.h"

namespace {

// No-break space is not among these, so in a search it has to match as itself.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Only ASCII letters change and the length stays the same, so the bytes of multi-byte UTF-8
// characters pass through intact.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// In UTF-8 the bytes after a character's first have the top bits 10. For é, C3 A9, only A9 passes
// this test, so the character is counted once.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text nodes under `root` in document order.
std::vector<const Node*> TextNodes(const Node& root) {
  std::vector<const Node*> texts;
  // Each entry holds a node and the index of its next child. The root itself is never collected,
  // so a text node passed as root gives an empty list.
  std::vector<std::pair<const Node*, size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    if (next == current->Children().size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = current->Children()[next++];
    if (child->IsText()) texts.push_back(child);
    // The push may reallocate the stack and leave `current` and `next` dangling, so it comes last,
    // after the index has moved on.
    if (child->IsElement()) stack.push_back({child, 0});
  }
  return texts;
}

}  // namespace

void Document::SetSelection(Boundary start, Boundary end) {
  // This has to come before KeyOf, which dereferences the node.
  if (!start.node || !end.node) {
    has_selection_ = false;
    return;
  }
  // Keys are order numbers within one document, so both points must lie in the same one for the
  // comparison to mean anything.
  if (KeyOf(end) < KeyOf(start)) std::swap(start, end);
  selection_start_ = start;
  selection_end_ = end;
  has_selection_ = true;
}

void Document::Select(const Node& node, size_t from, size_t to) {
  // An inverted pair leaves a collapsed selection at the node's start, not an absent one.
  if (from > to) {
    SetSelection({&node, 0}, {&node, 0});
    return;
  }
  // Walk the text nodes counting code points; a point past the end lands after the
  // node's contents.
  Boundary start{&node, node.Children().size()}, end = start;
  bool start_found = false;
  size_t count = 0;
  std::vector<const Node*> texts = node.IsText() ? std::vector<const Node*>{&node} : TextNodes(node);
  for (const Node* text : texts) {
    const std::string& data = text->Data();
    // The loop also visits the position after the last byte, so a point can fall at the end of a
    // text. Where two texts meet, that end and the next text's start have the same count, and the
    // earlier one is taken.
    for (size_t i = 0; i <= data.size(); ++i) {
      if (i < data.size() && IsContinuationByte(data[i])) continue;
      // Tested before `to`, so that equal offsets give a collapsed selection and the start is
      // known whenever the end is reached.
      if (!start_found && count == from) {
        start = {text, i};
        start_found = true;
      }
      if (count == to) {
        SetSelection(start, {text, i});
        return;
      }
      if (i < data.size()) ++count;
    }
  }
  SetSelection(start, end);
}

bool Document::SelectText(std::string_view text) {
  // Cleared first, so that a failed search leaves no selection behind.
  has_selection_ = false;
  if (!body_) return false;
  Boundary start, end;
  if (!FindText(text, {body_, 0}, {body_, body_->Children().size()}, &start, &end)) return false;
  SetSelection(start, end);
  return true;
}

bool Document::FindText(std::string_view needle_text, Boundary from, Boundary to, Boundary* start,
                        Boundary* end) const {
  // The needle is normalised like the page text below: ASCII lower case, whitespace runs made one
  // space, none at either end. "old  LINE" becomes "old line".
  std::string needle;
  for (char c : needle_text) {
    if (IsSpace(c)) {
      if (!needle.empty() && needle.back() != ' ') needle.push_back(' ');
    } else {
      needle.push_back(Lower(c));
    }
  }
  while (!needle.empty() && needle.back() == ' ') needle.pop_back();
  // A needle of whitespace alone ends up empty. It must stop here, since the index of the match's
  // last byte below needs a length of at least one.
  if (needle.empty() || !body_ || from.node == nullptr || to.node == nullptr) return false;

  // The body's visible text with whitespace runs made one space (a line break counts
  // as one), and where each byte of it came from.
  std::string haystack;
  // Runs parallel to `haystack`: every byte pushed there needs one entry pushed here, or matches
  // map back to the wrong place.
  std::vector<Boundary> origin;
  // A line break waits here until more text follows, so several breaks in a row add just one
  // space, and none is added before the first text.
  bool separate = false;
  std::vector<std::pair<const Node*, size_t>> stack{{body_, 0}};
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    if (next == current->Children().size()) {
      separate = separate || BreaksLine(*current);
      stack.pop_back();
      continue;
    }
    const Node* child = current->Children()[next++];
    if (child->IsElement()) {
      separate = separate || BreaksLine(*child);
      // A hidden element's whole subtree is skipped, so a match can run across it but not into it.
      if (!IsHiddenElement(*child)) stack.push_back({child, 0});
      continue;
    }
    if (!child->IsText()) continue;
    const std::string& data = child->Data();
    if (separate && !haystack.empty() && haystack.back() != ' ') {
      haystack.push_back(' ');
      origin.push_back({child, 0});
    }
    separate = false;
    for (size_t i = 0; i < data.size(); ++i) {
      if (IsSpace(data[i])) {
        // A dropped whitespace byte gets no origin entry. A match across the run still covers it,
        // because only the first and last bytes of the match set the boundaries.
        if (haystack.empty() || haystack.back() == ' ') continue;
        haystack.push_back(' ');
      } else {
        haystack.push_back(Lower(data[i]));
      }
      origin.push_back({child, i});
    }
  }
  RangeKey first = KeyOf(from), limit = KeyOf(to);
  // Searching on from the next byte finds overlapping matches too, which matters when the earlier
  // one begins before `from`.
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
    // The needle neither starts nor ends with a space, so both ends of a match come from real text
    // bytes, not from an inserted separator. Adding one to the last byte's offset makes the end
    // exclusive.
    Boundary last = origin[at + needle.size() - 1];
    Boundary after{last.node, last.offset + 1};
    if (KeyOf(origin[at]) < first) continue;
    // Matches come in document order, so once one ends past the limit, all later ones would too.
    if (limit < KeyOf(after)) return false;
    *start = origin[at];
    *end = after;
    return true;
  }
  return false;
}

std::string Document::SelectionText() const {
  if (!has_selection_) return {};
  TextRange range{KeyOf(selection_start_), KeyOf(selection_end_)};
  return RenderText(Root(), &range);
}

std::string Document::SelectionHtml() const {
  if (!has_selection_) return {};
  TextRange range{KeyOf(selection_start_), KeyOf(selection_end_)};
  // A collapsed selection gives empty markup.
  if (!(range.start < range.end)) return {};
  // Serialise below the deepest node that holds the whole range, so the fragment
  // starts with the outermost element the selection enters.
  const Node* common = &Root();
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const Node* child : common->Children()) {
      // The start test is strict: an element that begins exactly at the range's start is not
      // entered, so its own tags stay in the fragment. Its end may coincide with the range's end.
      // Siblings do not overlap, so at most one child qualifies.
      if (child->IsElement() && RangeKey{child->Order(), 0} < range.start &&
          RangeKey{child->SubtreeEnd(), 0} >= range.end) {
        common = child;
        deeper = true;
        break;
      }
    }
  }
  std::string out;
  SerializeHtml(*common, false, &range, out);
  return out;
}
