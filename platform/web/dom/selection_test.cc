/*
 * Checks a document's selection by setting it through a text search, character offsets or boundary
 * points, then reading it back as rendered text and as markup. Each test parses the same small
 * page afresh, so no selection carries over between tests. Within a test, each new selection
 * replaces the one before.
 */
#include <gtest/gtest.h>

#include "platform/web/dom/document.h"

namespace {

// The page mixes inline and block elements, an entity, a script whose text is hidden and a
// two-byte é. The space after \xA9 also ends the hex escape; an "e" directly after it would be
// read as another digit.
const char kPage[] =
    "<title>t</title><body><p id=p1>First <b>bold</b> line</p>"
    "<div id=d>Second &amp; <i>more</i></div><ul><li>one</li><li id=two>two</li></ul><script>hidden()</script>"
    "<p>caf\xC3\xA9 end</p>";

TEST(SelectionTest, EmptyWithoutASelection) {
  auto document = Document::Parse(kPage, "http://example.com/");
  EXPECT_FALSE(document->HasSelection());
  EXPECT_EQ(document->SelectionText(), "");
  EXPECT_EQ(document->SelectionHtml(), "");
  Node* p = document->GetElementById("p1");
  // Equal offsets make a collapsed selection: it exists, yet both readings are empty.
  document->Select(*p, 3, 3);
  EXPECT_TRUE(document->HasSelection());
  EXPECT_EQ(document->SelectionText(), "");
  EXPECT_EQ(document->SelectionHtml(), "");
}

TEST(SelectionTest, TextAndHtmlWithinAndAcrossElements) {
  auto document = Document::Parse(kPage, "http://example.com/");
  // `find` may differ from the page in case and spacing, while `text` and `html` must show the
  // page's own. A block boundary matches one space in `find` but is rendered as line breaks.
  struct Case {
    const char* find;
    const char* text;
    const char* html;
  } cases[] = {
      {"bol", "bol", "bol"},
      {"first BOLD", "First bold", "First <b>bold</b>"},
      {"old  line", "old line", "<b>old</b> line"},
      {"line second &", "line\r\n\r\nSecond &",
       "<p id=\"p1\">line</p><div id=\"d\">Second &amp;</div>"},
      {"more one tw", "more\r\none\r\ntw", "<div id=\"d\"><i>more</i></div><ul><li>one</li><li id=\"two\">tw</li></ul>"},
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    // Stops the test on failure, since the two checks after it need a selection.
    ASSERT_TRUE(document->SelectText(c.find)) << c.find;
    EXPECT_EQ(document->SelectionText(), c.text) << c.find;
    EXPECT_EQ(document->SelectionHtml(), c.html) << c.find;
  }
  // Hidden text and text that is not there are not found, and clear the selection.
  EXPECT_FALSE(document->SelectText("hidden()"));
  // The loop's last case left a selection, so this shows that the failed search dropped it.
  EXPECT_FALSE(document->HasSelection());
  EXPECT_FALSE(document->SelectText("absent"));
  EXPECT_FALSE(document->SelectText("   "));
}

TEST(SelectionTest, SelectByCharacterOffsetsOfAnElement) {
  auto document = Document::Parse(kPage, "http://example.com/");
  Node* p = document->GetElementById("p1");  // "First bold line"
  // "First " holds six characters, so offset 8 falls two characters into "bold", and the markup
  // closes the b element there.
  document->Select(*p, 2, 8);
  EXPECT_EQ(document->SelectionText(), "rst bo");
  EXPECT_EQ(document->SelectionHtml(), "rst <b>bo</b>");
  document->Select(*p, 0, 1000);  // clamped to the end
  EXPECT_EQ(document->SelectionText(), "First bold line");
  EXPECT_EQ(document->SelectionHtml(), "First <b>bold</b> line");
  // Offsets count characters, not bytes.
  Node* last = document->All().back();
  // Characters 3 to 6 of "café end" are é, the space and "e", four bytes in all.
  document->Select(*last, 3, 6);
  EXPECT_EQ(document->SelectionText(), "\xC3\xA9 e");
  // The whole body from its first to its last child.
  Node* body = document->Body();
  document->SetSelection({body, 0}, {body, body->Children().size()});
  EXPECT_EQ(document->SelectionText(), document->Body()->InnerText());
  EXPECT_EQ(document->SelectionHtml(), document->Body()->InnerHTML());
  // Points given in reverse order are swapped.
  document->SetSelection({body, body->Children().size()}, {body, 0});
  EXPECT_EQ(document->SelectionText(), document->Body()->InnerText());
  document->ClearSelection();
  EXPECT_EQ(document->SelectionText(), "");
}

}  // namespace
