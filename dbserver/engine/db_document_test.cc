/*
 * Exercises the cursor document through files: most tests write a small XML text, load it, walk to
 * an element and check statuses, attributes or the saved bytes. One document_ per test carries the
 * cursor, name mode and remembered path from step to step, so the order of calls within a test
 * matters. Name mode is switched off to reach plain names such as Userdata, and on again where the
 * T prefix is under test.
 */
#include "dbserver/engine/db_document.h"

#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"
#include "dbserver/engine/engine_test_support.h"
#include "platform/base/file.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with nothing parsed, no
// cursor and name mode on.
class DBDocumentTest : public EngineTest {
 protected:
  // Loads `content` from a file into document_.
  void LoadText(std::string_view content) {
    WriteFile(PathOf("doc.xml"), content);
    // A failed ASSERT leaves only this helper; the calling test runs on with nothing loaded.
    ASSERT_EQ(document_.Load(PathOf("doc.xml")), S_OK);
  }
  CDBDocument document_;
};

// The strict reader of the tests refuses what our writer made of such text before.
TEST(StrictXmlTest, RefusesCharactersThatXmlDoesNotAllow) {
  // The edge values: &#1114112; is 0x110000, one past the last code point U+10FFFF, which the
  // accepted F4 8F BF BF encodes. EF BF BF is U+FFFF, refused raw just as U+FFFE is refused as a
  // reference, and C3 28 is a lead byte without its continuation byte.
  const struct {
    std::string_view text;
    bool accepted;
  } cases[] = {
      {"<?xml version='1.0' encoding='UTF-8'?><a b=\"&#09;&#10;&#13;&#x20;&lt;\">\t\r\n</a>", true},
      {"<a b=\"\xEF\xBF\xBD \xF4\x8F\xBF\xBF \x7F\"/>", true},
      {"<a b=\"&#01;\"/>", false},
      {"<a b=\"&#x1F;\"/>", false},
      {"<a b=\"&#xFFFE;\"/>", false},
      {"<a b=\"&#1114112;\"/>", false},
      {"<a b=\"&#;\"/>", false},
      {"<a b=\"\xEF\xBF\xBF\"/>", false},
      {"<a>\x01</a>", false},
      {"<a b=\"\xC3\x28\"/>", false},
      {"<a>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(IsStrictXml(c.text)), c.accepted) << c.text;
}

TEST_F(DBDocumentTest, LoadErrors) {
  WriteFile(PathOf("not.xml"), "this is not XML");
  WriteFile(PathOf("cut.xml"), "<TKDB><DBInfo>");
  struct Case {
    std::string path;
    HRESULT expected;
  } cases[] = {
      {"", DBE_EMPTY_PATH},
      {PathOf("missing.xml"), DBE_PARSE_FAILED},
      {PathOf("not.xml"), DBE_PARSE_FAILED},
      {PathOf("cut.xml"), DBE_PARSE_FAILED},
      {folder_, DBE_PARSE_FAILED},
  };
  for (const auto& c : cases) EXPECT_EQ(document_.Load(c.path), c.expected) << c.path;
}

// A file that does not parse is never overwritten by the empty document left behind.
TEST_F(DBDocumentTest, NothingLoadedIsNothingToSave) {
  EXPECT_EQ(document_.SaveAs(PathOf("never.xml")), DBE_NO_DOCUMENT);
  WriteFile(PathOf("damaged.xml"), "<TKDB><DBInfo><Name value='x'/></DBInfo><Userdata><T");
  EXPECT_EQ(document_.Load(PathOf("damaged.xml")), DBE_PARSE_FAILED);
  // Load remembered this path although it failed, so only the missing document element keeps Save
  // from writing over the file.
  EXPECT_EQ(document_.Save(), DBE_NO_DOCUMENT);
  EXPECT_EQ(ReadFile(PathOf("damaged.xml")), "<TKDB><DBInfo><Name value='x'/></DBInfo><Userdata><T");
  EXPECT_FALSE(FileExists(PathOf("never.xml")));
}

// Loading parses but selects nothing. NextChild fails here because the refused BeginChildren never
// started an enumeration. The Find methods are left out since they would begin at the document
// element.
TEST_F(DBDocumentTest, WithoutCurrentElementEveryCursorOperationFails) {
  LoadText(kDatabaseTemplate);
  std::string text;
  long count = 0;
  CDBDocument::Child child;
  EXPECT_EQ(document_.SetAttributeText("value", "x"), DBE_ELEMENT_NOT_FOUND);
  EXPECT_EQ(document_.SetAttributeString("value", u"x"), DBE_ELEMENT_NOT_FOUND);
  EXPECT_EQ(document_.GetAttributeText("value", &text), DBE_ELEMENT_NOT_FOUND);
  EXPECT_EQ(document_.HasAttribute("value"), DBE_ELEMENT_NOT_FOUND);
  EXPECT_EQ(document_.RemoveChild("DBInfo"), DBE_ELEMENT_NOT_FOUND);
  EXPECT_EQ(document_.BeginChildren(&count), DBE_ELEMENT_NOT_FOUND);
  EXPECT_EQ(document_.NextChild(&child), DBE_ELEMENT_NOT_FOUND);
}

TEST_F(DBDocumentTest, AnyDocumentElementNameIsAccepted) {
  LoadText("<?xml version=\"1.0\"?><Other><DBInfo/><Userdata/><Webforms/></Other>");
  document_.SetNameMode(false);
  EXPECT_EQ(document_.FindFromRoot("Webforms", false), S_OK);
  // Without this the second search would look below Webforms and fail for a different reason.
  document_.Reset();
  EXPECT_EQ(document_.FindFromRoot("Missing", false), DBE_ELEMENT_NOT_FOUND);
}

TEST_F(DBDocumentTest, NameModePrefixesAndStripsT) {
  LoadText(kDatabaseTemplate);
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  // Switched on only now: with it on, the search above would look for "TUserdata".
  document_.SetNameMode(true);
  ASSERT_EQ(document_.FindChild("0ABC", true), S_OK);
  ASSERT_EQ(document_.SaveAs(PathOf("out.xml")), S_OK);
  EXPECT_NE(ReadFile(PathOf("out.xml")).find("<Userdata><T0ABC/></Userdata>"), std::string::npos)
      << ReadFile(PathOf("out.xml"));

  ASSERT_EQ(document_.ToParent(), S_OK);
  long count = 0;
  ASSERT_EQ(document_.BeginChildren(&count), S_OK);
  EXPECT_EQ(count, 1);
  CDBDocument::Child child;
  // Preset to the wrong value, so the check below shows that NextChild writes it.
  child.has_children = true;
  ASSERT_EQ(document_.NextChild(&child), S_OK);
  EXPECT_EQ(child.name, "0ABC");
  EXPECT_FALSE(child.has_children);
  EXPECT_EQ(document_.NextChild(&child), S_FALSE);
}

TEST_F(DBDocumentTest, FindChildFailureLeavesCursorAndToParentIsOneLevel) {
  LoadText("<TKDB><Userdata><A><B v='b'/></A></Userdata></TKDB>");
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  ASSERT_EQ(document_.FindChild("A", false), S_OK);
  ASSERT_EQ(document_.FindChild("B", false), S_OK);
  EXPECT_EQ(document_.FindChild("C", false), DBE_ELEMENT_NOT_FOUND);
  std::string text;
  EXPECT_EQ(document_.GetAttributeText("v", &text), S_OK);  // still on B
  EXPECT_EQ(text, "b");
  // text still holds "b" here, so the empty result shows that a missing attribute clears it.
  EXPECT_EQ(document_.GetAttributeText("w", &text), S_FALSE);
  EXPECT_EQ(text, "");

  // Twice to the parent stands where once does: on A.
  document_.ToParent();
  document_.ToParent();
  // A has no "v" while B has, so S_FALSE tells the two apart; the search for B then succeeds only
  // from A.
  EXPECT_EQ(document_.HasAttribute("v"), S_FALSE);
  EXPECT_EQ(document_.FindChild("B", false), S_OK);
}

TEST_F(DBDocumentTest, CreatingDuringEnumerationReportsTreeChanged) {
  LoadText("<TKDB><Userdata><TA/><TB/></Userdata></TKDB>");
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  long count = 0;
  ASSERT_EQ(document_.BeginChildren(&count), S_OK);
  EXPECT_EQ(count, 2);
  CDBDocument::Child child;
  ASSERT_EQ(document_.NextChild(&child), S_OK);
  EXPECT_EQ(child.name, "TA");
  // NextChild moved the cursor to TA, so New is created below TA and not among the listed
  // siblings. The enumeration ends all the same: created_ does not record where an element was
  // added.
  ASSERT_EQ(document_.FindChild("New", true), S_OK);
  EXPECT_EQ(document_.NextChild(&child), DBE_TREE_CHANGED);
  // Finding an existing element is no change.
  document_.Reset();
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  // BeginChildren clears the created mark of the first half, which would otherwise fail the
  // NextChild below.
  ASSERT_EQ(document_.BeginChildren(&count), S_OK);
  ASSERT_EQ(document_.FindChild("TA", true), S_OK);
  // The enumeration keeps its own position, so it returns TA although FindChild moved the cursor
  // there already.
  EXPECT_EQ(document_.NextChild(&child), S_OK);
}

// Each child reports its "value" and "link" attributes, whatever else it carries and in
// whatever order; names that merely begin or end like them do not count.
TEST_F(DBDocumentTest, EnumerationReportsValueAndLinkOfEachChild) {
  LoadText(
      "<TKDB><Userdata><TA/><TB value='1'/><TC link='x'/><TD link='x' value='1'/>"
      "<TE other='1' value='2' more='3'/><TF values='1' lin='2' alue='3' linked='4'/>"
      "<TG><TH/></TG></Userdata></TKDB>");
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  document_.SetNameMode(true);
  long count = 0;
  ASSERT_EQ(document_.BeginChildren(&count), S_OK);
  EXPECT_EQ(count, 7);
  const struct {
    const char* name;
    bool has_children, has_value, has_link;
  } expected[] = {
      {"A", false, false, false}, {"B", false, true, false}, {"C", false, false, true},
      {"D", false, true, true},   {"E", false, true, false}, {"F", false, false, false},
      {"G", true, false, false},
  };
  for (const auto& e : expected) {
    CDBDocument::Child child;
    ASSERT_EQ(document_.NextChild(&child), S_OK) << e.name;
    EXPECT_EQ(child.name, e.name);
    EXPECT_EQ(child.has_children, e.has_children) << e.name;
    EXPECT_EQ(child.has_value, e.has_value) << e.name;
    EXPECT_EQ(child.has_link, e.has_link) << e.name;
  }
  CDBDocument::Child child;
  EXPECT_EQ(document_.NextChild(&child), S_FALSE);
}

TEST_F(DBDocumentTest, EnumerationStopsAtNodesThatAreNoElements) {
  LoadText("<TKDB><Userdata><TA>text</TA><!-- note --><TB/></Userdata></TKDB>");
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  document_.SetNameMode(true);
  long count = 0;
  ASSERT_EQ(document_.BeginChildren(&count), S_OK);
  // Counts nodes, not elements: TA, the comment and TB.
  EXPECT_EQ(count, 3);
  CDBDocument::Child child;
  ASSERT_EQ(document_.NextChild(&child), S_OK);
  EXPECT_EQ(child.name, "A");
  EXPECT_TRUE(child.has_children);  // a text node counts as a child node
  // The comment is refused, and the cursor remains on TA.
  EXPECT_EQ(document_.NextChild(&child), DBE_NO_ELEMENT_ACCESS);
}

TEST_F(DBDocumentTest, RemoveChildTakesTheSubtreeAndSaveAsKeepsThePath) {
  LoadText("<TKDB><Userdata><TA><TB/></TA><TC/></Userdata></TKDB>");
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("Userdata", false), S_OK);
  document_.SetNameMode(true);
  EXPECT_EQ(document_.RemoveChild("A"), S_OK);
  EXPECT_EQ(document_.RemoveChild("A"), DBE_ELEMENT_NOT_FOUND);
  ASSERT_EQ(document_.SaveAs(PathOf("copy.xml")), S_OK);
  EXPECT_EQ(document_.path(), PathOf("doc.xml"));
  // Goes to doc.xml, since SaveAs did not change the remembered path; TB was never removed by name
  // and is gone with TA.
  ASSERT_EQ(document_.Save(), S_OK);
  EXPECT_EQ(ReadFile(PathOf("doc.xml")), ReadFile(PathOf("copy.xml")));
  EXPECT_EQ(ReadFile(PathOf("doc.xml")).find("TB"), std::string::npos);
}

TEST_F(DBDocumentTest, AttributesKeepTextAndReplaceWhatCannotBeRead) {
  LoadText(kDatabaseTemplate);
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("DBInfo", false), S_OK);
  ASSERT_EQ(document_.FindChild("Owner", true), S_OK);
  ASSERT_EQ(document_.SetAttributeString("value", u"Ana <&> \"Grüße\""), S_OK);
  ASSERT_EQ(document_.Save(), S_OK);
  ASSERT_EQ(document_.Load(PathOf("doc.xml")), S_OK);
  document_.SetNameMode(false);
  ASSERT_EQ(document_.FindFromRoot("DBInfo", false), S_OK);
  // Creation is off, so success shows that Owner was read back from the file.
  ASSERT_EQ(document_.FindChild("Owner", false), S_OK);
  std::string text;
  ASSERT_EQ(document_.GetAttributeText("value", &text), S_OK);
  EXPECT_EQ(text, "Ana <&> \"Grüße\"");
  // 0xFF cannot occur in UTF-8; it becomes U+FFFD, the three bytes EF BF BD expected below, and
  // the text around it is kept.
  ASSERT_EQ(document_.SetAttributeText("value", "bad \xFF byte"), S_OK);
  ASSERT_EQ(document_.GetAttributeText("value", &text), S_OK);
  EXPECT_EQ(text, "bad \xEF\xBF\xBD byte");
}

}  // namespace
