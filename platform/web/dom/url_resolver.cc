/*
 * Resolves a URL reference against a base address: both are split into components, each component
 * of the result is taken from one of the two, and the pieces are joined again. The components are
 * views into the caller's strings and are copied only when the result is put together. Nothing is
 * escaped, decoded or changed in case on the way.
 */
#include "platform/web/dom/url_resolver.h"

#include <optional>

namespace {

// The five components of a URI reference; a component that is absent is nullopt, so
// that "http://h/p?" (empty query) and "http://h/p" stay different.
struct Parts {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

// A scheme must begin with a letter, so "1a:b" has none and is taken as a path.
bool IsSchemeChar(char c, bool first) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The regular expression of RFC 3986, appendix B, by hand.
Parts Split(std::string_view s) {
  Parts p;
  // A colon ends a scheme only when it comes before any slash, question mark or hash. "a/b:c" is
  // all path.
  size_t colon = s.find_first_of(":/?#");
  if (colon != std::string_view::npos && colon > 0 && s[colon] == ':') {
    bool valid = true;
    for (size_t i = 0; i < colon; ++i) valid = valid && IsSchemeChar(s[i], i == 0);
    if (valid) {
      p.scheme = s.substr(0, colon);
      s.remove_prefix(colon + 1);
    }
  }
  // The fragment is cut off before the query, because a question mark after the hash belongs to
  // the fragment: "p#a?b" has no query.
  if (size_t hash = s.find('#'); hash != std::string_view::npos) {
    p.fragment = s.substr(hash + 1);
    s = s.substr(0, hash);
  }
  if (size_t question = s.find('?'); question != std::string_view::npos) {
    p.query = s.substr(question + 1);
    s = s.substr(0, question);
  }
  // With query and fragment gone, the authority runs to the next slash or the end. "//h/p" gives
  // "h" and "/p"; "//h" leaves the path empty.
  if (s.substr(0, 2) == "//") {
    size_t end = s.find('/', 2);
    if (end == std::string_view::npos) end = s.size();
    p.authority = s.substr(2, end - 2);
    s.remove_prefix(end);
  }
  p.path = s;
  return p;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string_view in) {
  // Segments move from `in` to `out` one at a time, and ".." takes the last one back. "/a/b/../c"
  // gives "/a/c".
  std::string out;
  while (!in.empty()) {
    if (in.substr(0, 3) == "../") {
      in.remove_prefix(3);
    } else if (in.substr(0, 2) == "./") {
      in.remove_prefix(2);
    } else if (in.substr(0, 3) == "/./") {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.substr(0, 4) == "/../" || in == "/..") {
      in = in.size() == 3 ? std::string_view("/") : in.substr(3);
      // A surplus ".." finds nothing to remove, so "/../a" becomes "/a".
      size_t last = out.rfind('/');
      out.resize(last == std::string::npos ? 0 : last);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // The search skips the leading slash, which belongs to the segment. Starting at 0 would find
      // that slash, move nothing and loop forever.
      size_t next = in.find('/', 1);
      if (next == std::string_view::npos) next = in.size();
      out.append(in.substr(0, next));
      in.remove_prefix(next);
    }
  }
  return out;
}

// RFC 3986, 5.2.3.
std::string Merge(const Parts& base, std::string_view reference_path) {
  if (base.authority && base.path.empty()) return "/" + std::string(reference_path);
  size_t last = base.path.rfind('/');
  // Otherwise the base's last segment is replaced: "/x/y" with "a" gives "/x/a".
  if (last == std::string_view::npos) return std::string(reference_path);
  return std::string(base.path.substr(0, last + 1)) + std::string(reference_path);
}

std::string_view TrimSpaces(std::string_view s) {
  const char* spaces = " \t\n\r\f";
  size_t first = s.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(spaces) - first + 1);
}

}  // namespace

std::string ResolveUrl(std::string_view base_text, std::string_view reference_text) {
  std::string_view ref_text = TrimSpaces(reference_text);
  Parts base = Split(base_text);
  Parts ref = Split(ref_text);
  // With no scheme on either side there is nothing to resolve against, so the trimmed reference is
  // returned. Past this point a reference without a scheme can rely on the base having one.
  if (!base.scheme && !ref.scheme) return std::string(ref_text);

  // RFC 3986, 5.2.2 (strict: a reference's own scheme always wins).
  std::string scheme, path;
  std::optional<std::string_view> authority, query;
  if (ref.scheme) {
    scheme = *ref.scheme;
    authority = ref.authority;
    path = RemoveDotSegments(ref.path);
    query = ref.query;
  } else {
    scheme = *base.scheme;
    if (ref.authority) {
      authority = ref.authority;
      path = RemoveDotSegments(ref.path);
      query = ref.query;
    } else {
      authority = base.authority;
      if (ref.path.empty()) {
        path = base.path;
        // "?x" replaces the base's query, while an empty reference or a bare "#f" keeps it.
        query = ref.query ? ref.query : base.query;
      } else {
        // Base path "/a/b" with "../c" merges to "/a/../c" and comes out as "/c".
        path = RemoveDotSegments(ref.path[0] == '/' ? std::string(ref.path) : Merge(base, ref.path));
        query = ref.query;
      }
    }
  }

  // RFC 3986, 5.3.
  std::string out = scheme + ":";
  if (authority) out.append("//").append(*authority);
  out.append(path);
  if (query) out.append("?").append(*query);
  // The base's fragment is never inherited.
  if (ref.fragment) out.append("#").append(*ref.fragment);
  return out;
}
