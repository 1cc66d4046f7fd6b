// Navigation through IWebBrowser2 on real HTTP: the events and their order, frames with
// browsers of their own, the document, cancelling and failed loads.
#include <string>
#include <vector>

#include "platform/inet/inet_cache.h"
#include "platform/web/browser/browser_test_support.h"
#include "platform/web/html/html_interfaces.h"

namespace {

using NavigationTest = BrowserTest;

std::string LocationUrl(IDispatch* browser) {
  ComPtr<IWebBrowser2> web = ComPtr<IDispatch>(browser).As<IWebBrowser2>();
  BStr url;
  if (!web || FAILED(web->get_LocationURL(url.Receive()))) return "<none>";
  return Text(url.Get());
}

// EXPECT_EQ records a failure without stopping, so the result can be null and callers check it
// before use. Only S_OK passes here; a browser with no page yet answers S_FALSE, which is why the
// test of that state calls get_Document directly.
ComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2* browser) {
  ComPtr<IDispatch> document;
  EXPECT_EQ(browser->get_Document(document.Receive()), S_OK);
  return document.As<IHTMLDocument2>();
}

// The browsers that the document's frame elements give, in document order.
std::vector<ComPtr<IWebBrowser2>> FrameBrowsers(IHTMLDocument2* document) {
  std::vector<ComPtr<IWebBrowser2>> found;
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(document->get_all(all.Receive()))) return found;
  LONG length = 0;
  all->get_length(&length);
  for (LONG i = 0; i < length; ++i) {
    // The collection takes its arguments as VARIANTs: the position goes in as a VT_I4, and the
    // second argument stays VT_EMPTY because no further selection is wanted.
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    VARIANT none;
    VariantInit(&none);
    ComPtr<IDispatch> item;
    if (FAILED(all->item(index, none, item.Receive())) || !item) continue;
    // An element that does not answer for IWebBrowser2 is passed over, so the frames are told from
    // the rest by interface, not by tag name, and keep the order in which the collection lists
    // them.
    if (ComPtr<IWebBrowser2> browser = item.As<IWebBrowser2>()) found.push_back(browser);
  }
  return found;
}

// Serves a frameset of two frames, the second holding an inline frame, and checks the whole event
// sequence first, then that the frame elements lead to the very browser objects that the events
// carried.
TEST_F(NavigationTest, FramesCompleteInDocumentOrderBeforeTheTopLevel) {
  server_.Serve("/frames.html", Page("<html><head><title>Frames</title></head>"
                                     "<frameset cols='50%,50%'><frame name='left' src='a.html'>"
                                     "<frame name='right' src='b.html'></frameset></html>"));
  server_.Serve("/a.html", Page(Html("A", "left side")));
  server_.Serve("/b.html", Page(Html("B", "right side <iframe src='c.html'></iframe>")));
  server_.Serve("/c.html", Page(Html("C", "inline")));
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  IDispatch* top = window.browser.Get();

  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/frames.html")), S_OK);
  // The top level's completion is the last event expected, so once it is seen the log holds the
  // full sequence and can be compared by position.
  ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, "/frames.html", top));

  struct Expected {
    DISPID dispid;
    std::string page;
  };
  // The sequence nests: a page announces NAVIGATECOMPLETE2 only after its frames have completed,
  // so the events of c.html lie between the first and second events of b.html, and all the frames'
  // events between those of frames.html. Positions 3, 7 and 9 are the DOCUMENTCOMPLETE events of
  // a, c and b, which the checks further down rely on; adding or moving an entry means changing
  // those numbers too.
  const Expected expected[] = {
      {DISPID_BEFORENAVIGATE2, "/frames.html"},  {DISPID_BEFORENAVIGATE2, "/a.html"},
      {DISPID_NAVIGATECOMPLETE2, "/a.html"},     {DISPID_DOCUMENTCOMPLETE, "/a.html"},
      {DISPID_BEFORENAVIGATE2, "/b.html"},       {DISPID_BEFORENAVIGATE2, "/c.html"},
      {DISPID_NAVIGATECOMPLETE2, "/c.html"},     {DISPID_DOCUMENTCOMPLETE, "/c.html"},
      {DISPID_NAVIGATECOMPLETE2, "/b.html"},     {DISPID_DOCUMENTCOMPLETE, "/b.html"},
      {DISPID_NAVIGATECOMPLETE2, "/frames.html"}, {DISPID_DOCUMENTCOMPLETE, "/frames.html"},
  };
  std::vector<SeenEvent> seen =
      log->Only({DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE});
  // This has to be an ASSERT: the loop indexes both lists with one counter, and later lines read
  // fixed positions of the log up to 9.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].dispid, expected[i].dispid);
    EXPECT_EQ(seen[i].url, server_.Url(expected[i].page));
    // Each event carries the browser of its own document: the top level's for the
    // frameset, a frame's own for each frame.
    EXPECT_EQ(seen[i].browser == top, expected[i].page == "/frames.html");
    // The address is asked for now, after everything has loaded, so even the browser from a
    // BEFORENAVIGATE2 event already reports the page it went on to show.
    EXPECT_EQ(LocationUrl(seen[i].browser), server_.Url(expected[i].page));
  }
  EXPECT_TRUE(log->Malformed().empty());

  // The frame elements lead to the same browsers, whose documents are the frames' and
  // whose application is the top level.
  ComPtr<IHTMLDocument2> document = DocumentOf(window.browser.Get());
  ASSERT_TRUE(document);
  std::vector<ComPtr<IWebBrowser2>> frames = FrameBrowsers(document.Get());
  ASSERT_EQ(frames.size(), 2u);
  // The cast gives the IDispatch base of the interface, the type the log stores, so this compares
  // object identity and not merely equal addresses of pages.
  EXPECT_EQ(static_cast<IDispatch*>(frames[0].Get()), seen[3].browser);
  EXPECT_EQ(static_cast<IDispatch*>(frames[1].Get()), seen[9].browser);
  ComPtr<IHTMLDocument2> right = DocumentOf(frames[1].Get());
  ASSERT_TRUE(right);
  BStr title;
  ASSERT_EQ(right->get_title(title.Receive()), S_OK);
  EXPECT_EQ(Text(title.Get()), "B");
  // The inline frame belongs to the document of b.html and is found only through it; the top
  // document's list above had two entries, without c.html.
  ASSERT_EQ(FrameBrowsers(right.Get()).size(), 1u);
  EXPECT_EQ(static_cast<IDispatch*>(FrameBrowsers(right.Get())[0].Get()), seen[7].browser);
  ComPtr<IDispatch> application;
  ASSERT_EQ(frames[0]->get_Application(application.Receive()), S_OK);
  EXPECT_EQ(application.Get(), top);
}

