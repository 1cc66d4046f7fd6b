/*
 * Walks from the page in the browser to the pages it links to, as a chain of messages posted to
 * the hub window. StartContentWalk posts the first HUB_CONTENT_PAGE_READY; OnContentPageReady
 * collects the page's files and links, then starts the downloads or posts HUB_CONTENT_NEXT itself;
 * NextContentPage loads the next page, until the depth is reached or no page is left. The state in
 * ContentWalk is shared with the download thread, which learns of a cancel through the generation
 * and the sessions. A cancel clears running, and the next handler that sees this ends the walk.
 */
#include "extension/pagetools/content_walker.h"

#include <algorithm>

#include "extension/core/hub_messages.h"
#include "extension/core/toolbar_messages.h"
#include "extension/forms/form_fields.h"
#include "extension/pagetools/content_url.h"
#include "extension/settings/settings_table.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/web/html/url_moniker.h"
#include "platform/win/window.h"

namespace {

// After a cancel the transfers closed with the sessions get a moment to fail.
constexpr DWORD kCancelPause = 100;

// Calls a string getter through its member pointer. A failed call gives the same empty text as an
// empty property, so callers need to test for that only.
template <typename I, typename Getter>
std::string Read(const ComPtr<I>& object, Getter getter) {
  BStr text;
  if (FAILED((object.Get()->*getter)(text.Receive()))) return "";
  return Utf16ToUtf8(text.View());
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The first four letters cover https as well, and the size test keeps shorter addresses out.
bool StartsWithHttp(const std::string& address) { return address.size() >= 4 && Lower(address.substr(0, 4)) == "http"; }

bool Holds(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// Serves the browser and the frame elements of a page alike, since it asks either for
// IWebBrowser2. Null when the object has no such interface or no HTML document yet.
ComPtr<IHTMLDocument2> DocumentOf(IDispatch* browser_object) {
  ComPtr<IWebBrowser2> browser = ComPtr<IDispatch>(browser_object).As<IWebBrowser2>();
  if (!browser) return {};
  ComPtr<IDispatch> document;
  if (FAILED(browser->get_Document(document.Receive())) || !document) return {};
  return document.As<IHTMLDocument2>();
}

// Closes a session taken out of the walk.
void CloseSession(std::atomic<HINTERNET>& session) {
  // The exchange hands the handle to one caller only, so two threads emptying the same slot cannot
  // both close it.
  if (HINTERNET open = session.exchange(nullptr)) InternetCloseHandle(open);
}

void OpenSession(std::atomic<HINTERNET>& session, DWORD flags) {
  CloseSession(session);
  session.store(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, flags));
}

}  // namespace

// ---- The hidden document ----

class ContentWalker::PageLoader::ReadySink final : public ComObject<IPropertyNotifySink> {
 public:
  ReadySink(IHTMLDocument2* document, HWND notify) : document_(document), notify_(notify) {}
  // The loader lets go: nothing more is posted.
  void Silence() { notify_ = nullptr; }

  // Runs for each property change of the document, so changes other than the ready state are
  // passed over first. The message is posted, not sent, so parsing does not start inside the
  // document's own notification.
  HRESULT OnChanged(DISPID id) override {
    if (id != DISPID_READYSTATE || notify_ == nullptr) return S_OK;
    BStr state;
    // Ready states 0 to 3 mean the document is still loading.
    if (SUCCEEDED(document_->get_readyState(state.Receive())) && state.View() == u"complete") {
      PostMessageA(notify_, HUB_CONTENT_PAGE_READY, 0, 0);
    }
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }

