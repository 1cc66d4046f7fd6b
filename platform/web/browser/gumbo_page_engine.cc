/*
 * Turns an address into a page object: it fetches the body, parses it into a document model, wraps
 * that in an HTML document object and collects the page's images. The resulting page holds the
 * model, the object and the images together and answers for title, text and painting from them.
 * Frames are not loaded here; the page reports their addresses, and its caller hands back a
 * browser and a finished page for each index. The document object finds those browsers through a
 * hook into a table shared with the page.
 */
#include "platform/web/browser/gumbo_page_engine.h"

#include <map>
#include <set>
#include <vector>

#include "platform/web/browser/page_images.h"
#include "platform/web/browser/page_painter.h"
#include "platform/web/dom/document.h"
#include "platform/web/html/html_document_factory.h"

namespace {

bool IsBlank(const std::string& url) { return url.empty() || url == "about:blank"; }

bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Only the start is compared, so "text/plain; charset=utf-8" counts as well.
bool IsPlainText(const std::string& content_type) { return content_type.rfind("text/plain", 0) == 0; }

// The browsers of a page's frame elements. Shared with the document object's frame hook,
// which may outlive the page's hold on the document.
using FrameTable = std::map<const Node*, ComPtr<IDispatch>>;

class GumboPage final : public EnginePage {
 public:
  // Members are initialised in the order of their declaration, so model_ is already set when
  // frames_ is read from it. The parameter model has been moved from by then and must not be used.
  GumboPage(std::shared_ptr<Document> model, ComPtr<IHTMLDocument2> document, std::shared_ptr<PageImages> images)
      : model_(std::move(model)), document_(std::move(document)), frames_(model_->Frames()),
        frame_browsers_(std::make_shared<FrameTable>()), images_{std::move(images)} {
    // The hook holds the table weakly, so a document kept by a script does not keep the frames'
    // browsers alive. Once the page is gone, or for a node without a browser, it answers
    // E_NOINTERFACE.
    SetFrameBrowserHook(document_.Get(),
                        [weak = std::weak_ptr<FrameTable>(frame_browsers_)](const Node* node,
                                                                             IDispatch** browser) -> HRESULT {
                          if (browser == nullptr) return E_POINTER;
                          *browser = nullptr;
                          std::shared_ptr<FrameTable> table = weak.lock();
                          if (!table) return E_NOINTERFACE;
                          auto found = table->find(node);
                          if (found == table->end()) return E_NOINTERFACE;
                          // QueryInterface adds the reference that the caller of the hook then
                          // owns.
                          return found->second->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(browser));
                        });
  }

  const std::shared_ptr<Document>& model() const { return model_; }

  IDispatch* DocumentObject() const override { return document_.Get(); }
  std::string Title() const override { return model_->Title(); }
  std::string Text() const override {
    Node* body = model_->Body();
    return body ? body->InnerText() : "";
  }
  void Paint(HDC dc, const RECT& area) const override {
    PaintDocument(*model_, [this](const std::string& url) { return FindImage(url); }, dc, area);
  }
  size_t FrameCount() const override { return frames_.size(); }
  std::string FrameAddress(size_t index) const override { return index < frames_.size() ? frames_[index]->Src() : ""; }
  void SetFrameBrowser(size_t index, IDispatch* browser) override {
    // The key is the node's address, which stays valid because the page holds the model that owns
    // the nodes.
    if (index < frames_.size()) (*frame_browsers_)[frames_[index]] = ComPtr<IDispatch>(browser);
  }
  void SetFrameContent(size_t index, const EnginePage& content) override {
    if (index >= frames_.size()) return;
    // The cast is unchecked, so the content must be a page made by this engine.
    const auto& page = static_cast<const GumboPage&>(content);
    frames_[index]->AttachContentDocument(page.model());
    // The list is copied as it stands now. For images in nested frames to be found from this page,
    // the inner frames must be filled before their page is attached here.
    images_.insert(images_.end(), page.images_.begin(), page.images_.end());
  }

 private:
  std::shared_ptr<Document> model_;
  ComPtr<IHTMLDocument2> document_;
  std::vector<Node*> frames_;
  std::shared_ptr<FrameTable> frame_browsers_;
  // The page's own images first, then those of the pages in its frames.
  std::vector<std::shared_ptr<const PageImages>> images_;

  // The first match wins, so a page's own image takes precedence over one that a frame's page
  // loaded from the same address.
  HBITMAP FindImage(const std::string& url) const {
    for (const auto& images : images_) {
      if (HBITMAP bitmap = images->Find(url)) return bitmap;
    }
    return nullptr;
  }
};

// The elements that show an image: images, and inputs of type image.
std::vector<Node*> ImageElements(const Document& model) {
  std::vector<Node*> elements = model.ElementsOfKind(ElementKind::kImage);
  for (Node* input : model.ElementsOfKind(ElementKind::kInput)) {
    if (input->Type() == "image") elements.push_back(input);
  }
  return elements;
}

}  // namespace

std::unique_ptr<EnginePage> GumboPageEngine::Navigate(const std::string& url, NavigationProgress& progress) {
  // When the progress object declines, the navigation ends before anything is requested.
  if (!progress.Loading(url)) return nullptr;

  // The page; a failure becomes an error page.
  std::string html;
  // A blank address is never fetched; the empty text is parsed like any other page, so it still
  // yields a document.
  if (!IsBlank(url)) {
    FetchedPage page = loader_.Fetch(url);
    if (!page.ok) html = ErrorPageHtml(url, page.error);
    else if (IsPlainText(page.content_type)) html = TextPageHtml(page.body);
    else html = std::move(page.body);
  }

  // The document and its object.
  std::shared_ptr<Document> model = Document::Parse(html, url);
  ComPtr<IHTMLDocument2> document;
  // Null therefore has two meanings for the caller: the navigation was declined or the document
  // object could not be made. A failed fetch is neither, as it gives an error page.
  if (FAILED(CreateHtmlDocument(model, document.Receive()))) return nullptr;

  // Its images, so that the cache keeps them and the page shows them.
  auto images = std::make_shared<PageImages>();
  std::set<std::string> fetched;
  for (Node* image : ImageElements(*model)) {
    std::string src = image->Src();
    // Addresses other than http and https are skipped, and so are repeats. An address is recorded
    // before its fetch, so an image that fails is not requested again for a second element.
    if (!IsWebAddress(src) || !fetched.insert(src).second) continue;
    FetchedPage file = loader_.Fetch(src);
    if (file.ok) images->Add(src, file.body);
  }
  return std::make_unique<GumboPage>(std::move(model), std::move(document), std::move(images));
}
