/*
 * Checks the nesting scan from both sides: long but shallow markup must yield no rewrite, and
 * markup past the limit must yield an exact flattened string. The same deep markup is then parsed
 * to show that six levels stay nested there.
 */
#include "platform/web/dom/nesting_limit.h"

#include <gtest/gtest.h>

#include "platform/web/dom/document.h"

namespace {

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(s);
  return out;
}

TEST(NestingLimitTest, OrdinaryMarkupIsLeftAlone) {
  const std::string cases[] = {
      // Elements closed implicitly by the next of their kind.
      "<ul>" + Repeat("<li>item", 5000) + "</ul>",
      "<table>" + Repeat("<tr><td>a<td>b", 3000) + "</table>",
      Repeat("<p>para", 5000),
      Repeat("<div>x</div>", 5000),
      // Markup-like text in scripts, comments and attributes.
      "<script>" + Repeat("<div>", 5000) + "</script>",
      "<!--" + Repeat("<div>", 5000) + "-->",
      Repeat("<img alt='<div>'>", 5000),
  };
  for (const std::string& html : cases) EXPECT_FALSE(LimitNesting(html, 100).has_value()) << html.substr(0, 40);
}

TEST(NestingLimitTest, DeepElementsBecomeSiblingsAtTheLimit) {
  std::string html = Repeat("<div>", 6) + "x" + Repeat("</div>", 6) + "<p>after</p>";
  std::optional<std::string> limited = LimitNesting(html, 3);
  ASSERT_TRUE(limited.has_value());
  // Three divs fill the limit. The fifth and sixth each close the one before, so of the six end
  // tags the first closes the sixth div, two are dropped and three close the outer divs.
  EXPECT_EQ(*limited, "<div><div><div><div></div><div></div><div>x</div></div></div></div><p>after</p>");

  auto document = Document::Parse(html, "http://example.com/");
  EXPECT_EQ(document->Body()->InnerHTML(), "<div><div><div><div><div><div>x</div></div></div></div></div></div><p>after</p>");
}

}  // namespace