 private:
  IHTMLDocument2* document_;  // the loader's, which outlives the subscription
  HWND notify_;
};

// Creates a document without a window, subscribes to its ready state and then loads the address
// into it. True means that the load was begun, not that the page arrived. On false nothing is left
// behind: no document, no sink.
bool ContentWalker::PageLoader::Load(const std::string& address, HWND notify) {
  Close();
  ComPtr<IPersistMoniker> persist;
  if (FAILED(CoCreateInstance(CLSID_HTMLDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistMoniker,
                              persist.ReceiveVoid()))) {
    return false;
  }
  document_ = persist.As<IHTMLDocument2>();
  ComPtr<IConnectionPointContainer> container = persist.As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  if (!document_ || !container || FAILED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.Receive()))) {
    document_.Reset();
    return false;
  }
  sink_ = MakeComObject<ReadySink>(document_.Get(), notify);
  // The subscription comes before the load, or a page that completes during Load would go
  // unnoticed.
  if (FAILED(point->Advise(sink_.Get(), &cookie_))) {
    sink_.Reset();
    document_.Reset();
    return false;
  }
  ComPtr<IMoniker> moniker;
  ComPtr<IBindCtx> bind;
  if (FAILED(CreateURLMoniker(nullptr, Utf8ToUtf16(address).c_str(), moniker.Receive())) ||
      FAILED(CreateBindCtx(0, bind.Receive()))) {
    // From here on the sink is subscribed, so undoing takes Close with its Unadvise; resetting the
    // pointers as above would not be enough.
    Close();
    return false;
  }
  // The document reports completion even when the page could not be fetched.
  persist->Load(FALSE, moniker.Get(), bind.Get(), 0);
  return true;
}

ContentWalker::PageLoader::~PageLoader() { Close(); }

void ContentWalker::PageLoader::Close() {
  if (sink_) {
    // The sink is silenced before anything else, so it posts nothing even if Unadvise fails or the
    // document still holds it. The document is released after that, because the sink keeps only a
    // plain pointer to it. Without a sink there is nothing to unsubscribe, which makes a second
    // Close harmless.
    sink_->Silence();
    ComPtr<IConnectionPointContainer> container = document_.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    if (container && SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.Receive())))
      point->Unadvise(cookie_);
  }
  sink_.Reset();
  document_.Reset();
  cookie_ = 0;
}

// ---- The walker ----

ContentWalker::ContentWalker(std::function<HWND()> toolbar)
    : toolbar_(std::move(toolbar)), walk_(std::make_shared<ContentWalk>()), downloader_(walk_) {}

// Clears the hub and the running flag before the sessions go, so a download thread that fails on
// its closed transfer finds no window to post to. The thread is not waited for here;
// WaitForDownloads does that separately.
ContentWalker::~ContentWalker() {
  Detach();
  CloseSessions();
}

void ContentWalker::OpenSessions() {
  OpenSession(walk_->cache_session, INTERNET_FLAG_FROM_CACHE);
  OpenSession(walk_->network_session, 0);
}

void ContentWalker::CloseSessions() {
  CloseSession(walk_->cache_session);
  CloseSession(walk_->network_session);
  CloseSession(walk_->transfer);
}

void ContentWalker::SetWindows(IWebBrowser2* browser, HWND hub) {
  browser_ = browser;
  hub_ = hub;
  walk_->hub.store(hub);
}

// Creates a document only to see whether that works and drops it at once. When it does not,
// LoadNextPage skips every linked page and the walk ends with the start page.
bool ContentWalker::CreatePageLoader() {
  ComPtr<IUnknown> probe;
  loader_available_ =
      SUCCEEDED(CoCreateInstance(CLSID_HTMLDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, probe.ReceiveVoid()));
  return loader_available_;
}

// Closing the loader silences its sink, which holds its own copy of the hub window and would go on
// posting to it. The sessions stay open here; the destructor closes them.
void ContentWalker::Detach() {
  walk_->hub.store(nullptr);
  walk_->running.store(false);
  loader_.Close();
  hub_ = nullptr;
}

void ContentWalker::WaitForDownloads() { downloader_.WaitAtDetach(); }

