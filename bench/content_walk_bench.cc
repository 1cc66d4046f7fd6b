// The content walk, each against a baseline measured in the same run:
//  - the downloader saving 200 wanted images of 20 KB each from a loopback server, with
//    the HEAD and the GET it sends for each (the cache-only session asked first, the
//    cache empty), against libcurl fetching the same 200 files with bare GETs on one
//    kept-alive connection into files;
//  - the Content button's walk three levels deep of 300 small linked pages in a browser
//    window with the extension, against loading the same pages into the hidden document
//    alone, one after the other.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/browser_site.h"
#include "bench/goals.h"
#include "bench/home_scope.h"
#include "extension/core/toolbar_messages.h"
#include "extension/pagetools/content_downloader.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/web/html/html_document_factory.h"
#include "platform/web/html/url_moniker.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tksite/site_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kImages = 200;
constexpr size_t kImageBytes = 20 * 1024;
// The walk's pages: the start page links to kFirst pages, each of them to kSecond more.
constexpr int kFirst = 10;
constexpr int kSecond = 29;
constexpr std::chrono::seconds kWalkTimeout(120);

std::string LinkPage(const std::string& title, const std::vector<std::string>& links) {
  std::string html = "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>";
  for (const std::string& link : links) html += "<p><a href='" + link + "'>" + link + "</a></p>";
  return html + "<p>Some text of the page.</p></body></html>";
}

// What the benchmarks fetch, served on loopback for the run: the linked pages by the
// browser benchmarks' site, the images as files by the site server (which answers
// HTTP/1.1, as servers do, so the downloader's HTTP/1.0 HEADs and its GETs share its
// connections).
class ContentSite {
 public:
  static ContentSite& Get() {
    static ContentSite site;
    return site;
  }
  bool ok() const { return files_ != nullptr; }
  int connections() const { return files_->connections(); }
  const std::string& home() const { return BrowserSite::Get().folder(); }
  const std::vector<std::string>& images() const { return images_; }
  const std::vector<std::string>& pages() const { return pages_; }  // the linked ones
  static constexpr char kStartPage[] = "/walk/start.html";

 private:
  ContentSite() {
    BrowserSite& site = BrowserSite::Get();
    if (!site.ok()) return;
    const fs::path folder = fs::path(site.folder()) / "bench-site";
    fs::create_directories(folder / "images");
    for (int i = 0; i < kImages; ++i) {
      const std::string name = "picture" + std::to_string(i) + ".jpg";
      std::ofstream(folder / "images" / name, std::ios::binary) << std::string(kImageBytes, 'i');
      images_.push_back("/images/" + name);
    }
    files_ = std::make_unique<SiteServer>(folder.string());
    for (std::string& image : images_) image = files_->Url(image);

    std::vector<std::string> first;
    std::vector<std::string> second_level;
    for (int i = 0; i < kFirst; ++i) {
      std::vector<std::string> second;
      for (int j = 0; j < kSecond; ++j) second.push_back("b" + std::to_string(i) + "_" + std::to_string(j) + ".html");
      const std::string name = "a" + std::to_string(i) + ".html";
      site.Serve("/walk/" + name, LinkPage(name, second));
      first.push_back(name);
      for (const std::string& page : second) {
        site.Serve("/walk/" + page, LinkPage(page, {}));
        second_level.push_back(site.Url("/walk/" + page));
      }
    }
    site.Serve(kStartPage, LinkPage("start", first));
    for (const std::string& name : first) pages_.push_back(site.Url("/walk/" + name));
    pages_.insert(pages_.end(), second_level.begin(), second_level.end());
  }

  std::unique_ptr<SiteServer> files_;
  std::vector<std::string> images_;
  std::vector<std::string> pages_;
};

void EmptyFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

size_t FilesIn(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

void BM_DownloadImages(benchmark::State& state) {
  if (!ContentSite::Get().ok()) return state.SkipWithError("no home for the run");
  HomeScope home(ContentSite::Get().home());
  const fs::path out = fs::path(ContentSite::Get().home()) / "bench-images";
  const fs::path cache = fs::path(ContentSite::Get().home()) / "cache";
  ContentWalk walk;
  walk.settings.types.image = {true, ParseTypeList("jpg")};
  walk.settings.image_folder = out.string();
  walk.ResetFolders();
  walk.cache_session.store(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                         INTERNET_FLAG_FROM_CACHE));
  walk.network_session.store(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  walk.running.store(true);
  const int connections = ContentSite::Get().connections();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    fs::remove_all(cache);  // so every file comes over the network
    state.ResumeTiming();
    DownloadMedia(walk, walk.settings, ContentSite::Get().images(), walk.generation.load());
  }
  if (FilesIn(out) != kImages) state.SkipWithError("not every image was saved");
  // The HEADs and GETs share kept-alive connections: about one per run.
  state.counters["connections"] =
      benchmark::Counter(ContentSite::Get().connections() - connections, benchmark::Counter::kAvgIterations);
  InternetCloseHandle(walk.cache_session.exchange(nullptr));
  InternetCloseHandle(walk.network_session.exchange(nullptr));
}
BENCHMARK(BM_DownloadImages)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

