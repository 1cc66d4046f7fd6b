#include "platform/web/dom/nesting_limit.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoid(std::string_view name) {
  return IsOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                        "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr",
                        "image", "isindex"});
}

// Elements whose content runs to their own end tag without markup.
bool IsRawText(std::string_view name) {
  return IsOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                        "noframes", "plaintext"});
}

// Elements that a start tag of the same group closes implicitly (<li> after <li>). The
// scan closes the nearest open one of the group, which may count too shallow, never too
// deep.
int GroupOf(std::string_view name) {
  if (IsOneOf(name, {"p"})) return 1;
  if (IsOneOf(name, {"li"})) return 2;
  if (IsOneOf(name, {"dt", "dd"})) return 3;
  if (IsOneOf(name, {"option", "optgroup"})) return 4;
  if (IsOneOf(name, {"tr"})) return 5;
  if (IsOneOf(name, {"td", "th"})) return 6;
  if (IsOneOf(name, {"thead", "tbody", "tfoot"})) return 7;
  if (IsOneOf(name, {"a"})) return 8;
  if (IsOneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"})) return 9;
  return 0;
}

struct Open {
  std::string name;
  bool flattened;  // opened beyond the limit, as a sibling of the element before it
  int group;       // GroupOf(name), kept so that closing a group need not look it up again
};

class Scanner {
 public:
  Scanner(std::string_view html, size_t max_depth, std::string* out)
      : html_(html), max_depth_(max_depth), out_(out) {}

  // Returns true when some element would nest deeper than the limit.
  bool Run() {
    while (pos_ < html_.size()) {
      size_t lt = html_.find('<', pos_);
      if (lt == std::string_view::npos) lt = html_.size();
      Copy(lt);
      if (pos_ >= html_.size()) break;
      std::string_view rest = html_.substr(pos_);
      if (rest.substr(0, 4) == "<!--") {
        size_t end = html_.find("-->", pos_ + 4);
        Copy(end == std::string_view::npos ? html_.size() : end + 3);
      } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
        Copy(TagEnd(pos_));
      } else if (rest.size() > 2 && rest[1] == '/' && IsAlpha(rest[2])) {
        EndTag();
      } else if (rest.size() > 1 && IsAlpha(rest[1])) {
        StartTag();
      } else {
        Copy(pos_ + 1);
      }
    }
    return exceeded_;
  }

 private:
  void Copy(size_t end) {
    if (out_) out_->append(html_.substr(pos_, end - pos_));
    pos_ = end;
  }
  void Skip(size_t end) { pos_ = end; }
  void Emit(std::string_view text) {
    if (out_) out_->append(text);
  }

  std::string NameAt(size_t i) const {
    std::string name;
    for (; i < html_.size(); ++i) {
      char c = html_[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>') break;
      name.push_back(Lower(c));
    }
    return name;
  }

  // Just past the '>' that ends the tag starting at `i`, skipping quoted values.
  size_t TagEnd(size_t i) const {
    char quote = 0;
    for (++i; i < html_.size(); ++i) {
      char c = html_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return html_.size();
  }

  void EndTag() {
    std::string name = NameAt(pos_ + 2);
    size_t end = TagEnd(pos_);
    if (!open_.empty() && open_.back().flattened && open_.back().name == name) {
      open_.pop_back();
      Copy(end);
      return;
    }
    if (auto it = swallow_.find(name); it != swallow_.end() && it->second > 0) {
      --it->second;
      Skip(end);
      return;
    }
    auto match = std::find_if(open_.rbegin(), open_.rend(), [&](const Open& o) { return o.name == name; });
    if (match != open_.rend()) open_.erase(std::next(match).base(), open_.end());
    Copy(end);
  }

  void StartTag() {
    std::string name = NameAt(pos_ + 1);
    size_t end = TagEnd(pos_);
    bool self_closing = end >= 2 && html_[end - 2] == '/';
    if (IsVoid(name) || self_closing) {
      Copy(end);
      return;
    }
    if (IsRawText(name)) {
      Copy(end);
      size_t close = FindEndTag(name, pos_);
      Copy(close);
      return;
    }
    int group = GroupOf(name);
    if (group) {
      auto same = std::find_if(open_.rbegin(), open_.rend(), [&](const Open& o) { return o.group == group; });
      if (same != open_.rend()) open_.erase(std::next(same).base(), open_.end());
    }
    if (open_.size() >= max_depth_) {
      exceeded_ = true;
      if (!open_.empty() && open_.back().flattened) {
        Emit("</" + open_.back().name + ">");
        ++swallow_[open_.back().name];
        open_.pop_back();
      }
      open_.push_back({name, true, group});
    } else {
      open_.push_back({name, false, group});
    }
    Copy(end);
  }

  // Where "</name" starts (any case) at or after `from`, or the end of the markup.
  size_t FindEndTag(const std::string& name, size_t from) const {
    for (size_t i = html_.find("</", from); i != std::string_view::npos; i = html_.find("</", i + 2)) {
      if (NameAt(i + 2) == name) return i;
    }
    return html_.size();
  }

  std::string_view html_;
  size_t max_depth_;
  std::string* out_;
  size_t pos_ = 0;
  bool exceeded_ = false;
  std::vector<Open> open_;
  std::map<std::string, size_t> swallow_;
};

}  // namespace

std::optional<std::string> LimitNesting(std::string_view html, size_t max_depth) {
  if (!Scanner(html, max_depth, nullptr).Run()) return std::nullopt;
  std::string out;
  out.reserve(html.size() + html.size() / 8);
  Scanner(html, max_depth, &out).Run();
  return out;
}