// Works as a switch: during a walk it cancels, whatever the code, and otherwise it starts one. It
// returns without a walk when the settings key cannot be opened or the browser shows no HTML
// document.
void ContentWalker::StartContentWalk(WPARAM code) {
  ContentWalk& walk = *walk_;
  if (walk.running.load()) {
    // Cancel. The download thread stops at its next look at the walk, its transfer
    // failing with the sessions; the next HUB_CONTENT_NEXT or HUB_CONTENT_PAGE_READY
    // ends the walk and tells the toolbar.
    loader_.Close();
    // The sessions are opened again a moment later, so a thread that looks too late would find
    // them present. The raised generation still tells it that its walk is over.
    walk.generation.fetch_add(1);
    CloseSessions();
    Sleep(kCancelPause);
    OpenSessions();
    walk.running.store(false);
    return;
  }
  // The thread of a cancelled walk is still winding down; its HUB_CONTENT_NEXT ends
  // that walk first.
  if (downloader_.busy()) return;

  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return;
  switch (static_cast<ContentDepthCode>(code)) {
    case ContentDepthCode::kSetting: walk.depth = ReadWalkDepth(key); break;
    case ContentDepthCode::kOnePage: walk.depth = 1; break;
    case ContentDepthCode::kTwoPages: walk.depth = 2; break;
    case ContentDepthCode::kThreePages: walk.depth = 3; break;
    default: break;  // the depth of the previous walk
  }
  // A stored depth outside 1 to 3 would walk no page or every page there is.
  walk.depth = std::clamp(walk.depth, 1, 3);
  walk.settings = ReadContentSettings(key);
  // Both at -1 mark the start page, which OnContentPageReady reads from the browser instead of the
  // loader.
  walk.index = -1;
  walk.boundary = -1;
  walk.level = 1;
  walk.ResetFolders();

  if (browser_ == nullptr) return;
  ComPtr<IHTMLDocument2> document = DocumentOf(browser_);
  if (!document) return;
  walk.start_host.clear();
  if (walk.settings.same_domain) {
    // An address without a host leaves start_host empty.
    walk.start_host = HostOfUrl(Read(document, &IHTMLDocument2::get_URL)).value_or("");
  }
  // Posting before running is set does no harm: the message is handled by this same thread, after
  // this method has returned.
  PostMessageA(hub_, HUB_CONTENT_PAGE_READY, 0, 0);
  walk.running.store(true);
}

void ContentWalker::OnContentPageReady() {
  ContentWalk& walk = *walk_;
  // The page has arrived, so its time-out must not post a HUB_CONTENT_NEXT of its own and move the
  // walk on twice.
  KillTimer(hub_, kContentPageTimer);
  if (!walk.running.load()) return EndWalk();
  if (walk.index != -1 || walk.boundary != -1) {
    // The list holds the files of one page only. When the loader was closed over the time-out
    // there is no document, so the list stays empty and the walk moves on below.
    walk.media.clear();
    if (loader_.document() != nullptr) ParseContentPage(loader_.document());
  } else {
    walk.pages.clear();
    walk.media.clear();
    if (ComPtr<IHTMLDocument2> document = DocumentOf(browser_)) ParseContentPage(document.Get());
    // Set after the parse, since AddPageLink takes a negative boundary as the front of the list.
    // Index 0 at boundary 0 says that level 1 is done, so the next LoadNextPage moves on to the
    // links just collected.
    walk.index = 0;
    walk.boundary = 0;
    walk.level = 1;
    // With neither links nor files the walk is over at once, without a round through
    // HUB_CONTENT_NEXT.
    if (walk.pages.empty() && walk.media.empty()) {
      TellToolbarDone();
      walk.running.store(false);
      return;
    }
  }
  // A page without files needs no thread: the walk moves on as after the downloads.
  // Without a thread nobody else would move it on either.
  if (walk.media.empty() || (!downloader_.busy() && !downloader_.StartDownloads()))
    PostMessageA(hub_, HUB_CONTENT_NEXT, 0, 0);
}

void ContentWalker::NextContentPage() {
  KillTimer(hub_, kContentPageTimer);
  // Comes before the look at running, so that a cancelled walk gives its thread up too. Until then
  // busy() stays true and no new walk can start.
  downloader_.CloseFinishedThread();
  if (!walk_->running.load()) return EndWalk();
  LoadNextPage();
}