void BM_CurlGetImages(benchmark::State& state) {
  if (!ContentSite::Get().ok()) return state.SkipWithError("no home for the run");
  const fs::path out = fs::path(ContentSite::Get().home()) / "bench-curl";
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  bool failed = false;
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    int n = 0;
    for (const std::string& url : ContentSite::Get().images()) {
      FILE* file = std::fopen((out / ("picture" + std::to_string(n++) + ".jpg")).c_str(), "wb");
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
      failed |= curl_easy_perform(curl) != CURLE_OK;
      std::fclose(file);
    }
  }
  curl_easy_cleanup(curl);
  if (failed || FilesIn(out) != kImages) state.SkipWithError("libcurl did not fetch every image");
}
BENCHMARK(BM_CurlGetImages)->Unit(benchmark::kMillisecond)->UseRealTime();

void StoreNumber(RegistryKey& key, std::string_view name, DWORD number) {
  RegistryValue value{std::string(name)};
  value.SetNumber(number);
  key.Write(value);
}

// From the Content button's click to its release, the walk three levels deep.
void BM_WalkLinkedPages(benchmark::State& state) {
  if (!ContentSite::Get().ok()) return state.SkipWithError("the extension could not be registered");
  SiteWindow window;  // sets the run's home while it lives
  {
    RegistryKey key;
    if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return state.SkipWithError("no settings");
    StoreNumber(key, kContentWalkDepth, 3);
    StoreNumber(key, kContentFollowImageLinksOnly, 0);
    StoreNumber(key, kContentWalkMax, 0xFFFFFFFF);  // no limit
    StoreNumber(key, kContentPageLoadTimeout, 30000);
  }
  if (!window.Load(ContentSite::kStartPage)) return state.SkipWithError("the start page did not load");
  HWND toolbar = FindToolbarWindow(window.windows().frame());
  if (toolbar == nullptr) return state.SkipWithError("the toolbar is not there");
  // The button stays pressed while its walk runs.
  auto walking = [&] {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    return SendMessageA(toolbar, TB_GETBUTTONINFOA, kCmdContent, reinterpret_cast<LPARAM>(&info)) >= 0 &&
           (info.fsState & TBSTATE_CHECKED) != 0;
  };
  for (auto _ : state) {
    SendMessageA(toolbar, OCM_COMMAND, kCmdContent, 0);
    const auto deadline = std::chrono::steady_clock::now() + kWalkTimeout;
    while (walking() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (walking()) {
      state.SkipWithError("the walk did not end");
      break;
    }
  }
}
BENCHMARK(BM_WalkLinkedPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadLinkedPagesAlone(benchmark::State& state) {
  if (FAILED(RegisterHtmlDocumentClass())) return state.SkipWithError("no document class");
  bool failed = false;
  for (auto _ : state) {
    for (const std::string& page : ContentSite::Get().pages()) {
      ComPtr<IPersistMoniker> document;
      ComPtr<IMoniker> moniker;
      ComPtr<IBindCtx> bind;
      failed |= FAILED(CoCreateInstance(CLSID_HTMLDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistMoniker,
                                        document.ReceiveVoid())) ||
                FAILED(CreateURLMoniker(nullptr, Utf8ToUtf16(page).c_str(), moniker.Receive())) ||
                FAILED(CreateBindCtx(0, bind.Receive())) || FAILED(document->Load(FALSE, moniker.Get(), bind.Get(), 0));
    }
  }
  if (failed) state.SkipWithError("a page did not load");
}
BENCHMARK(BM_LoadLinkedPagesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

TAVISKO_GOAL("content_download_200_images_vs_curl_gets", "BM_DownloadImages/real_time", "BM_CurlGetImages/real_time",
             2.0);
TAVISKO_GOAL("content_walk_300_pages_vs_page_loader", "BM_WalkLinkedPages/real_time",
             "BM_LoadLinkedPagesAlone/real_time", 2.0);
