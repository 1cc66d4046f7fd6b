// The page tools in browser windows with the extension loaded, each against a baseline
// measured in the same run:
//  - saving a page of 5 MB with four inline frames as a text file (the Document menu's
//    first item), against reading the innerText of its five documents alone;
//  - tiling 20 browser windows, each on its own thread, against 20 synchronous
//    cross-thread sends of an empty message to the same toolbars.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/browser_site.h"
#include "bench/goals.h"
#include "extension/core/toolbar_messages.h"
#include "extension/forms/form_fields.h"
#include "extension/pagetools/browser_window_control.h"
#include "extension/pagetools/document_saver.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/com/bstr.h"
#include "platform/web/html/html_interfaces.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/window_thread_call.h"

namespace {

constexpr int kFrames = 4;
constexpr size_t kBytesPerDocument = 1024 * 1024;  // five documents: 5 MB
constexpr int kTiledWindows = 20;

// About `bytes` of paragraphs, and the inline frames when given.
std::string TextPage(const std::string& title, size_t bytes, int frames) {
  std::string html = "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>\n";
  for (int i = 0; i < frames; ++i) html += "<iframe src=\"/frame" + std::to_string(i) + ".html\"></iframe>\n";
  for (int line = 0; html.size() < bytes; ++line)
    html += "<p>Line " + std::to_string(line) + " of " + title + ": some words of running text to save.</p>\n";
  return html + "</body></html>";
}

BrowserSite& TextSite() {
  static BrowserSite& site = []() -> BrowserSite& {
    BrowserSite& site = BrowserSite::Get();
    site.Serve("/page.html", TextPage("Page", kBytesPerDocument, kFrames));
    for (int i = 0; i < kFrames; ++i)
      site.Serve("/frame" + std::to_string(i) + ".html", TextPage("Frame " + std::to_string(i), kBytesPerDocument, 0));
    return site;
  }();
  return site;
}

ComPtr<IHTMLElement> BodyOf(IDispatch* browser_or_frame) {
  ComPtr<IDispatch> document_object;
  ComPtr<IHTMLDocument2> document;
  ComPtr<IHTMLElement> body;
  auto browser = ComPtr<IDispatch>(browser_or_frame).As<IWebBrowser2>();
  if (browser && SUCCEEDED(browser->get_Document(document_object.Receive())) && document_object)
    document = document_object.As<IHTMLDocument2>();
  if (document) document->get_body(body.Receive());
  return body;
}

// The bodies of the page and of its frames, in the order the saver visits them.
std::vector<ComPtr<IHTMLElement>> PageBodies(IWebBrowser2* browser) {
  std::vector<ComPtr<IHTMLElement>> bodies{BodyOf(browser)};
  ComPtr<IDispatch> document_object;
  browser->get_Document(document_object.Receive());
  ComPtr<IHTMLElementCollection> all;
  LONG length = 0;
  if (auto document = document_object.As<IHTMLDocument2>(); document && SUCCEEDED(document->get_all(all.Receive())))
    all->get_length(&length);
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item = CollectionItem(all.Get(), i);
    if (item && item.As<IHTMLIFrameElement>()) bodies.push_back(BodyOf(item.Get()));
  }
  return bodies;
}