// Goes on to the next page that can be loaded, changing level when the current one is used up.
// With depth 2 and five links on the start page, index and boundary are both 0 at first: the level
// becomes 2 and the boundary 5, pages 0 to 4 are visited in turn, and at index 5 the walk ends
// because level 2 is the depth. False means that the walk is over and the toolbar has been told.
bool ContentWalker::LoadNextPage() {
  ContentWalk& walk = *walk_;
  for (;;) {
    if (walk.index >= walk.boundary) {
      if (walk.level >= walk.depth) {
        walk.pages.clear();
        TellToolbarDone();
        walk.running.store(false);
        return false;
      }
      ++walk.level;
      // Drops the pages already visited. What remains was collected during the last level and
      // becomes the new one, so the boundary is simply the size that is left.
      walk.pages.erase(walk.pages.begin(), walk.pages.begin() + walk.index);
      walk.index = 0;
      walk.boundary = static_cast<int64_t>(walk.pages.size());
      if (walk.boundary == 0) {
        TellToolbarDone();
        walk.running.store(false);
        return false;
      }
    }
    const std::string page = walk.pages[static_cast<size_t>(walk.index)];
    ++walk.index;
    if (!StartsWithHttp(page)) continue;
    // An address without a host gives an empty optional, which differs from every string, even an
    // empty start_host, so it is skipped.
    if (walk.settings.same_domain && HostOfUrl(page) != walk.start_host) continue;
    // The load runs to its end here, its HUB_CONTENT_PAGE_READY posted. A page that
    // took longer than the time-out is skipped: without the document that message
    // collects nothing, and the walk goes on as after the timer.
    const uint64_t started = GetTickCount64();
    // A page that cannot be loaded is passed over; the index has already moved on, so the loop
    // cannot stick to it.
    if (!loader_available_ || !loader_.Load(page, hub_)) continue;
    if (GetTickCount64() - started > walk.settings.page_load_timeout) {
      loader_.Close();
      return true;
    }
    SetTimer(hub_, kContentPageTimer, walk.settings.page_load_timeout, nullptr);
    return true;
  }
}

void ContentWalker::OnPageLoadTimeout() {
  // A window timer repeats until it is killed, and each further tick would move the walk on again.
  KillTimer(hub_, kContentPageTimer);
  PostMessageA(hub_, HUB_CONTENT_NEXT, 0, 0);
}

void ContentWalker::ShowStatusText() {
  // The text is taken before the browser is checked, so without a browser it is dropped and not
  // kept for later.
  const std::string text = walk_->TakeStatusText();
  if (text.empty() || browser_ == nullptr) return;
  BStr status = BStr::FromUtf8(text);
  browser_->put_StatusText(status.Get());
}

// Reached when a handler finds running already false, after a cancel for instance, which is why
// the flag is not touched here.
void ContentWalker::EndWalk() {
  loader_.Close();
  EmptyLists();
  TellToolbarDone();
}

void ContentWalker::TellToolbarDone() {
  if (HWND toolbar = toolbar_ ? toolbar_() : nullptr) PostMessageA(toolbar, TOOLBAR_CONTENT_DONE, 0, 0);
}

void ContentWalker::EmptyLists() {
  walk_->pages.clear();
  walk_->media.clear();
}

// Goes through all elements in document order. For a frame, ParseElement calls back into this
// method with the inner document, so nested frames add to the same two lists.
void ContentWalker::ParseContentPage(IHTMLDocument2* document) {
  ComPtr<IHTMLElementCollection> all;
  if (document == nullptr || FAILED(document->get_all(all.Receive())) || !all) return;
  LONG length = 0;
  if (FAILED(all->get_length(&length))) return;
  for (LONG i = 0; i < length; ++i) {
    if (ComPtr<IDispatch> element = CollectionItem(all.Get(), i)) ParseElement(element.Get());
  }
}

