/*
 * Checks the document object from the outside, through its COM interfaces, over small pages parsed
 * in memory. Most tests share a fixture that keeps both the model and the document made over it,
 * so a test can change the model directly and watch the interfaces follow, or compare their output
 * with the model's. Covered are the properties, the element collection, text and markup, ranges
 * and selection, calls by name, and saving to a file. Loading from a moniker is not exercised
 * here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/web/html/html_test_support.h"
#include "testing/test_home.h"

namespace {

// The details matter to the tests: the double space in the title shows where white space is
// collapsed and where it is kept, and the unquoted ids show that markup is written anew, with
// quotes.
constexpr char kPage[] =
    "<html><head><title>The  Page</title></head>"
    "<body><h1 id=top>Head</h1><p>One <b>two</b> three</p><div id=d>tail</div></body></html>";

class DocumentTest : public ::testing::Test {
 protected:
  // Declared before document_, whose initializer uses it; members are initialized in declaration
  // order.
  std::shared_ptr<Document> model_ = Document::Parse(kPage, "http://example.test/dir/page.html");
  ComPtr<IHTMLDocument2> document_ = DocumentOver(model_);
};

TEST_F(DocumentTest, AddressTitleAndReadyState) {
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_URL), "http://example.test/dir/page.html");
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_title), "The Page");
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_readyState), "complete");
}

TEST_F(DocumentTest, AllCollectionListsElementsInDocumentOrder) {
  ComPtr<IHTMLElementCollection> all;
  ASSERT_EQ(document_->get_all(all.Receive()), S_OK);
  // Positions in this list are used again below: 4 is the H1 and 7 is the DIV.
  const char* expected[] = {"HTML", "HEAD", "TITLE", "BODY", "H1", "P", "B", "DIV"};
  // This must stop the test on a mismatch, since the loop runs to the collection's length and
  // would read past `expected` if that were longer.
  ASSERT_EQ(LengthOf(all.Get()), static_cast<int32_t>(std::size(expected)));
  for (int32_t i = 0; i < LengthOf(all.Get()); ++i) {
    ComPtr<IHTMLElement> element = ItemAt(all.Get(), i).As<IHTMLElement>();
    ASSERT_TRUE(element) << i;
    EXPECT_EQ(ReadText(element.Get(), &IHTMLElement::get_tagName), expected[i]) << i;
  }
  // Past the end: nothing, without failure.
  EXPECT_FALSE(ItemAt(all.Get(), LengthOf(all.Get())));

  // By id: the same object as by position (one element object per node).
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  BStr id = BStr::FromUtf8("d");
  // The VARIANT only borrows the string that `id` owns, so it is not cleared; clearing it would
  // free the string twice.
  name.bstrVal = id.Get();
  ComPtr<IDispatch> by_id;
  VARIANT missing;
  VariantInit(&missing);
  ASSERT_EQ(all->item(name, missing, by_id.Receive()), S_OK);
  // COM promises a stable pointer for one object only through IUnknown, so both sides are
  // converted to it before they are compared.
  EXPECT_TRUE(by_id.As<IUnknown>() == ItemAt(all.Get(), 7).As<IUnknown>());

  ComPtr<IDispatch> paragraphs;
  VARIANT tag = name;
  BStr p = BStr::FromUtf8("P");
  tag.bstrVal = p.Get();
  ASSERT_EQ(all->tags(tag, paragraphs.Receive()), S_OK);
  EXPECT_EQ(LengthOf(paragraphs.As<IHTMLElementCollection>().Get()), 1);
}

TEST_F(DocumentTest, BodyGivesRenderedTextAndMarkup) {
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(document_->get_body(body.Receive()), S_OK);
  // Blocks are set apart by an empty line, two CR LF pairs, while the inline <b> adds no break.
  EXPECT_EQ(ReadText(body.Get(), &IHTMLElement::get_innerText), "Head\r\n\r\nOne two three\r\n\r\ntail");
  EXPECT_EQ(ReadText(body.Get(), &IHTMLElement::get_innerHTML),
            "<h1 id=\"top\">Head</h1><p>One <b>two</b> three</p><div id=\"d\">tail</div>");
  // rfind with position 0 can match only at the start, so this asks whether the markup begins with
  // the body tag.
  EXPECT_EQ(ReadText(body.Get(), &IHTMLElement::get_outerHTML).rfind("<body>", 0), 0u);

  ComPtr<IDispatch> owner;
  ASSERT_EQ(body->get_document(owner.Receive()), S_OK);
  EXPECT_TRUE(owner.As<IUnknown>() == document_.As<IUnknown>());
}

TEST_F(DocumentTest, SelectionRangeGivesTextAndMarkup) {
  ComPtr<IHTMLSelectionObject> selection;
  ASSERT_EQ(document_->get_selection(selection.Receive()), S_OK);
  EXPECT_EQ(ReadText(selection.Get(), &IHTMLSelectionObject::get_type), "None");

  // The selection is made in the model after the selection object was fetched, so the change from
  // "None" to "Text" shows that the object reads the model's current state.
  ASSERT_TRUE(model_->SelectText("two three"));
  EXPECT_EQ(ReadText(selection.Get(), &IHTMLSelectionObject::get_type), "Text");
  ComPtr<IDispatch> created;
  ASSERT_EQ(selection->createRange(created.Receive()), S_OK);
  ComPtr<IHTMLTxtRange> range = created.As<IHTMLTxtRange>();
  ASSERT_TRUE(range);
  EXPECT_EQ(ReadText(range.Get(), &IHTMLTxtRange::get_text), "two three");
  // The selection starts at the text inside <b>, yet the markup carries the whole element around
  // it, so the fragment stays balanced.
  EXPECT_EQ(ReadText(range.Get(), &IHTMLTxtRange::get_htmlText), "<b>two</b> three");

  // The range keeps its stretch when the selection goes, and reading it leaves the
  // selection as it is.
  ASSERT_EQ(selection->empty(), S_OK);
  EXPECT_EQ(ReadText(range.Get(), &IHTMLTxtRange::get_text), "two three");
  EXPECT_FALSE(model_->HasSelection());
  ComPtr<IDispatch> empty;
  // Without a selection createRange still succeeds and gives a range with no text, not null.
  ASSERT_EQ(selection->createRange(empty.Receive()), S_OK);
  EXPECT_EQ(ReadText(empty.As<IHTMLTxtRange>().Get(), &IHTMLTxtRange::get_text), "");

  // A range moved onto an element spans its contents.
  ComPtr<IHTMLElementCollection> all;
  ASSERT_EQ(document_->get_all(all.Receive()), S_OK);
  ASSERT_EQ(range->moveToElementText(ItemAt(all.Get(), 4).As<IHTMLElement>().Get()), S_OK);
  EXPECT_EQ(ReadText(range.Get(), &IHTMLTxtRange::get_text), "Head");
}

// findText looks inside the range only, from its start; select makes the range the
// document's selection, whatever was selected before.
TEST(TextRangeTest, FindTextSearchesInsideTheRangeAndSelectSelectsIt) {
  constexpr char kTwice[] = "<body><p id=a>one <i>two</i></p><p id=b>Two  one</p><script>two()</script></body>";
  // Matching ignores case and treats a run of white space as one space: "two   ONE" finds the
  // source text "Two  one", which the range then gives as "Two one". When nothing is found, `text`
  // is what the range held before the search.
  struct Case {
    const char* within;  // an element's id, or nullptr for the whole body
    const char* find;
    bool found;
    const char* text;  // the range's text afterwards
  } cases[] = {
      {nullptr, "TWO", true, "two"},
      {nullptr, "two two", true, "two\r\n\r\nTwo"},  // across the break between the paragraphs
      {nullptr, "two   ONE", true, "Two one"},
      {"b", "two", true, "Two"},   // the match before the range is passed over
      {"a", "one two", true, "one two"},
      {"a", "two two", false, "one two"},  // would end past the range: the range stays
      {"b", "two()", false, "Two one"},    // script text is not the page's text
      {nullptr, "  ", false, "one two\r\n\r\nTwo one"},
  };
  for (const Case& c : cases) {
    // Each case parses its own page, because the select at the end of a case would otherwise leave
    // its selection to the next one.
    std::shared_ptr<Document> model = Document::Parse(kTwice, "http://example.test/");
    ComPtr<IHTMLDocument2> document = DocumentOver(model);
    ComPtr<IHTMLElement> body;
    ASSERT_EQ(document->get_body(body.Receive()), S_OK);
    ComPtr<IHTMLTxtRange> range;
    ASSERT_EQ(body.As<IHTMLBodyElement>()->createTextRange(range.Receive()), S_OK);
    // Without an id the range stays as createTextRange made it, over the whole body.
    if (c.within != nullptr) {
      ComPtr<IHTMLElementCollection> all;
      ASSERT_EQ(document->get_all(all.Receive()), S_OK);
      BStr id = BStr::FromUtf8(c.within);
      VARIANT name;
      VariantInit(&name);
      name.vt = VT_BSTR;
      name.bstrVal = id.Get();
      VARIANT none;
      VariantInit(&none);
      ComPtr<IDispatch> element;
      ASSERT_EQ(all->item(name, none, element.Receive()), S_OK);
      ASSERT_EQ(range->moveToElementText(element.As<IHTMLElement>().Get()), S_OK);
    }
    BStr wanted = BStr::FromUtf8(c.find);
    VARIANT_BOOL success = VARIANT_FALSE;
    // Finding nothing is still S_OK; only `success` tells the two apart. It is compared with
    // VARIANT_FALSE below because VARIANT_TRUE is -1, not 1.
    ASSERT_EQ(range->findText(wanted.Get(), 0, 0, &success), S_OK) << c.find;
    EXPECT_EQ(success != VARIANT_FALSE, c.found) << c.find;
    EXPECT_EQ(ReadText(range.Get(), &IHTMLTxtRange::get_text), c.text) << c.find;

    ComPtr<IHTMLSelectionObject> selection;
    ASSERT_EQ(document->get_selection(selection.Receive()), S_OK);
    // This runs after a failed search too, so the selection must then equal the range that
    // findText left alone.
    ASSERT_EQ(range->select(), S_OK);
    EXPECT_EQ(ReadText(selection.Get(), &IHTMLSelectionObject::get_type), "Text") << c.find;
    ComPtr<IDispatch> selected;
    ASSERT_EQ(selection->createRange(selected.Receive()), S_OK);
    EXPECT_EQ(ReadText(selected.As<IHTMLTxtRange>().Get(), &IHTMLTxtRange::get_text), c.text) << c.find;
    EXPECT_EQ(range->findText(wanted.Get(), 0, 0, nullptr), E_POINTER);
  }
}

TEST_F(DocumentTest, InvokeByNameReachesTheSameMembers) {
  Variant title;
  ASSERT_EQ(GetByName(document_.Get(), u"TITLE", title.Receive()), S_OK);  // names ignore case
  ASSERT_EQ(title->vt, VT_BSTR);
  EXPECT_EQ(Utf16ToUtf8(BstrView(title->bstrVal)), "The Page");

  Variant body;
  ASSERT_EQ(GetByName(document_.Get(), u"body", body.Receive()), S_OK);
  ASSERT_EQ(body->vt, VT_DISPATCH);
  Variant tag;
  ASSERT_EQ(GetByName(body->pdispVal, u"tagName", tag.Receive()), S_OK);
  EXPECT_EQ(Utf16ToUtf8(BstrView(tag->bstrVal)), "BODY");

  // A method with VARIANT parameters: all.item(4, 0) is the heading.
  Variant all;
  ASSERT_EQ(GetByName(document_.Get(), u"all", all.Receive()), S_OK);
  DISPID item_id = DISPID_UNKNOWN;
  LPOLESTR item_name[] = {const_cast<LPOLESTR>(u"item")};
  ASSERT_EQ(all->pdispVal->GetIDsOfNames(IID_NULL, item_name, 1, LOCALE_USER_DEFAULT, &item_id), S_OK);
  DispatchArguments call;
  // Arguments are added in call order. A swap would show: item(0, 4) would give the HTML element,
  // which has no id, instead of the H1 with id "top".
  call.Add(Variant(int32_t{4})).Add(Variant(int32_t{0}));
  Variant heading;
  ASSERT_EQ(all->pdispVal->Invoke(item_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, call.Get(),
                                  heading.Receive(), nullptr, nullptr),
            S_OK);
  ASSERT_EQ(heading->vt, VT_DISPATCH);
  ASSERT_EQ(GetByName(heading->pdispVal, u"id", tag.Receive()), S_OK);
  EXPECT_EQ(Utf16ToUtf8(BstrView(tag->bstrVal)), "top");

  VARIANT nothing;
  // By name the call fails at the lookup, as the document's table has no such member; the direct
  // call below reaches the method, which answers E_NOTIMPL even for a null pointer.
  EXPECT_EQ(GetByName(document_.Get(), u"cookie", &nothing), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(document_->get_cookie(nullptr), E_NOTIMPL);
}

TEST_F(DocumentTest, SaveWritesTheSerialisedPage) {
  TestFolder test_folder("tkwebhtml");
  const std::filesystem::path folder = test_folder.path();
  // The file exists beforehand with other content, so the test also proves that Save replaces it;
  // the inner block closes the stream before Save opens the same path.
  std::string path = (folder / "saved.html").string();
  { std::ofstream(path) << "old"; }

  ComPtr<IPersistFile> file = document_.As<IPersistFile>();
  ASSERT_TRUE(file);
  CLSID clsid{};
  ASSERT_EQ(file->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_HTMLDocument);
  ASSERT_EQ(file->Save(Utf8ToUtf16(path).c_str(), FALSE), S_OK);
  std::stringstream saved;
  saved << std::ifstream(path).rdbuf();
  EXPECT_EQ(saved.str(), model_->Serialize());
  // The saved title keeps both spaces, although get_title gives "The Page": collapsing happens on
  // reading, not in the stored page.
  EXPECT_NE(saved.str().find("<title>The  Page</title>"), std::string::npos);

  // The folder "no" is never created, so the write itself has to fail and the error has to come
  // back through Save.
  std::string missing_folder = (folder / "no" / "such.html").string();
  EXPECT_TRUE(FAILED(file->Save(Utf8ToUtf16(missing_folder).c_str(), FALSE)));
  EXPECT_EQ(file->Save(nullptr, FALSE), E_INVALIDARG);
}

}  // namespace
