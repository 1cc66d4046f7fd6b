/*
 * Checks ResolveUrl against a table of base, reference and expected text. A single test walks the
 * table, so a new case needs no more than a new row. The rows cover merging with the base path,
 * removal of dot segments, queries and fragments, references that carry a scheme of their own, and
 * bases that have no path or no scheme.
 */
#include "platform/web/dom/url_resolver.h"

#include <gtest/gtest.h>

namespace {

// One resolution and its exact result. With the base path /b/c/d;p the reference ../../../g merges
// to /b/c/../../../g: the first two dot segments use up c and b, the third finds nothing left to
// remove, and the row expects the path /g.
struct Case {
  const char* base;
  const char* reference;
  const char* expected;
};

// The normal and abnormal examples of RFC 3986, section 5.4, and the cases pages bring.
const Case kCases[] = {
    {"http://a/b/c/d;p?q", "g:h", "g:h"},
    {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
    {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
    {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
    {"http://a/b/c/d;p?q", "/g", "http://a/g"},
    {"http://a/b/c/d;p?q", "//g", "http://g"},
    {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
    {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
    {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
    {"http://a/b/c/d;p?q", "g#s", "http://a/b/c/g#s"},
    {"http://a/b/c/d;p?q", ";x", "http://a/b/c/;x"},
    {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
    {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
    {"http://a/b/c/d;p?q", "./", "http://a/b/c/"},
    {"http://a/b/c/d;p?q", "..", "http://a/b/"},
    {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
    {"http://a/b/c/d;p?q", "../..", "http://a/"},
    {"http://a/b/c/d;p?q", "../../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "/./g", "http://a/g"},
    {"http://a/b/c/d;p?q", "/../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "g.", "http://a/b/c/g."},
    {"http://a/b/c/d;p?q", "..g", "http://a/b/c/..g"},
    {"http://a/b/c/d;p?q", "./../g", "http://a/b/g"},
    {"http://a/b/c/d;p?q", "g/./h", "http://a/b/c/g/h"},
    {"http://a/b/c/d;p?q", "g/../h", "http://a/b/c/h"},
    {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
    {"http://a/b/c/d;p?q", "g?y/./x", "http://a/b/c/g?y/./x"},
    {"http://a/b/c/d;p?q", "g#s/../x", "http://a/b/c/g#s/../x"},
    {"http://a/b/c/d;p?q", "http:g", "http:g"},
    // A host without a path, a reference with spaces around it, another scheme.
    {"http://example.com", "img/a.png", "http://example.com/img/a.png"},
    {"http://example.com/x/", "  pic.jpg \n", "http://example.com/x/pic.jpg"},
    {"https://example.com/a/b", "//cdn.example.com/v.mp4", "https://cdn.example.com/v.mp4"},
    {"http://example.com/a", "mailto:someone@example.com", "mailto:someone@example.com"},
    {"http://example.com/a", "HTTP://Other.example/./x/../y", "HTTP://Other.example/y"},
    // A colon after a slash does not make a scheme.
    {"http://example.com/a/", "b/c:d", "http://example.com/a/b/c:d"},
    // No absolute base: the reference stays as written.
    {"", "pics/a.png", "pics/a.png"},
    {"about:blank", "/x", "about:/x"},
};

TEST(UrlResolverTest, ResolvesReferencesAgainstBase) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows. The base
  // and reference are printed because the source line is the same for each row.
  for (const Case& c : kCases)
    EXPECT_EQ(ResolveUrl(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}

}  // namespace
