/*
 * Checks the parsed document from outside: the element list, attributes, serialising, address
 * resolution, frames, very deep nesting and saving. Each test parses a small piece of markup and
 * compares what the model reports with exact strings, so a change in escaping, attribute order or
 * line ends shows up here. Several tests also parse the model's own output again, to show that
 * markup and model agree in both directions.
 */
#include "platform/web/dom/document.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace {

std::vector<std::string> TagNames(const Document& document) {
  std::vector<std::string> names;
  for (const Node* element : document.All()) names.push_back(element->TagName());
  return names;
}

// The markup names no html, head, body, tbody or tr; the parser has to supply them, and they
// appear in the list like written elements. The unknown custom-tag keeps its name.
TEST(DocumentTest, AllElementsInDocumentOrderWithImpliedOnes) {
  auto document = Document::Parse("<title>T</title><p>a<b>b</b></p><custom-tag>c</custom-tag><table><td>x</table>",
                                  "http://example.com/");
  EXPECT_EQ(TagNames(*document),
            (std::vector<std::string>{"HTML", "HEAD", "TITLE", "BODY", "P", "B", "CUSTOM-TAG", "TABLE", "TBODY", "TR",
                                      "TD"}));
  EXPECT_EQ(document->DocumentElement()->Kind(), ElementKind::kHtml);
  EXPECT_EQ(document->Head()->TagName(), "HEAD");
  EXPECT_EQ(document->Body()->TagName(), "BODY");
  // Index 5 follows HTML, HEAD, TITLE, BODY and P.
  const Node* b = document->All()[5];
  EXPECT_EQ(b->Parent()->TagName(), "P");
  ASSERT_EQ(b->Children().size(), 1u);
  EXPECT_EQ(b->Children()[0]->Data(), "b");
}

TEST(DocumentTest, AttributesReadAndSetWithoutRegardToCase) {
  auto document = Document::Parse("<div ID=main Name='n' data-x=\"1\">t</div>", "http://example.com/");
  Node* div = document->GetElementById("main");
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(div->Name(), "n");
  EXPECT_EQ(div->GetAttribute("DATA-X"), "1");
  EXPECT_FALSE(div->HasAttribute("title"));
  div->SetAttribute("Title", "a \"quoted\" & <b>");
  div->SetAttribute("data-x", "2");
  div->RemoveAttribute("name");
  // A changed attribute keeps its place while a new one goes to the end under its lower-case name.
  // Inside a value quotes and ampersands are escaped, but < and > are not.
  EXPECT_EQ(div->OuterHTML(), "<div id=\"main\" data-x=\"2\" title=\"a &quot;quoted&quot; &amp; <b>\">t</div>");
}

// Script text is written raw, since escaping "a < b" would change the script when it is parsed
// again. HTML parsing drops the first newline after <pre>, so the output must still show two or
// each round trip would lose a line.
TEST(DocumentTest, SerialisesAsBrowsersDo) {
  auto document = Document::Parse(
      "<!DOCTYPE html><html><head><script>if (a < b && c) {}</script></head>"
      "<body><p class=x>1 &lt; 2 &amp;&nbsp;3<br><img src=a.png><!-- note --></p><pre>\n\nkept</pre></body></html>",
      "http://example.com/");
  EXPECT_EQ(document->Body()->InnerHTML(),
            "<p class=\"x\">1 &lt; 2 &amp;&nbsp;3<br><img src=\"a.png\"><!-- note --></p><pre>\n\nkept</pre>");
  EXPECT_EQ(document->Serialize(),
            "<!DOCTYPE html><html><head><script>if (a < b && c) {}</script></head><body>" +
                document->Body()->InnerHTML() + "</body></html>");
}

// Everything is resolved against the <base>, not the page: "../up.html" climbs from /site/ to
// /up.html, whereas from /dir/ the pictures would have been looked for in the wrong folder.
// "//other.example/z" takes only the scheme from the base.
TEST(DocumentTest, AddressesResolvedAgainstBaseUrl) {
  auto document = Document::Parse(
      "<head><base href=\"/site/\"></head><body>"
      "<img id=img src=\"pics/a.JPG\"><a id=a href=\"../up.html?q=1#f\">x</a><a id=none>y</a>"
      "<map><area id=area href=\"//other.example/z\"></map><link id=link href=\"s.css\">"
      "<embed id=embed src=\"v.swf\"><object data=\"m.mp4\"><param id=param name=movie value=\"m.mp4\"></object>"
      "<a id=blank href=\"  \">z</a>",
      "http://example.com/dir/page.html");
  EXPECT_EQ(document->BaseUrl(), "http://example.com/site/");
  EXPECT_EQ(document->GetElementById("img")->Src(), "http://example.com/site/pics/a.JPG");
  EXPECT_EQ(document->GetElementById("a")->Href(), "http://example.com/up.html?q=1#f");
  EXPECT_EQ(document->GetElementById("none")->Href(), "");
  // An href of nothing but spaces reads as empty, the same as a missing one, and does not become
  // the base address.
  EXPECT_EQ(document->GetElementById("blank")->Href(), "");
  EXPECT_EQ(document->GetElementById("area")->Href(), "http://other.example/z");
  EXPECT_EQ(document->GetElementById("link")->Href(), "http://example.com/site/s.css");
  EXPECT_EQ(document->GetElementById("embed")->Src(), "http://example.com/site/v.swf");
  Node* param = document->GetElementById("param");
  EXPECT_EQ(param->Kind(), ElementKind::kParam);
  EXPECT_EQ(param->Parent()->Kind(), ElementKind::kObject);
  EXPECT_EQ(param->Name(), "movie");
  EXPECT_EQ(param->GetAttribute("value"), "m.mp4");
  EXPECT_EQ(document->ElementsOfKind(ElementKind::kImage).size(), 1u);
  EXPECT_EQ(document->ElementsOfKind(ElementKind::kAnchor).size(), 3u);

  // Without a <base> the page's own address serves, and its last part, page.html, is replaced.
  auto without_base = Document::Parse("<img src=b.png>", "http://example.com/dir/page.html");
  EXPECT_EQ(without_base->BaseUrl(), "http://example.com/dir/page.html");
  EXPECT_EQ(without_base->ElementsOfKind(ElementKind::kImage)[0]->Src(), "http://example.com/dir/b.png");
}