// The interfaces are tried in turn and the first match decides; an element that supports none of
// them adds nothing.
void ContentWalker::ParseElement(IDispatch* object) {
  ContentWalk& walk = *walk_;
  const MediaTypes& types = walk.settings.types;
  ComPtr<IDispatch> element(object);
  if (element.As<IHTMLFrameElement>() || element.As<IHTMLIFrameElement>()) {
    if (ComPtr<IHTMLDocument2> document = DocumentOf(object)) ParseContentPage(document.Get());
    return;
  }
  if (ComPtr<IHTMLImgElement> image = element.As<IHTMLImgElement>()) {
    const std::string address = Read(image, &IHTMLImgElement::get_href);
    if (address.empty()) return;
    std::optional<SplitAddress> split = SplitUrl(address);
    if (!split) return;
    if (walk.settings.same_domain && split->host != walk.start_host) return;
    if (Holds(walk.media, address)) return;
    // Inserting at the front turns the order round: images a, b and c of a page are downloaded as
    // c, b, a.
    if (types.IsWantedType(split->name)) walk.media.insert(walk.media.begin(), address);
    return;
  }
  if (ComPtr<IHTMLEmbedElement> embed = element.As<IHTMLEmbedElement>()) {
    const std::string source = Read(embed, &IHTMLEmbedElement::get_src);
    if (types.IsWantedType(source)) AddMediaLink(source);
    return;
  }
  if (ComPtr<IHTMLParamElement> param = element.As<IHTMLParamElement>()) {
    // The parameter's name is not looked at; any value that ends in a wanted extension is passed
    // on as an address.
    const std::string value = Read(param, &IHTMLParamElement::get_value);
    if (types.IsWantedType(value)) AddMediaLink(value);
    return;
  }
  if (ComPtr<IHTMLAnchorElement> anchor = element.As<IHTMLAnchorElement>()) {
    // Checked before the address is read, so once the list is over the limit, links to files are
    // left out as well. The count includes the visited pages of the current level, which stay in
    // the list until the next level begins.
    if (static_cast<int64_t>(walk.pages.size()) > walk.settings.walk_max) return;
    const std::string address = Read(anchor, &IHTMLAnchorElement::get_href);
    if (address.empty()) return;
    ComPtr<IHTMLElement> html = element.As<IHTMLElement>();
    // The markup is lower-cased first, so "<IMG" is found too, at any depth inside the link.
    const bool wraps_image = html && Lower(Read(html, &IHTMLElement::get_innerHTML)).find("<img") != std::string::npos;
    std::optional<std::string> name = FileNameOfUrl(address);
    if (!name) return;
    // The file name alone decides between file and page: with jpg wanted, "/show.cgi?name=a.jpg"
    // is named "show.cgi" and is followed as a page.
    if (types.IsWantedType(Lower(*name))) {
      AddMediaLink(address);
    } else {
      AddPageLink(address, wraps_image);
    }
  }
}

// Adds a link for the next level, behind the boundary so that the level being visited keeps its
// pages. With pages p, q, r and boundary 2, a link around a picture goes in between q and r, and
// the next such link goes in front of it. Plain links go to the end, or nowhere when only picture
// links are followed.
void ContentWalker::AddPageLink(const std::string& address, bool wraps_image) {
  ContentWalk& walk = *walk_;
  if (wraps_image) {
    // Pages behind pictures go first at the next level.
    const size_t at = walk.boundary < 0 ? 0 : static_cast<size_t>(walk.boundary);
    walk.pages.insert(walk.pages.begin() + static_cast<std::ptrdiff_t>(std::min(at, walk.pages.size())), address);
  } else if (!walk.settings.follow_image_links_only) {
    walk.pages.push_back(address);
  }
}

void ContentWalker::AddMediaLink(const std::string& address) {
  ContentWalk& walk = *walk_;
  std::optional<SplitAddress> split = SplitUrl(address);
  if (!split) return;
  if (walk.settings.same_domain && split->host != walk.start_host) return;
  if (Holds(walk.media, address)) return;
  // Addresses whose file name has a wanted type go to the front and are fetched first. The others,
  // accepted by the caller for the end of their query, go to the back.
  if (walk.settings.types.IsWantedType(split->name)) {
    walk.media.insert(walk.media.begin(), address);
  } else {
    walk.media.push_back(address);
  }
}
