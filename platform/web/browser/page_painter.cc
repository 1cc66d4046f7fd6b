/*
 * Paints a parsed document in one pass over its tree, with no separate layout stage. PaintDocument
 * sets up the fonts and a Painter; Walk and Element go through the nodes, LookOf turns a tag into
 * style, gap and indent, and text runs and boxes gather in line_ until FinishLine draws them and
 * moves y_ down. Drawing is therefore delayed: a box is kept as a function that runs when its line
 * ends, so whatever it captures must last until then. Frames start a further Painter on a memory
 * bitmap, while a frameset divides the area directly, without using lines.
 */
#include "platform/web/browser/page_painter.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/web/dom/html_text.h"
#include "platform/web/dom/node.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"

namespace {

constexpr int kMargin = 8;         // around the page's content
constexpr int kIndent = 24;        // of lists, quotes and definitions
constexpr int kBodySize = 13;      // the text's height in pixels
constexpr int kCellGap = 12;       // after each table cell
constexpr int kFieldPadding = 3;   // inside form fields
constexpr int kCheckSize = 13;     // check boxes and radio buttons
// Frames in a document that is itself this many frames deep stay white, which also ends the
// recursion when a document frames itself.
constexpr int kMaxFrameNesting = 6;
constexpr COLORREF kLinkColor = RGB(0, 0, 238);
constexpr char kPasswordDot[] = "\xE2\x97\x8F";  // U+25CF

// Handed down the tree by value, so a change made for one element reaches its descendants and is
// gone once the walk leaves it.
struct TextStyle {
  int size = kBodySize;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool mono = false;
  COLORREF color = RGB(0, 0, 0);

  // Colour is left out because a GDI font has none: runs that differ just in colour share a font,
  // while operator== still keeps them apart as separate items.
  auto Key() const { return std::make_tuple(size, bold, italic, underline, mono); }
  bool operator==(const TextStyle& other) const { return Key() == other.Key() && color == other.color; }
};

// The fonts of one painting, made when first needed and deleted with it.
class Fonts {
 public:
  Fonts() = default;
  // Not copyable, since two copies would delete the same font handles.
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // A font must not be selected into a device context when it is deleted, so PaintDocument puts
  // the caller's font back before this runs.
  ~Fonts() {
    for (auto& [key, font] : fonts_) DeleteObject(font);
  }
  HFONT Get(const TextStyle& style) {
    // The reference points into the map, so storing the new font through it also caches it. A
    // failed creation leaves null there and is tried again at the next call.
    HFONT& font = fonts_[style.Key()];
    if (font == nullptr) {
      // A negative height asks for the character height without the internal leading, so size 13
      // means 13 pixels of text and the line comes out somewhat taller.
      font = CreateFontA(-style.size, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic, style.underline, 0,
                         DEFAULT_CHARSET, 0, 0, 0, 0, style.mono ? "Courier New" : "Arial");
    }
    return font;
  }