// Follows one window from before its first navigation to a completed page, then checks that the
// document, the browser's properties, the caption, the title event and the cache agree on address,
// title and content.
TEST_F(NavigationTest, DocumentIsThePageWithItsAddressAndTitle) {
  server_.Serve("/page.html", Page(Html("The Title", "<p>Hello</p><img src='pic.png'>")));
  TestResponse picture;
  picture.content_type = "image/png";
  // These bytes do not decode as an image, yet the cache is expected to hold them unchanged at the
  // end: caching depends on the fetch, not on whether the picture can be shown.
  picture.body = "not really a png";
  server_.Serve("/pic.png", picture);
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  // Both variables start with the value opposite to the one first expected, so a call that
  // returned S_OK without writing its result would be caught.
  VARIANT_BOOL busy = VARIANT_TRUE;
  READYSTATE state = READYSTATE_COMPLETE;
  ComPtr<IDispatch> none;
  // Having no document is a success code with a null pointer, so a caller that tests only
  // SUCCEEDED would go on with null.
  EXPECT_EQ(window.browser->get_Document(none.Receive()), S_FALSE);
  EXPECT_FALSE(none);
  ASSERT_EQ(window.browser->get_ReadyState(&state), S_OK);
  EXPECT_EQ(state, READYSTATE_UNINITIALIZED);

  std::string url = server_.Url("/page.html");
  ASSERT_EQ(Navigate(window.browser.Get(), url), S_OK);
  ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, "/page.html"));

  ComPtr<IHTMLDocument2> document = DocumentOf(window.browser.Get());
  ASSERT_TRUE(document);
  BStr document_url, title, location, name;
  ASSERT_EQ(document->get_URL(document_url.Receive()), S_OK);
  ASSERT_EQ(document->get_title(title.Receive()), S_OK);
  EXPECT_EQ(Text(document_url.Get()), url);
  EXPECT_EQ(Text(title.Get()), "The Title");
  ASSERT_EQ(window.browser->get_LocationURL(location.Receive()), S_OK);
  ASSERT_EQ(window.browser->get_LocationName(name.Receive()), S_OK);
  EXPECT_EQ(Text(location.Get()), url);
  EXPECT_EQ(Text(name.Get()), "The Title");
  ASSERT_EQ(window.browser->get_Busy(&busy), S_OK);
  EXPECT_EQ(busy, VARIANT_FALSE);
  ASSERT_EQ(window.browser->get_ReadyState(&state), S_OK);
  EXPECT_EQ(state, READYSTATE_COMPLETE);

  // The title reached the window and the sinks; page and picture reached the cache.
  char caption[256] = "";
  GetWindowTextA(window.frame, caption, sizeof(caption));
  EXPECT_STREQ(caption, "The Title - Tavisko Browser");
  ASSERT_FALSE(log->Only({DISPID_TITLECHANGE}).empty());
  // For a title event the log keeps the title in its url field. Only the last one is compared, so
  // earlier title changes during loading do no harm.
  EXPECT_EQ(log->Only({DISPID_TITLECHANGE}).back().url, "The Title");
  ASSERT_TRUE(CacheLookup(url).has_value());
  EXPECT_EQ(CacheLookup(url)->body, Html("The Title", "<p>Hello</p><img src='pic.png'>"));
  ASSERT_TRUE(CacheLookup(server_.Url("/pic.png")).has_value());
  EXPECT_EQ(CacheLookup(server_.Url("/pic.png"))->body, "not really a png");
}