// The page saved as text into a folder of its own, as the Document menu's "Save Page as
// Plain Text" saves it; the file is removed between runs, so nothing asks to replace it.
void BM_SavePageAsText(benchmark::State& state) {
  if (!TextSite().ok()) return state.SkipWithError("the extension could not be registered");
  SiteWindow window;
  if (!window.Load("/page.html")) return state.SkipWithError("the page did not load");
  const std::filesystem::path folder = std::filesystem::path(TextSite().folder()) / "Saves";
  std::filesystem::create_directories(folder);
  RegistryKey key;
  RegistryValue path{std::string(kDocSavePath)}, prompt{std::string(kDocPromptPathFlag)};
  path.SetText(folder.string());
  prompt.SetNumber(0);
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true) || !key.Write(path) || !key.Write(prompt))
    return state.SkipWithError("the settings could not be written");
  key.Close();
  HWND frame = window.windows().frame();
  DocumentSaver saver(window.windows().browser(), frame);
  if (PageBodies(window.windows().browser()).size() != kFrames + 1) return state.SkipWithError("a frame is missing");
  for (auto _ : state) {
    std::filesystem::remove(folder / "Page.txt");
    std::chrono::duration<double> took{};
    try {
      OnWindowThread(frame, [&] {
        auto start = std::chrono::steady_clock::now();
        saver.RunDocumentCommand(static_cast<WPARAM>(DocumentCode::kSavePageAsText));
        took = std::chrono::steady_clock::now() - start;
      });
    } catch (const CommandError& error) {
      state.SkipWithError(error.what());
      break;
    }
    if (std::filesystem::file_size(folder / "Page.txt") < kFrames * kBytesPerDocument / 2) {
      state.SkipWithError("the saved file is short");
      break;
    }
    state.SetIterationTime(took.count());
  }
}
BENCHMARK(BM_SavePageAsText)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: the five documents' innerText, read on the window's thread.
void BM_PageInnerText(benchmark::State& state) {
  if (!TextSite().ok()) return state.SkipWithError("the extension could not be registered");
  SiteWindow window;
  if (!window.Load("/page.html")) return state.SkipWithError("the page did not load");
  HWND frame = window.windows().frame();
  IWebBrowser2* browser = window.windows().browser();
  for (auto _ : state) {
    std::chrono::duration<double> took{};
    size_t characters = 0;
    OnWindowThread(frame, [&] {
      std::vector<ComPtr<IHTMLElement>> bodies = PageBodies(browser);
      auto start = std::chrono::steady_clock::now();
      for (const ComPtr<IHTMLElement>& body : bodies) {
        BStr text;
        body->get_innerText(text.Receive());
        characters += text.Length();
      }
      took = std::chrono::steady_clock::now() - start;
    });
    benchmark::DoNotOptimize(characters);
    state.SetIterationTime(took.count());
  }
}
BENCHMARK(BM_PageInnerText)->UseManualTime()->Unit(benchmark::kMillisecond);

// Twenty browser windows on the site's index and their toolbar controls.
class TiledWindows {
 public:
  TiledWindows() {
    TextSite().Serve("/index.html", TextPage("Index", 0, 0));
    for (int i = 1; i < kTiledWindows; ++i) window_.windows().Open(TextSite().Url("/index.html"));
    window_.Load("/index.html");
    // Each window makes its toolbar on its own thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (toolbars_.size() < kTiledWindows && std::chrono::steady_clock::now() < deadline) {
      toolbars_.clear();
      EnumWindows(
          [](HWND frame, LPARAM toolbars) {
            if (HWND toolbar = FindToolbarWindow(frame))
              reinterpret_cast<std::vector<HWND>*>(toolbars)->push_back(toolbar);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&toolbars_));
      if (toolbars_.size() < kTiledWindows) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool ok() const { return toolbars_.size() == kTiledWindows; }
  const std::vector<HWND>& toolbars() const { return toolbars_; }

 private:
  SiteWindow window_;
  std::vector<HWND> toolbars_;
};

// "Tile all Browser Windows", started from the first window's toolbar.
void BM_TileWindows(benchmark::State& state) {
  if (!TextSite().ok()) return state.SkipWithError("the extension could not be registered");
  TiledWindows windows;
  if (!windows.ok()) return state.SkipWithError("not every window showed its toolbar");
  for (auto _ : state) RunBrowserWindowOperation(windows.toolbars().front(), kCascade);
}
BENCHMARK(BM_TileWindows)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The baseline: one empty message sent to each of the toolbars.
void BM_SendToEveryToolbar(benchmark::State& state) {
  if (!TextSite().ok()) return state.SkipWithError("the extension could not be registered");
  TiledWindows windows;
  if (!windows.ok()) return state.SkipWithError("not every window showed its toolbar");
  for (auto _ : state) {
    for (HWND toolbar : windows.toolbars()) SendMessageA(toolbar, WM_NULL, 0, 0);
  }
}
BENCHMARK(BM_SendToEveryToolbar)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

TAVISKO_GOAL("save_5mb_page_as_text_vs_inner_text", "BM_SavePageAsText/manual_time", "BM_PageInnerText/manual_time",
             2.0);
TAVISKO_GOAL("tile_20_windows_vs_20_sends", "BM_TileWindows/real_time", "BM_SendToEveryToolbar/real_time", 3.0);