TEST(DocumentTest, FramesExposeAbsoluteSourceAndTakeTheirDocument) {
  auto frameset = Document::Parse(
      "<frameset cols=\"50%,50%\"><frame src=\"left.html\"><frame src=\"/right.html\"></frameset>",
      "http://example.com/a/index.html");
  std::vector<Node*> frames = frameset->Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]->Kind(), ElementKind::kFrame);
  EXPECT_EQ(frames[0]->Src(), "http://example.com/a/left.html");
  EXPECT_EQ(frames[1]->Src(), "http://example.com/right.html");
  // A frame page has no <body>; the frameset stands in its place.
  EXPECT_EQ(frameset->Body()->TagName(), "FRAMESET");

  auto page = Document::Parse("<p>x</p><iframe src=\"inner.html\">fallback</iframe>", "http://example.com/");
  Node* iframe = page->Frames().at(0);
  EXPECT_EQ(iframe->Kind(), ElementKind::kIFrame);
  EXPECT_EQ(iframe->Src(), "http://example.com/inner.html");
  // The fallback text inside the iframe is not part of the rendered text.
  EXPECT_EQ(page->Body()->InnerText(), "x");
  // Parsing leaves the slot empty; the frame has a document only after one is attached.
  EXPECT_EQ(iframe->ContentDocument(), nullptr);
  auto inner = Document::Parse("<p>inside</p>", iframe->Src());
  iframe->AttachContentDocument(inner);
  ASSERT_EQ(iframe->ContentDocument(), inner.get());
  EXPECT_EQ(iframe->ContentDocument()->Body()->InnerText(), "inside");
}

// With 100000 nested divs a recursive walk would be likely to run out of stack, in parsing,
// rendering text or serialising alike. No div may be dropped: the count must match although the
// tree itself is much shallower.
TEST(DocumentTest, DeepNestingIsParsedAndWalkedWithoutRecursion) {
  const int kDepth = 100000;
  std::string html = "<body><p id=before>start</p>";
  for (int i = 0; i < kDepth; ++i) html += "<div>";
  html += "deep";
  for (int i = 0; i < kDepth; ++i) html += "</div>";
  html += "<p id=after>end</p>";
  auto document = Document::Parse(html, "http://example.com/");

  size_t divs = 0;
  for (const Node* element : document->All()) divs += element->LocalName() == "div";
  EXPECT_EQ(divs, static_cast<size_t>(kDepth));
  EXPECT_EQ(document->Body()->InnerText(), "start\r\n\r\ndeep\r\n\r\nend");
  // The elements after the deep part are back at the body's level.
  EXPECT_EQ(document->GetElementById("after")->Parent(), document->Body());
  size_t depth = 0;
  // The last element is the paragraph "after", so the one before it is the last div in document
  // order. Counting its ancestors shows how deep the tree has really become.
  for (const Node* n = document->All()[document->All().size() - 2]; n; n = n->Parent()) ++depth;
  EXPECT_LE(depth, 600u);
  std::string inner = document->Body()->InnerHTML();
  EXPECT_NE(inner.find("deep"), std::string::npos);
  // The flattened tree must also survive being written and read back with the same rendered text.
  EXPECT_EQ(Document::Parse(inner, "http://example.com/")->Body()->InnerText(), "start\r\n\r\ndeep\r\n\r\nend");
}

// Gives each test a folder of its own. folder_ is initialised from test_folder_, so it has to stay
// declared after it.
class SaveTest : public ::testing::Test {
 protected:
  static std::string Read(const std::string& path) {
    // Binary mode keeps line ends as they are on disk, so the comparison with Serialize() is byte
    // for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TestFolder test_folder_{"tkwebdom"};
  const std::string folder_ = test_folder_.path();
};

TEST_F(SaveTest, SavesTheCurrentModelReplacingAnOldFile) {
  auto document = Document::Parse("<title>Saved</title><form><input name=q value=old></form>", "http://example.com/");
  document->Forms()[0]->Elements()[0]->PutValue("typed <value>");
  // The stream that writes the old content is a temporary, closed at the end of its statement, so
  // the file is not held open when SaveAs replaces it.
  std::string path = folder_ + "/page.html";
  { std::ofstream(path) << "old content"; }
  ASSERT_EQ(document->SaveAs(path), ERROR_SUCCESS);
  std::string saved = Read(path);
  EXPECT_EQ(saved, document->Serialize());
  EXPECT_NE(saved.find("value=\"typed <value>\""), std::string::npos);
  auto reloaded = Document::Parse(saved, "http://example.com/");
  EXPECT_EQ(reloaded->Title(), "Saved");
  EXPECT_EQ(reloaded->Forms()[0]->Elements()[0]->Value(), "typed <value>");

  // A folder that does not exist is reported through the returned code.
  EXPECT_NE(document->SaveAs(folder_ + "/missing/page.html"), ERROR_SUCCESS);
}

}  // namespace