TEST_F(NavigationTest, CancelInBeforeNavigate2StopsThatNavigationOnly) {
  server_.Serve("/blocked.html", Page(Html("Blocked", "never shown")));
  server_.Serve("/outer.html", Page(Html("Outer", "<iframe src='blocked.html?frame'></iframe>")));
  auto log = MakeComObject<EventLog>();
  // The text matches both the top-level address and the iframe's "blocked.html?frame", so one
  // setting exercises refusal at both levels.
  log->cancel_containing = "blocked";
  BrowserWindow& window = Open(log.Get());

  // Navigations run in turn, so once the second completes the first has been refused.
  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/blocked.html")), S_OK);
  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/outer.html")), S_OK);
  ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, "/outer.html"));

  std::vector<SeenEvent> seen =
      log->Only({DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE});
  // Five events are 1 for the refused top-level navigation, 1 for the start of outer.html, 1 for
  // its refused frame, and 2 for the completion of outer.html. A refused navigation gives nothing
  // after its BEFORENAVIGATE2, and a refused frame does not hold up its parent.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].url, server_.Url("/blocked.html"));
  EXPECT_EQ(seen[1].url, server_.Url("/outer.html"));
  EXPECT_EQ(seen[2].url, server_.Url("/blocked.html?frame"));
  EXPECT_EQ(seen[3].dispid, DISPID_NAVIGATECOMPLETE2);
  EXPECT_EQ(seen[3].url, server_.Url("/outer.html"));
  // Refusal has to come before any fetching, so the server must not have been asked for either
  // blocked address.
  for (const SeenRequest& request : server_.requests()) EXPECT_EQ(request.target.find("blocked"), std::string::npos);
  BStr location;
  ASSERT_EQ(window.browser->get_LocationURL(location.Receive()), S_OK);
  EXPECT_EQ(Text(location.Get()), server_.Url("/outer.html"));
}

// Runs each kind of failure through the same window; each must end in a DOCUMENTCOMPLETE and an
// error page that names the address and the reason.
TEST_F(NavigationTest, FailedLoadShowsAnErrorPageAndStillCompletes) {
  server_.Serve("/ok.html", Page(Html("Fine", "fine")));
  // This server is started only to obtain a loopback address and is stopped before use, so that
  // nothing listens there and the connection is refused.
  TestHttpServer stopped;
  std::string refused = stopped.Url("/gone.html");
  stopped.Stop();
  struct Case {
    const char* name;
    std::string url;
    std::string reason;  // what the page says went wrong
  };
  // The first case gets a real answer, so its reason is the status without an error code; the
  // others fail without an answer and carry the code in brackets. The texts must match those built
  // in page_loader.cc.
  const Case cases[] = {
      {"not found", server_.Url("/missing.html"), "the server answered 404"},
      {"connection refused", refused, "connection refused (error 12029)"},
      {"host not found", "http://no-such-host.invalid/page.html", "host not found (error 12007)"},
      {"not a valid address", "http://exa mple.invalid/", "not a valid address (error 12005)"},
      {"file address", "file:///etc/hostname", "file addresses are not supported (error 12006)"},
      {"unsupported scheme", "gopher://127.0.0.1/page", "gopher addresses are not supported (error 12006)"},
  };
  auto log = MakeComObject<EventLog>();
  BrowserWindow& window = Open(log.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Navigate(window.browser.Get(), c.url), S_OK);
    // The event carries the address that was asked for, even though an error page is shown. The
    // log is shared by all cases, so their addresses must differ, or an earlier event could
    // satisfy a later wait.
    ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, c.url));
    ComPtr<IHTMLDocument2> document = DocumentOf(window.browser.Get());
    ASSERT_TRUE(document);
    BStr title, url;
    document->get_title(title.Receive());
    document->get_URL(url.Receive());
    EXPECT_EQ(Text(title.Get()), "Cannot open page");
    EXPECT_EQ(Text(url.Get()), c.url);
    ComPtr<IHTMLElement> body;
    ASSERT_EQ(document->get_body(body.Receive()), S_OK);
    BStr text;
    ASSERT_EQ(body->get_innerText(text.Receive()), S_OK);
    // A search rather than an equality, because the body's text also holds the heading above this
    // sentence.
    EXPECT_NE(Text(text.Get()).find(c.url + " could not be opened: " + c.reason + "."), std::string::npos)
        << Text(text.Get());
  }
  // The window goes on working.
  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/ok.html")), S_OK);
  ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, "/ok.html"));
}

}  // namespace
