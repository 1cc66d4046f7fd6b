// Element kinds as the callers tell them apart (by QueryInterface), absolute addresses,
// identity, and frames reaching their browsers through the document's hook.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/web/html/html_test_support.h"

namespace {

constexpr IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

// The base element sets relative addresses against /site/dir/, not against the page's own /site/.
// The addresses cover a path going up (../img/a.png), a plain name (page2.html?x=1) and a path
// from the root (/media/clip.swf). The ids are what ById looks for.
constexpr char kPage[] =
    "<html><head><base href='http://example.test/site/dir/'></head><body>"
    "<form id=f><input id=text name=t><input id=box type=checkbox><input id=sub type=submit>"
    "<select id=sel><option id=opt>o</option></select><textarea id=area></textarea></form>"
    "<img id=img src='../img/a.png'><a id=link href='page2.html?x=1'>go <img src=b.jpg></a>"
    "<embed id=emb src='/media/clip.swf'><object><param id=par name=movie value='m.swf'></object>"
    "<iframe id=ifr src='inner.html'></iframe><div id=div></div></body></html>";

// One element and the interfaces it must give. Whatever else stands in kKindIids it must refuse.
struct KindCase {
  const char* id;
  std::vector<const IID*> answers;  // beyond IUnknown, IDispatch and IHTMLElement
};

// Each case is tried against this whole list. IHTMLDocument2 and IPersistFile appear in no case,
// so every element tried has to refuse them. The tests compare these pointers by address, so a
// case must name the same kIid objects.
const IID* const kKindIids[] = {
    &IHTMLBodyElement::kIid,  &IHTMLFormElement::kIid,   &IHTMLInputElement::kIid,    &IHTMLInputTextElement::kIid,
    &IHTMLOptionButtonElement::kIid, &IHTMLSelectElement::kIid, &IHTMLOptionElement::kIid, &IHTMLTextAreaElement::kIid,
    &IHTMLFrameBase::kIid,    &IHTMLFrameElement::kIid,  &IHTMLIFrameElement::kIid,   &IHTMLImgElement::kIid,
    &IHTMLAnchorElement::kIid, &IHTMLEmbedElement::kIid, &IHTMLParamElement::kIid,    &IHTMLDocument2::kIid,
    &IPersistFile::kIid,
};

class ElementsTest : public ::testing::Test {
 protected:
  // Finds an element as a caller would, through item() of the document's `all` collection, with an
  // empty index so that the name alone decides. The VARIANT only borrows the string owned by
  // `text` and is not cleared, so the string is freed once.
  ComPtr<IDispatch> ById(const char* id) {
    ComPtr<IHTMLElementCollection> all;
    EXPECT_EQ(document_->get_all(all.Receive()), S_OK);
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    BStr text = BStr::FromUtf8(id);
    name.bstrVal = text.Get();
    VARIANT none;
    VariantInit(&none);
    ComPtr<IDispatch> element;
    EXPECT_EQ(all->item(name, none, element.Receive()), S_OK);
    return element;
  }

