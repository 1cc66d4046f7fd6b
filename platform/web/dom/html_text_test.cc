// The rendered text of bodies, as innerText gives it.
#include <gtest/gtest.h>

#include "platform/web/dom/document.h"

namespace {

// One table row: the markup placed after an opening body tag, the exact text it must render to,
// and a name that is printed when the check fails.
struct Case {
  const char* name;
  const char* body;
  const char* expected;
};

// Expected line ends are CR LF. For "<div>a</div><br>b" the div's end leaves one break pending,
// the br first writes that one and then its own, so two stand before "b". A literal is split
// before "b" because a hex escape would take that letter as another digit.
const Case kCases[] = {
    {"whitespace runs collapse", "  one \n\t two   three  ", "one two three"},
    {"spaces across inline elements", "a <b> bold </b> <i>c</i>", "a bold c"},
    {"blocks end lines", "<div>one</div><div>two</div>three", "one\r\ntwo\r\nthree"},
    {"nested blocks give one break", "<div><div><div>a</div></div></div><div>b</div>", "a\r\nb"},
    {"paragraphs are set off by a blank line", "<p>one</p><p>two</p>", "one\r\n\r\ntwo"},
    {"no breaks lead or trail", "<p>only</p>", "only"},
    {"spaces at line ends are dropped", "<div> a </div> <div> b </div>", "a\r\nb"},
    {"br ends a line", "a<br>b<br><br>c", "a\r\nb\r\n\r\nc"},
    {"br at the end stays", "a<br>", "a\r\n"},
    {"br after a block adds to its break", "<div>a</div><br>b", "a\r\n\r\nb"},
    {"headings and lists", "<h1>Title</h1><ul><li>one</li><li>two</li></ul>", "Title\r\none\r\ntwo"},
    {"pre keeps whitespace", "<pre>a  b\n  c</pre>d", "a  b\r\n  c\r\nd"},
    {"pre drops the first line feed", "<pre>\nx</pre>", "x"},
    {"table cells by tab, rows by line",
     "<table><tr><td>a</td><td> b </td></tr><tr><th>c</th><td>d</td></tr></table>", "a\tb\r\nc\td"},
    {"entities decoded", "&lt;tag&gt; &amp; &quot;q&quot; &copy;", "<tag> & \"q\" \xC2\xA9"},
    {"non-breaking space is not collapsed", "a&nbsp;&nbsp;b", "a\xC2\xA0\xC2\xA0" "b"},
    {"script, style, noscript, template hidden",
     "a<script>var x;</script><style>p{}</style><noscript>n</noscript><template>t</template>b", "ab"},
    {"hidden attribute and display none",
     "<div hidden>x</div><span style=\"DISPLAY: none\">y</span><div>z</div>", "z"},
    {"form controls show no text of their own",
     "<form>Name <input type=hidden value=h><input value=v><select><option>o</select><textarea>t</textarea></form>",
     "Name"},
    {"invalid bytes replaced", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
    {"empty body", "", ""},
};

TEST(HtmlTextTest, RendersBodyText) {
  for (const Case& c : kCases) {
    auto document = Document::Parse(std::string("<!DOCTYPE html><body>") + c.body, "http://example.com/");
    // The next line dereferences the body, so a missing one must end the test here.
    ASSERT_NE(document->Body(), nullptr) << c.name;
    EXPECT_EQ(document->Body()->InnerText(), c.expected) << c.name;
  }
}

TEST(HtmlTextTest, TitleIsNotBodyTextAndAnyElementRenders) {
  // The title lies outside the body, and the line feed in it must collapse to one space.
  auto document = Document::Parse(
      "<title> The\n page </title><body><div id=d>x <p>y</p> z</div>", "http://example.com/");
  EXPECT_EQ(document->Title(), "The page");
  // The space after "x" is pending when the paragraph asks for two breaks, which discard it; the
  // space before "z" starts a line and is dropped.
  EXPECT_EQ(document->Body()->InnerText(), "x\r\n\r\ny\r\n\r\nz");
  EXPECT_EQ(document->GetElementById("d")->InnerText(), "x\r\n\r\ny\r\n\r\nz");
  // From the root element down, the head is skipped as hidden, so the title adds nothing.
  EXPECT_EQ(document->DocumentElement()->InnerText(), "x\r\n\r\ny\r\n\r\nz");
}

}  // namespace
