// The hidden document: made through its class, loaded from a URL moniker over real HTTP on
// loopback, reporting its ready state to property sinks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/web/html/html_test_support.h"
#include "platform/web/html/url_moniker.h"
#include "testing/test_http_server.h"

namespace {

// Records each change and the ready state the document reports at that moment.
class ReadyStateSink final : public ComObject<IPropertyNotifySink> {
 public:
  explicit ReadyStateSink(IHTMLDocument2* document) : document_(document) {}
  HRESULT OnChanged(DISPID id) override {
    states.push_back(std::to_string(id) + ":" + ReadText(document_, &IHTMLDocument2::get_readyState));
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }
  std::vector<std::string> states;

 private:
  // Held without a reference: the connection point keeps the sink, so a counted pointer back to
  // the document would close a cycle and neither would be freed.
  IHTMLDocument2* document_;
};

// Each test starts with a document that has loaded nothing and a sink already attached to it. The
// server member is declared first and so destroyed last, after the fixture's own references to the
// document are gone.
class HiddenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterHtmlDocumentClass(), S_OK);
    ASSERT_EQ(RegisterHtmlDocumentClass(), S_OK);  // once is enough; again does nothing
    ASSERT_EQ(CoCreateInstance(CLSID_HTMLDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistMoniker,
                               persist_.ReceiveVoid()),
              S_OK);
    document_ = persist_.As<IHTMLDocument2>();
    // As yields null when the interface is absent; stopping here keeps a null document from
    // reaching the sink, which reads from it on every change.
    ASSERT_TRUE(document_);
    sink_ = MakeComObject<ReadyStateSink>(document_.Get());
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(persist_.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink,
                                                                             point.Receive()),
              S_OK);
    // The sink must be attached before a test calls LoadFrom, or the change to "loading" would go
    // unrecorded.
    ASSERT_EQ(point->Advise(sink_.Get(), &cookie_), S_OK);
  }

  // Returns Load's own result unchecked so that a test can expect failure as well as success. The
  // steps before it use EXPECT because the ASSERT macros return no value and cannot be used in a
  // function returning HRESULT.
  HRESULT LoadFrom(const std::string& url) {
    ComPtr<IMoniker> moniker;
    EXPECT_EQ(CreateURLMoniker(nullptr, Utf8ToUtf16(url).c_str(), moniker.Receive()), S_OK);
    ComPtr<IBindCtx> bind;
    EXPECT_EQ(CreateBindCtx(0, bind.Receive()), S_OK);
    return persist_->Load(FALSE, moniker.Get(), bind.Get(), 0);
  }

  TestHttpServer server_;
  ComPtr<IPersistMoniker> persist_;
  ComPtr<IHTMLDocument2> document_;
  ComPtr<ReadyStateSink> sink_;
  DWORD cookie_ = 0;
};

TEST_F(HiddenDocumentTest, LoadsOverHttpAndReportsComplete) {
  TestResponse page;
  page.content_type = "text/html";
  page.body =
      "<html><head><title>Linked</title><script>document.title='ran'</script></head>"
      "<body><a href='next.html'>next</a><img src='/p/pic.jpg'></body></html>";
  server_.Serve("/dir/page.html", page);
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_readyState), "uninitialized");

  std::string url = server_.Url("/dir/page.html");
  ASSERT_EQ(LoadFrom(url), S_OK);
  const std::string changed = std::to_string(DISPID_READYSTATE) + ":";
  // The whole list is compared, so a repeated or extra notification fails the test too. Nothing
  // waits between LoadFrom and this check, so "complete" has to be reported before Load returns.
  EXPECT_EQ(sink_->states, (std::vector<std::string>{changed + "loading", changed + "complete"}));
  // A single request shows that the image's address was not fetched along with the page.
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/dir/page.html");

  // The same operations as a shown page; the script did not run.
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_URL), url);
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_title), "Linked");
  ComPtr<IHTMLElementCollection> all;
  ASSERT_EQ(document_->get_all(all.Receive()), S_OK);
  std::vector<std::string> addresses;
  // The walk covers all elements, but As gives null for kinds without the interface, so just the
  // link and the image add an address, in collection order.
  for (int32_t i = 0; i < LengthOf(all.Get()); ++i) {
    ComPtr<IDispatch> element = ItemAt(all.Get(), i);
    if (auto anchor = element.As<IHTMLAnchorElement>())
      addresses.push_back(ReadText(anchor.Get(), &IHTMLAnchorElement::get_href));
    if (auto image = element.As<IHTMLImgElement>())
      addresses.push_back(ReadText(image.Get(), &IHTMLImgElement::get_href));
  }
  // "next.html" resolves against the page's directory and gives /dir/next.html, while "/p/pic.jpg"
  // starts at the root and drops /dir.
  EXPECT_EQ(addresses, (std::vector<std::string>{server_.Url("/dir/next.html"), server_.Url("/p/pic.jpg")}));
}

TEST_F(HiddenDocumentTest, AFailedLoadStillCompletes) {
  // The address is taken while the server is running; after Stop nothing answers there, so the
  // load fails at the connection and not with an HTTP error page.
  std::string url = server_.Url("/gone.html");
  server_.Stop();
  EXPECT_TRUE(FAILED(LoadFrom(url)));
  ASSERT_FALSE(sink_->states.empty());
  EXPECT_EQ(sink_->states.back(), std::to_string(DISPID_READYSTATE) + ":complete");
  // The failed address is kept as the document's URL, and a body still exists, with empty text, so
  // callers need no special case after a failure.
  EXPECT_EQ(ReadText(document_.Get(), &IHTMLDocument2::get_URL), url);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(document_->get_body(body.Receive()), S_OK);
  EXPECT_EQ(ReadText(body.Get(), &IHTMLElement::get_innerText), "");
}

TEST(UrlMonikerTest, ResolvesAgainstItsContext) {
  ComPtr<IMoniker> base;
  ASSERT_EQ(CreateURLMoniker(nullptr, u"http://example.test/a/b.html", base.Receive()), S_OK);
  ComPtr<IMoniker> relative;
  ASSERT_EQ(CreateURLMoniker(base.Get(), u"../c.html", relative.Receive()), S_OK);
  LPOLESTR name = nullptr;
  ASSERT_EQ(relative->GetDisplayName(nullptr, nullptr, &name), S_OK);
  // Resolving drops "b.html" from the base, then ".." removes "a/", leaving "/c.html" on the same
  // host.
  EXPECT_EQ(Utf16ToUtf8(BstrView(name)), "http://example.test/c.html");
  SysFreeString(name);
  EXPECT_EQ(CreateURLMoniker(nullptr, nullptr, relative.Receive()), E_INVALIDARG);
}

}  // namespace