  // Has to stay above document_: members are initialised in the order they are declared, and
  // document_ is built over this model.
  std::shared_ptr<Document> model_ = Document::Parse(kPage, "http://example.test/site/index.html");
  ComPtr<IHTMLDocument2> document_ = DocumentOver(model_);
};

TEST_F(ElementsTest, EachKindAnswersOnlyItsInterfaces) {
  const KindCase cases[] = {
      {"f", {&IHTMLFormElement::kIid}},
      {"text", {&IHTMLInputElement::kIid, &IHTMLInputTextElement::kIid}},
      {"box", {&IHTMLInputElement::kIid, &IHTMLOptionButtonElement::kIid}},
      {"sub", {&IHTMLInputElement::kIid, &IHTMLOptionButtonElement::kIid}},
      {"sel", {&IHTMLSelectElement::kIid}},
      {"opt", {&IHTMLOptionElement::kIid}},
      {"area", {&IHTMLTextAreaElement::kIid}},
      {"img", {&IHTMLImgElement::kIid}},
      {"link", {&IHTMLAnchorElement::kIid}},
      {"emb", {&IHTMLEmbedElement::kIid}},
      {"par", {&IHTMLParamElement::kIid}},
      {"ifr", {&IHTMLFrameBase::kIid, &IHTMLIFrameElement::kIid}},
      {"div", {}},
  };
  for (const KindCase& c : cases) {
    ComPtr<IDispatch> element = ById(c.id);
    // Stops at an id that finds nothing, since the queries below go through the pointer.
    ASSERT_TRUE(element) << c.id;
    EXPECT_TRUE(element.As<IHTMLElement>()) << c.id;
    std::set<const IID*> wanted(c.answers.begin(), c.answers.end());
    for (const IID* iid : kKindIids) {
      ComPtr<IUnknown> answer;
      HRESULT hr = element->QueryInterface(*iid, answer.ReceiveVoid());
      // Checks both ways at once: an interface that is missing and one too many fail alike. For
      // "box" the option-button interface must be given and the text interface refused.
      EXPECT_EQ(hr == S_OK, wanted.count(iid) == 1) << c.id << " " << GuidToString(*iid);
      if (answer) {
        // COM identity: whichever interface an object is asked through, its IUnknown has to be the
        // same pointer.
        EXPECT_TRUE(answer.As<IUnknown>() == element.As<IUnknown>()) << c.id;
      }
    }
  }
  // The body has no id in kPage, so it is reached through the document's own getter.
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(document_->get_body(body.Receive()), S_OK);
  EXPECT_TRUE(body.As<IHTMLBodyElement>());
}

TEST_F(ElementsTest, AddressesAreAbsolute) {
  // "../img/a.png" against /site/dir/ drops "dir" and gives /site/img/a.png. For an image, href
  // and src read the same address.
  EXPECT_EQ(ReadText(ById("img").As<IHTMLImgElement>().Get(), &IHTMLImgElement::get_href),
            "http://example.test/site/img/a.png");
  EXPECT_EQ(ReadText(ById("img").As<IHTMLImgElement>().Get(), &IHTMLImgElement::get_src),
            "http://example.test/site/img/a.png");
  auto link = ById("link").As<IHTMLAnchorElement>();
  // Against the page's own address this would be /site/page2.html, so the result shows that the
  // base element counts. The query part is kept.
  EXPECT_EQ(ReadText(link.Get(), &IHTMLAnchorElement::get_href), "http://example.test/site/dir/page2.html?x=1");
  EXPECT_NE(ReadText(link.As<IHTMLElement>().Get(), &IHTMLElement::get_innerHTML).find("<img"), std::string::npos);
  // A path with a leading slash replaces the whole path of the base, leaving only its host.
  EXPECT_EQ(ReadText(ById("emb").As<IHTMLEmbedElement>().Get(), &IHTMLEmbedElement::get_src),
            "http://example.test/media/clip.swf");
  EXPECT_EQ(ReadText(ById("ifr").As<IHTMLFrameBase>().Get(), &IHTMLFrameBase::get_src),
            "http://example.test/site/dir/inner.html");
  // A parameter's value need not be an address: it is given as written.
  auto param = ById("par").As<IHTMLParamElement>();
  EXPECT_EQ(ReadText(param.Get(), &IHTMLParamElement::get_value), "m.swf");
  EXPECT_EQ(ReadText(param.Get(), &IHTMLParamElement::get_name), "movie");
}

TEST_F(ElementsTest, ElementObjectsKeepTheirIdentity) {
  // While this reference is held, a second lookup has to find the same object and not make another
  // for the node.
  ComPtr<IUnknown> held = ById("div").As<IUnknown>();
  EXPECT_EQ(held.Get(), ById("div").As<IUnknown>().Get());
  // Once every reference is gone a new object serves the node, with the same answers.
  held.Reset();
  // Relies on the old object having left the document's table when it was destroyed. An entry left
  // behind would be handed out here.
  ComPtr<IHTMLElement> again = ById("div").As<IHTMLElement>();
  EXPECT_EQ(ReadText(again.Get(), &IHTMLElement::get_id), "div");
  Variant attribute;
  // Upper case on purpose: the page writes "id", and attribute names match whatever their case.
  BStr id = BStr::FromUtf8("ID");
  ASSERT_EQ(again->getAttribute(id.Get(), 0, attribute.Receive()), S_OK);
  ASSERT_EQ(attribute->vt, VT_BSTR);
  EXPECT_EQ(Utf16ToUtf8(BstrView(attribute->bstrVal)), "div");
  // An attribute that is absent is a success with VT_NULL, which a caller can tell from an empty
  // string.
  BStr absent = BStr::FromUtf8("title");
  ASSERT_EQ(again->getAttribute(absent.Get(), 0, attribute.Receive()), S_OK);
  EXPECT_EQ(attribute->vt, VT_NULL);
}

// What a frame's browser is to the element: any object with the browser's interface.
struct IFrameBrowser : IDispatch {
  // Carries the browser's IID but adds no members to IDispatch, as the test compares pointers and
  // calls nothing through them.
  static constexpr IID kIid = kIidWebBrowser2;
  using Base = IDispatch;
};

// Only its identity and its reference count matter here, so each IDispatch member just refuses.
class FrameBrowser final : public ComObject<IFrameBrowser> {
 public:
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

TEST_F(ElementsTest, FrameElementsReachTheirBrowserThroughTheHook) {
  ComPtr<IDispatch> frame = ById("ifr");
  ComPtr<IUnknown> browser;
  // Without a hook there is no browser to give. The same `frame` pointer is asked again once the
  // hook is set, so the element has to consult the hook at the time of the query and not when it
  // is made.
  EXPECT_EQ(frame->QueryInterface(kIidWebBrowser2, browser.ReceiveVoid()), E_NOINTERFACE);

  ComPtr<FrameBrowser> frame_browser = MakeComObject<FrameBrowser>();
  std::vector<std::string> asked;
  // The lambda holds `asked` and `frame_browser` by reference, so it may run only while this test
  // body does. It gives one reference away with *out, hence the AddRef, and frame_browser keeps
  // its own.
  ASSERT_EQ(SetFrameBrowserHook(document_.Get(),
                                [&](const Node* node, IDispatch** out) {
                                  asked.push_back(node->Src());
                                  *out = frame_browser.Get();
                                  (*out)->AddRef();
                                  return S_OK;
                                }),
            S_OK);
  ASSERT_EQ(frame->QueryInterface(kIidWebBrowser2, browser.ReceiveVoid()), S_OK);
  // The casts go by way of IFrameBrowser to name one IUnknown base of the object, the pointer the
  // query is expected to return.
  EXPECT_EQ(browser.Get(), static_cast<IUnknown*>(static_cast<IFrameBrowser*>(frame_browser.Get())));
  EXPECT_EQ(asked, std::vector<std::string>{"http://example.test/site/dir/inner.html"});
  // Elements that are not frames never ask.
  EXPECT_EQ(ById("div")->QueryInterface(kIidWebBrowser2, browser.ReceiveVoid()), E_NOINTERFACE);
  EXPECT_EQ(asked.size(), 1u);

  // Any COM object can be passed as the document, so one that is not a document object has to be
  // turned down with E_INVALIDARG. From a real one the very model it was built over comes back.
  ComPtr<IUnknown> not_ours = frame_browser.As<IUnknown>();
  EXPECT_EQ(SetFrameBrowserHook(not_ours.Get(), {}), E_INVALIDARG);
  EXPECT_EQ(DocumentModelOf(document_.Get()), model_);
}


// Every kind, the body and a frame of a frameset included: the interfaces each answers,
// and the names it answers for through IDispatch.
struct TagCase {
  // Each case names its page, since a frameset takes the place of the body and the two cannot
  // share one page.
  const char* page;
  const char* id;
  std::vector<const IID*> answers;  // beyond IUnknown, IDispatch and IHTMLElement
  std::vector<const char16_t*> known_names;
  std::vector<const char16_t*> unknown_names;
};

TEST(ElementKindsTest, EachTagAnswersItsInterfacesAndItsNames) {
  constexpr char kFields[] =
      "<body id=body><form id=f name=fn action=x><input id=pw type=password><input id=radio type=radio>"
      "<input id=hidden type=hidden><input id=image type=image src=i.png><input id=email type=email>"
      "</form><span id=span>s</span></body>";
  constexpr char kFrameset[] = "<frameset><frame id=fr name=left src=a.html></frameset>";
  // Names and interfaces are separate questions. The password field must know "checked" by name
  // although it refuses the option-button interface, and the span knows "tagName" and "all" from
  // the IHTMLElement target that all elements share. The unknown names are members of other kinds,
  // such as "action" asked of the body.
  const TagCase cases[] = {
      {kFields, "body", {&IHTMLBodyElement::kIid}, {u"createTextRange", u"innerText"}, {u"value", u"action"}},
      {kFields, "f", {&IHTMLFormElement::kIid}, {u"action", u"method", u"elements", u"length"}, {u"value"}},
      {kFields, "pw", {&IHTMLInputElement::kIid, &IHTMLInputTextElement::kIid}, {u"value", u"form", u"checked"},
       {u"options"}},
      {kFields, "email", {&IHTMLInputElement::kIid, &IHTMLInputTextElement::kIid}, {u"type", u"src"}, {u"text"}},
      {kFields, "radio", {&IHTMLInputElement::kIid, &IHTMLOptionButtonElement::kIid}, {u"status", u"checked"},
       {u"selected"}},
      {kFields, "hidden", {&IHTMLInputElement::kIid, &IHTMLOptionButtonElement::kIid}, {u"value"}, {u"alt"}},
      {kFields, "image", {&IHTMLInputElement::kIid, &IHTMLOptionButtonElement::kIid}, {u"src"}, {u"href"}},
      {kFields, "span", {}, {u"tagName", u"all"}, {u"name", u"value", u"src"}},
      {kFrameset, "fr", {&IHTMLFrameBase::kIid, &IHTMLFrameElement::kIid}, {u"src", u"name"}, {u"value"}},
  };
  for (const TagCase& c : cases) {
    // A fresh model and document for each case, so that no element object is carried over from the
    // case before.
    std::shared_ptr<Document> model = Document::Parse(c.page, "http://example.test/");
    ComPtr<IHTMLDocument2> document = DocumentOver(model);
    ComPtr<IHTMLElementCollection> all;
    ASSERT_EQ(document->get_all(all.Receive()), S_OK);
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    BStr text = BStr::FromUtf8(c.id);
    name.bstrVal = text.Get();
    VARIANT none;
    VariantInit(&none);
    ComPtr<IDispatch> element;
    ASSERT_EQ(all->item(name, none, element.Receive()), S_OK);
    ASSERT_TRUE(element) << c.id;
    EXPECT_TRUE(element.As<IHTMLElement>()) << c.id;
    std::set<const IID*> wanted(c.answers.begin(), c.answers.end());
    for (const IID* iid : kKindIids) {
      ComPtr<IUnknown> answer;
      EXPECT_EQ(element->QueryInterface(*iid, answer.ReceiveVoid()) == S_OK, wanted.count(iid) == 1)
          << c.id << " " << GuidToString(*iid);
    }
    // The first pass takes the names that must resolve, the second those that must not, for which
    // any result but S_OK will do.
    for (bool known : {true, false}) {
      for (const char16_t* member : known ? c.known_names : c.unknown_names) {
        DISPID id = DISPID_UNKNOWN;
        // GetIDsOfNames takes pointers to non-const text, hence the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
        HRESULT hr = element->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        EXPECT_EQ(hr == S_OK, known) << c.id << " " << Utf16ToUtf8(member);
      }
    }
  }
}

}  // namespace