 private:
  std::map<decltype(TextStyle{}.Key()), HFONT> fonts_;
};

// What an element does to the text inside it: its style, the gap around it (pixels,
// -1 for an inline element), and how much it indents.
struct ElementLook {
  // Zero still ends the line before and after the element; a negative gap is what lets it flow on
  // within the line.
  int gap = -1;
  int indent = 0;
};

// Changes *style and *pre in place, on the copies Element made for this subtree. Tags handled by
// an early return skip the tests further down, while the inline tags fall through them to the end.
ElementLook LookOf(const Node& element, TextStyle* style, bool* pre) {
  const std::string& name = element.LocalName();
  static const std::map<std::string_view, int> kHeadingSizes = {{"h1", 26}, {"h2", 20}, {"h3", 16},
                                                                {"h4", 13}, {"h5", 11}, {"h6", 10}};
  if (auto heading = kHeadingSizes.find(name); heading != kHeadingSizes.end()) {
    // A heading sets its size outright, whatever surrounds it, and its gap is two thirds of that
    // in whole pixels: 17 for h1 (26 * 2 / 3), 13 for h2.
    style->size = heading->second;
    style->bold = true;
    return {heading->second * 2 / 3, 0};
  }
  if (name == "p") return {10, 0};
  if (name == "pre" || name == "listing" || name == "xmp" || name == "plaintext") {
    *pre = true;
    style->mono = true;
    return {10, 0};
  }
  if (name == "ul" || name == "ol" || name == "menu" || name == "dir") {
    // A list directly inside a list item gets no gap, so that sublists stay close to their item's
    // text; it is still indented by another kIndent.
    return {element.Parent() != nullptr && element.Parent()->LocalName() == "li" ? 0 : 10, kIndent};
  }
  if (name == "blockquote") return {10, kIndent};
  if (name == "dd") return {0, kIndent};
  if (name == "tr") return {2, 0};
  if (name == "th" || name == "b" || name == "strong") style->bold = true;
  if (name == "i" || name == "em" || name == "cite" || name == "var" || name == "dfn" || name == "address")
    style->italic = true;
  if (name == "u" || name == "ins") style->underline = true;
  if (name == "code" || name == "tt" || name == "kbd" || name == "samp") style->mono = true;
  // Relative to the surrounding size, so nested tags add up: 13 becomes 11, then 9, then stops at
  // 8.
  if (name == "small") style->size = std::max(8, style->size - 2);
  if (name == "big") style->size += 3;
  // An anchor without href is a mere target and keeps the look of the text around it.
  if (element.Kind() == ElementKind::kAnchor && element.HasAttribute("href")) {
    style->color = kLinkColor;
    style->underline = true;
  }
  // Cells stay inline whatever BreaksLine says of them, so that a row's cells share one line; the
  // row itself ends the line.
  if (name == "th" || name == "td") return {-1, 0};
  return {BreaksLine(element) ? 0 : -1, 0};
}

// Runs of whitespace as one space, without leading and trailing space.
std::string Collapsed(std::string_view text) {
  // A space is written just before the next visible character, and not while the result is still
  // empty, so " a  b " gives "a b".
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Zero, negative and non-numeric values give the fallback. atoi stops at the first character that
// is not a digit, so "50%" counts as 50.
int IntAttribute(const Node& element, std::string_view name, int fallback) {
  const std::string* value = element.FindAttribute(name);
  if (value == nullptr) return fallback;
  const int number = std::atoi(value->c_str());
  return number > 0 ? number : fallback;
}

// The colour is a system colour index such as COLOR_WINDOW, not an RGB value. The brush belongs to
// the system and must not be deleted.
void Fill(HDC dc, const RECT& r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

// A field's sunken white box; *inside receives the room for its content.
void FieldBox(HDC dc, RECT box, RECT* inside) {
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Fill(dc, box, COLOR_WINDOW);
  // The edge has already taken 2 pixels from each side, so one more at the left and right makes up
  // kFieldPadding. The height is left as it is.
  InflateRect(&box, -kFieldPadding + 2, 0);
  *inside = box;
}

class Painter {
 public:
  // The image lookup and the fonts are held by reference and must outlive the painter; frames'
  // painters share both.
  Painter(HDC dc, const ImageLookup& images, Fonts& fonts, RECT area, int nesting)
      : dc_(dc), images_(images), fonts_(fonts), area_(area), nesting_(nesting),
        left_(area.left + kMargin), x_(left_), y_(area.top + kMargin) {}

  void Paint(const Document& document) {
    Fill(dc_, area_, COLOR_WINDOW);
    const Node* body = document.Body();
    if (body == nullptr) return;
    // Frames take the whole area without the margin and are drawn at once, so there is no last
    // line to finish here.
    if (body->LocalName() == "frameset") {
      Frameset(*body, area_);
      return;
    }
    Walk(*body, TextStyle{}, false);
    // Text after the last line end is still waiting in line_ and would not appear without this.
    FinishLine();
  }

 private:
  // One piece of the current line, with x already final. Its vertical place is not known until
  // FinishLine has seen the tallest item.
  struct Item {
    int x = 0;
    int width = 0;
    int height = 0;
    // Word relies on this being empty to tell that it can't append to a box.
    std::string text;  // a text run; empty for a box
    TextStyle style;
    std::function<void(HDC, const RECT&)> draw;  // a box
  };

  // At least one pixel right of left_, so that a rule keeps a positive width when indents have
  // used up the area.
  int Right() const { return std::max<int>(left_ + 1, area_.right - kMargin); }
  // Measures an empty string, relying on the height coming from the font and not from the
  // characters.
  int LineHeight(const TextStyle& style) { return MeasureText(fonts_.Get(style), "").cy; }

  void Walk(const Node& node, TextStyle style, bool pre) {
    for (const Node* child : node.Children()) {
      if (child->IsText()) {
        if (pre) Preformatted(child->Data(), style);
        else Words(child->Data(), style);
      } else if (child->IsElement()) {
        Element(*child, style, pre);
      }
    }
  }

  void Element(const Node& element, TextStyle style, bool pre) {
    switch (element.Kind()) {
      // Controls and replaced elements become boxes of their own, and their children are not
      // walked.
      case ElementKind::kImage: return Image(element);
      case ElementKind::kInput: return Input(element, style);
      case ElementKind::kButton: return Button(Collapsed(element.InnerText()), style);
      case ElementKind::kSelect: return Select(element, style);
      case ElementKind::kTextArea: return TextArea(element, style);
      case ElementKind::kIFrame: return InlineFrame(element);
      default: break;
    }
    const std::string& name = element.LocalName();
    if (name == "br") return Break(style);
    if (IsHiddenElement(element)) return;
    if (name == "hr") return Rule();
    // Works on this call's own style and pre, so siblings do not see the changes.
    const ElementLook look = LookOf(element, &style, &pre);
    if (look.gap >= 0) Block(look.gap);
    if (name == "li") Marker(element, style);
    left_ += look.indent;
    // Block has put x_ at the outer edge, so the indent has to be applied to it as well as to
    // left_.
    x_ = std::max(x_, left_);
    Walk(element, style, pre);
    // Undone before the closing Block, because FinishLine sets x_ back to left_ and must find the
    // outer edge there.
    left_ -= look.indent;
    if (look.gap >= 0) Block(look.gap);
    if (name == "td" || name == "th") {
      // The cell gap takes the place of any space at the cell's end. As x_ no longer meets the
      // last item's right edge, the next cell's text also starts an item of its own.
      x_ += kCellGap;
      space_ = false;
    }
  }

  // Ends the line and asks for at least `gap` pixels before the next.
  void Block(int gap) {
    FinishLine();
    // Gaps that meet are not added up; the larger wins. An h1 followed by a paragraph is set off
    // by max(17, 10) = 17 pixels.
    gap_ = std::max(gap_, gap);
  }

  void Break(const TextStyle& style) {
    // FinishLine does nothing to y_ for an empty line, so a break there has to add the blank
    // line's height itself.
    if (line_.empty()) y_ += LineHeight(style);
    FinishLine();
  }

  void Rule() {
    Block(6);
    AddBox(Right() - left_, 2, [](HDC dc, const RECT& r) {
      RECT line = r;
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    });
    Block(6);
  }

  // A list item's bullet, or its number in an ordered list, left of its text.
  void Marker(const Node& item, const TextStyle& style) {
    std::string marker = "\xE2\x80\xA2";  // U+2022
    const Node* list = item.Parent();
    if (list != nullptr && list->LocalName() == "ol") {
      // The number is the list's start plus the li elements before this one: with start="5" the
      // third item gets 7.
      int number = IntAttribute(*list, "start", 1);
      for (const Node* sibling : list->Children()) {
        if (sibling == &item) break;
        if (sibling->IsElement() && sibling->LocalName() == "li") ++number;
      }
      marker = std::to_string(number) + ".";
    }
    const int width = MeasureText(fonts_.Get(style), marker).cx;
    // x_ is not moved, so the marker hangs in the list's indent. The 6 pixels between also keep
    // the first word from being joined to the marker's run, which requires touching edges.
    line_.push_back({left_ - width - 6, width, LineHeight(style), marker, style, nullptr});
  }

  void Words(std::string_view text, const TextStyle& style) {
    size_t at = 0;
    while (at < text.size()) {
      const size_t start = text.find_first_not_of(" \t\n\r\f", at);
      // Whitespace is just noted here, even at the text's end, so that it still separates this
      // text from a word in the next node; "a<b>b</b>" without whitespace stays together.
      if (start != at) space_ = true;
      if (start == std::string_view::npos) break;
      size_t end = text.find_first_of(" \t\n\r\f", start);
      if (end == std::string_view::npos) end = text.size();
      Word(text.substr(start, end - start), style);
      at = end;
    }
  }

  // Places one word, wrapping first if it does not fit. A word wider than the whole line is not
  // split: it gets a line and runs past the edge.
  void Word(std::string_view word, const TextStyle& style) {
    HFONT font = fonts_.Get(style);
    const SIZE size = MeasureText(font, word);
    int space = space_ && !line_.empty() ? MeasureText(font, " ").cx : 0;
    if (!line_.empty() && x_ + space + size.cx > Right()) {
      FinishLine();
      // The space that led to the wrap is dropped, so that the new line begins at the left edge.
      space = 0;
    }
    space_ = false;
    // Taken after the possible wrap, since FinishLine clears line_ and would leave this pointer
    // dangling.
    Item* last = line_.empty() ? nullptr : &line_.back();
    // A word joins the run before it when style and colour match and nothing lies between them, so
    // a plain line of text becomes a single item and one drawing call.
    if (last != nullptr && !last->text.empty() && last->style == style && last->x + last->width == x_) {
      if (space > 0) last->text += ' ';
      last->text += word;
      last->width += space + size.cx;
    } else {
      // Here the space is left as a gap in front of the item, not written into its text.
      line_.push_back({x_ + space, static_cast<int>(size.cx), static_cast<int>(size.cy), std::string(word), style,
                       nullptr});
    }
    x_ += space + size.cx;
  }

  // Adds each source line as one item and does not wrap it. A newline at the very end closes its
  // line without adding an empty one, while "a\n\nb" leaves a blank line between.
  void Preformatted(std::string_view text, const TextStyle& style) {
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      std::string segment(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
      if (!segment.empty() && segment.back() == '\r') segment.pop_back();
      // Fills up to the next multiple of 8 characters, counted from the start of this segment: a
      // tab after 3 characters becomes 5 spaces. Replacing from the left keeps the later positions
      // right.
      for (size_t tab; (tab = segment.find('\t')) != std::string::npos;) segment.replace(tab, 1, 8 - tab % 8, ' ');
      if (!segment.empty()) {
        const SIZE size = MeasureText(fonts_.Get(style), segment);
        line_.push_back({x_, static_cast<int>(size.cx), static_cast<int>(size.cy), segment, style, nullptr});
        x_ += size.cx;
      }
      if (end == std::string_view::npos) break;
      Break(style);
      at = end + 1;
    }
  }

  // An inline box of `width` by `height`, drawn by `draw` into its place.
  void AddBox(int width, int height, std::function<void(HDC, const RECT&)> draw) {
    // Boxes have no font to measure a space in, so whitespace before them counts as 4 pixels.
    int space = space_ && !line_.empty() ? 4 : 0;
    if (!line_.empty() && x_ + space + width > Right()) {
      FinishLine();
      space = 0;
    }
    space_ = false;
    line_.push_back({x_ + space, width, height, "", TextStyle{}, std::move(draw)});
    x_ += space + width;
  }

  // Draws the line's items, each centred on the line's height, and starts the next.
  void FinishLine() {
    if (line_.empty()) {
      x_ = left_;
      space_ = false;
      return;
    }
    // The first line stays at the margin: a gap counts only once something lies above it.
    if (y_ > area_.top + kMargin) y_ += gap_;
    gap_ = 0;
    int height = 0;
    for (const Item& item : line_) height = std::max(height, item.height);
    // Field and button texts rely on this too, as their draw functions do not set the background
    // mode themselves.
    SetBkMode(dc_, TRANSPARENT);
    for (const Item& item : line_) {
      // An item 13 pixels high on a line of 20 starts 3 pixels down.
      const int top = y_ + (height - item.height) / 2;
      if (!item.draw) {
        // Selected anew for each run, because a box drawn before it may have left another font and
        // colour in the device context.
        SelectObject(dc_, fonts_.Get(item.style));
        SetTextColor(dc_, item.style.color);
        TextOutA(dc_, item.x, top, item.text.data(), static_cast<int>(item.text.size()));
      } else {
        item.draw(dc_, {item.x, top, item.x + item.width, top + item.height});
      }
    }
    y_ += height;
    line_.clear();
    x_ = left_;
    space_ = false;
  }

  void Image(const Node& image) {
    // An empty std::function throws when called, so a caller without images is handled here like
    // an image that wasn't fetched.
    HBITMAP bitmap = images_ ? images_(image.Src()) : nullptr;
    BITMAP info{};
    if (bitmap != nullptr) GetObjectA(bitmap, sizeof(info), &info);
    // The element's attribute comes first, then the bitmap's own size, then a placeholder of 80 by
    // 24.
    const int width = IntAttribute(image, "width", bitmap ? info.bmWidth : 80);
    const int height = IntAttribute(image, "height", bitmap ? info.bmHeight : 24);
    if (bitmap != nullptr) {
      // The picture at its own size, cut to the element's box.
      AddBox(width, height, [bitmap, info](HDC dc, const RECT& r) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        // Copies no more than the smaller of box and picture: a larger box leaves its remainder
        // unpainted, and nothing is scaled.
        BitBlt(dc, r.left, r.top, std::min<LONG>(r.right - r.left, info.bmWidth),
               std::min<LONG>(r.bottom - r.top, info.bmHeight), source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
      });
      return;
    }
    const std::string alt = image.GetAttribute("alt");
    AddBox(width, height, [this, alt](HDC dc, const RECT& r) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
      RECT text = r;
      InflateRect(&text, -2, -2);
      SelectObject(dc, fonts_.Get(TextStyle{}));
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      DrawTextA(dc, alt.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    });
  }

  // A field's text drawn in `inside`, vertically centred, cut at its edges.
  void FieldText(HDC dc, RECT inside, const std::string& text, const TextStyle& style, UINT align = DT_LEFT) {
    SelectObject(dc, fonts_.Get(style));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, text.c_str(), -1, &inside, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  // The text's line, the padding above and below it, and 2 pixels more: 23 for a line of 15.
  int FieldHeight(const TextStyle& style) { return LineHeight(style) + 2 * kFieldPadding + 2; }

  void Input(const Node& input, const TextStyle& outer) {
    const std::string type = input.Type();
    if (type == "hidden") return;
    if (type == "image") return Image(input);
    if (type == "checkbox" || type == "radio") {
      const UINT state = (type == "radio" ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (input.Status() ? DFCS_CHECKED : 0);
      AddBox(kCheckSize, kCheckSize, [state](HDC dc, const RECT& r) {
        RECT box = r;
        DrawFrameControl(dc, &box, DFC_BUTTON, state);
      });
      return;
    }
    TextStyle style{};
    // Fields take over just the surrounding size, so a field within bold or linked text still
    // looks plain.
    style.size = outer.size;
    if (type == "submit" || type == "reset" || type == "button") {
      // A value attribute wins even when it is empty; the default labels stand in only when it is
      // absent.
      std::string label = input.HasAttribute("value") ? input.Value() : type == "submit" ? "Submit" : type == "reset" ? "Reset" : "";
      return Button(label, style);
    }
    std::string shown = input.Value();
    if (type == "password") {
      std::string dots;
      for (size_t i = 0, n = shown.size(); i < n; ++i) {
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped, so a two-byte letter gives one dot.
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) dots += kPasswordDot;
      }
      shown = dots;
    }
    // The size attribute counts characters, taken as wide as an "n": 20 of them at 7 pixels give
    // 140 + 6 + 4 = 150.
    const int width = IntAttribute(input, "size", 20) * MeasureText(fonts_.Get(style), "n").cx + 2 * kFieldPadding + 4;
    AddBox(width, FieldHeight(style), [this, shown, style](HDC dc, const RECT& r) {
      RECT inside;
      FieldBox(dc, r, &inside);
      FieldText(dc, inside, shown, style);
    });
  }

  void Button(const std::string& label, const TextStyle& outer) {
    TextStyle style{};
    style.size = outer.size;
    const int width = MeasureText(fonts_.Get(style), label).cx + 4 * kFieldPadding + 8;
    AddBox(width, FieldHeight(style), [this, label, style](HDC dc, const RECT& r) {
      RECT face = r;
      DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SelectObject(dc, fonts_.Get(style));
      DrawTextA(dc, label.c_str(), -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    });
  }

  void Select(const Node& select, const TextStyle& outer) {
    TextStyle style{};
    style.size = outer.size;
    std::vector<std::pair<std::string, bool>> options;
    int widest = 0;
    for (const Node* option : select.Options()) {
      options.emplace_back(option->Text(), option->Selected());
      // The box is as wide as its longest option, so its width does not depend on which one is
      // selected.
      widest = std::max<int>(widest, MeasureText(fonts_.Get(style), options.back().first).cx);
    }
    const int line = LineHeight(style);
    // A single choice without a larger size is drawn as a closed drop-down list, anything else as
    // an open list box.
    if (!select.Multiple() && IntAttribute(select, "size", 1) <= 1) {
      std::string shown;
      for (const auto& [text, selected] : options) {
        // The first selected option is shown; with none selected the field stays empty.
        if (selected) {
          shown = text;
          break;
        }
      }
      // The field's height without its 2-pixel edges, which makes the arrow button square.
      const int arrow = FieldHeight(style) - 4;
      AddBox(widest + 2 * kFieldPadding + arrow + 4, FieldHeight(style), [this, shown, style, arrow](HDC dc, const RECT& r) {
        RECT inside;
        FieldBox(dc, r, &inside);
        RECT button{r.right - 2 - arrow, r.top + 2, r.right - 2, r.bottom - 2};
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        inside.right = button.left;
        FieldText(dc, inside, shown, style);
      });
      return;
    }
    // An open list has 4 rows unless size says otherwise, but no more than it has options and at
    // least one: two options give 2 rows, none gives 1.
    const int rows = std::min<int>(IntAttribute(select, "size", 4), std::max<int>(1, static_cast<int>(options.size())));
    // The options are captured by value, since the local vector is gone by the time the line is
    // drawn.
    AddBox(widest + 2 * kFieldPadding + 4, rows * line + 4, [this, options, style, line, rows](HDC dc, const RECT& r) {
      RECT inside;
      FieldBox(dc, r, &inside);
      for (int i = 0; i < rows && i < static_cast<int>(options.size()); ++i) {
        // One pixel wider on each side than the text's room, undoing FieldBox's padding so that
        // the highlight reaches the edge.
        RECT row{inside.left - 1, r.top + 2 + i * line, inside.right + 1, r.top + 2 + (i + 1) * line};
        if (options[i].second) Fill(dc, row, COLOR_HIGHLIGHT);
        SelectObject(dc, fonts_.Get(style));
        SetTextColor(dc, GetSysColor(options[i].second ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text{inside.left, row.top, inside.right, row.bottom};
        DrawTextA(dc, options[i].first.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
    });
  }

  void TextArea(const Node& area, const TextStyle& outer) {
    TextStyle style{};
    style.size = outer.size;
    style.mono = true;
    const int line = LineHeight(style);
    const int width = IntAttribute(area, "cols", 20) * MeasureText(fonts_.Get(style), "n").cx + 2 * kFieldPadding + 4;
    const int rows = IntAttribute(area, "rows", 2);
    const std::string value = area.Value();
    // The 10 extra pixels are split evenly: rows begin 5 below the top, 2 for the edge and 3 of
    // padding, and end 5 above the bottom.
    AddBox(width, rows * line + 2 * kFieldPadding + 4, [this, value, style, line, rows](HDC dc, const RECT& r) {
      RECT inside;
      FieldBox(dc, r, &inside);
      SelectObject(dc, fonts_.Get(style));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      size_t at = 0;
      // Draws from the first line of the value and stops after `rows` of them. Long lines are cut
      // at the right edge, not wrapped.
      for (int i = 0; i < rows && at <= value.size(); ++i) {
        size_t end = value.find('\n', at);
        std::string text = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        RECT row{inside.left, r.top + 2 + kFieldPadding + i * line, inside.right, r.top + 2 + kFieldPadding + (i + 1) * line};
        DrawTextA(dc, text.c_str(), -1, &row, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        if (end == std::string::npos) break;
        at = end + 1;
      }
    });
  }

  // A frame's box: a sunken border around the document loaded into it.
  void FrameBox(HDC dc, const RECT& box, const Document* content) {
    RECT inside = box;
    DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const int width = inside.right - inside.left, height = inside.bottom - inside.top;
    if (width <= 0 || height <= 0) return;
    // Six levels of frame contents get painted; the painter at the sixth level leaves its own
    // frames white.
    if (content == nullptr || nesting_ >= kMaxFrameNesting) {
      Fill(dc, inside, COLOR_WINDOW);
      return;
    }
    // The content is painted apart and copied in, so that it stays inside the box.
    HDC memory = CreateCompatibleDC(dc);
    // Made to match dc, not memory: a new memory context holds a 1 by 1 monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP pixels = CreateCompatibleBitmap(dc, width, height);
    if (memory != nullptr && pixels != nullptr) {
      HGDIOBJ old = SelectObject(memory, pixels);
      // The frame's document starts at 0, 0 of its own bitmap. Its painter finishes before the
      // copy, so nothing is left pending in it.
      Painter(memory, images_, fonts_, {0, 0, width, height}, nesting_ + 1).Paint(*content);
      BitBlt(dc, inside.left, inside.top, width, height, memory, 0, 0, SRCCOPY);
      // The bitmap has to be out of the context before it can be deleted.
      SelectObject(memory, old);
    }
    // Tested separately, as either creation may have failed while the other handle still needs
    // freeing.
    if (pixels != nullptr) DeleteObject(pixels);
    if (memory != nullptr) DeleteDC(memory);
  }

  void InlineFrame(const Node& frame) {
    const Document* content = frame.ContentDocument();
    AddBox(IntAttribute(frame, "width", 300), IntAttribute(frame, "height", 150),
           [this, content](HDC dc, const RECT& r) { FrameBox(dc, r, content); });
  }

  // A frameset's frames and framesets share `box` evenly: side by side with a cols
  // attribute, else one above the other.
  void Frameset(const Node& frameset, const RECT& box) {
    std::vector<const Node*> parts;
    for (const Node* child : frameset.Children()) {
      if (child->IsElement() && (child->Kind() == ElementKind::kFrame || child->LocalName() == "frameset"))
        parts.push_back(child);
    }
    // Also keeps the divisions below from dividing by zero.
    if (parts.empty()) return;
    const bool across = frameset.HasAttribute("cols");
    const LONG span = across ? box.right - box.left : box.bottom - box.top;
    for (size_t i = 0; i < parts.size(); ++i) {
      // Multiplying before dividing spreads the rounding and makes the last part end exactly at
      // the edge: 100 pixels for three frames give 0-33, 33-66 and 66-100.
      const LONG from = span * static_cast<LONG>(i) / static_cast<LONG>(parts.size());
      const LONG to = span * static_cast<LONG>(i + 1) / static_cast<LONG>(parts.size());
      const RECT part = across ? RECT{box.left + from, box.top, box.left + to, box.bottom}
                               : RECT{box.left, box.top + from, box.right, box.top + to};
      // A nested frameset divides its part by its own cols attribute. It belongs to the same
      // document, so the nesting count does not rise.
      if (parts[i]->LocalName() == "frameset") Frameset(*parts[i], part);
      else FrameBox(dc_, part, parts[i]->ContentDocument());
    }
  }

  HDC dc_;
  const ImageLookup& images_;
  Fonts& fonts_;
  const RECT area_;
  const int nesting_;
  // The left edge of the current block, margin and indents included; each new line starts here.
  int left_;
  // Where the next item goes, which is the right end of the last one plus any cell gap.
  int x_;
  // The top of the line being gathered, before the pending gap is added.
  int y_;
  int gap_ = 0;
  // Whitespace was seen since the last item; it takes up room only if another item follows on the
  // same line.
  bool space_ = false;
  std::vector<Item> line_;
};

}  // namespace

void PaintDocument(const Document& document, const ImageLookup& images, HDC dc, const RECT& area) {
  Fonts fonts;
  // Remembered because painting selects fonts that are deleted when this function returns.
  HGDIOBJ old_font = GetCurrentObject(dc, OBJ_FONT);
  Painter(dc, images, fonts, area, 0).Paint(document);
  SelectObject(dc, old_font);
}
