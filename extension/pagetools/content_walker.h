// The content walker of one browser window: finds the image, audio and video files of
// the current page and, level by level, of the pages it links to, and hands each
// page's files to the content downloader. It runs on the window's thread as a chain
// of hub messages (HUB_CONTENT_START, HUB_CONTENT_PAGE_READY, HUB_CONTENT_NEXT) and
// the hub's timer kContentPageTimer, so the browser stays responsive between steps.
// Linked pages load into a hidden document, never into the user's browser. Every walk
// ends with TOOLBAR_CONTENT_DONE to the toolbar control.
//
// Everything here runs on the window's thread; the download thread shares only the
// parts of ContentWalk marked for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "extension/pagetools/content_downloader.h"
#include "extension/pagetools/content_walk.h"
#include "platform/com/persistence.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/html/html_interfaces.h"
#include "platform/win/win_types.h"

// The hub timer that bounds the load of one linked page.
inline constexpr UINT_PTR kContentPageTimer = 10;

// Depth codes, the wParam of HUB_CONTENT_START.
enum class ContentDepthCode : WPARAM { kSetting = 1, kOnePage = 2, kTwoPages = 3, kThreePages = 4 };

class ContentWalker {
 public:
  // `toolbar` gives the toolbar control of the window when it is known (or null).
  explicit ContentWalker(std::function<HWND()> toolbar);
  ~ContentWalker();
  ContentWalker(const ContentWalker&) = delete;
  ContentWalker& operator=(const ContentWalker&) = delete;

  // The two internet sessions, opened when the hub attaches (closing earlier ones),
  // and closed when it detaches, which stops a running download thread.
  void OpenSessions();
  void CloseSessions();
  // The browser whose pages are walked and the hub window that gets the walk's
  // messages and runs its timer; both outlive the walker's use of them (Detach).
  void SetWindows(IWebBrowser2* browser, HWND hub);
  // Makes the hidden document that loads linked pages. False when it cannot be made;
  // walks then end after the start page.
  bool CreatePageLoader();
  // The hub is going: nothing more is posted to it, and the hidden document is closed.
  void Detach();
  // Waits for a running download thread, at most 10 seconds.
  void WaitForDownloads();

  // HUB_CONTENT_START: starts a walk with the depth of `code`, or cancels the running
  // one. Nothing happens without the settings key or without a page in the browser,
  // and while the download thread of a cancelled walk is still winding down.
  void StartContentWalk(WPARAM code);
  // HUB_CONTENT_PAGE_READY: parses the page that is ready and starts its downloads.
  void OnContentPageReady();
  // HUB_CONTENT_NEXT: loads the next linked page, or ends the walk.
  void NextContentPage();
  // Timer kContentPageTimer: the page took too long and is skipped.
  void OnPageLoadTimeout();
  // HUB_CONTENT_STATUS: shows the download thread's status text in the status bar.
  void ShowStatusText();

  // Collects the files and links of `document` and of its frames' documents.
  void ParseContentPage(IHTMLDocument2* document);
  // A file address found on the page: at the front of the media list when its name
  // has a wanted extension, else at its end; once only; with the same-site rule only
  // from the start host.
  void AddMediaLink(const std::string& address);

  // The walk's state, for the hub and for tests.
  ContentWalk& walk() { return *walk_; }
  bool downloading() const { return downloader_.busy(); }

  // The hidden document: loads an address without scripts or plug-ins and posts
  // HUB_CONTENT_PAGE_READY to the notify window when its ready state becomes
  // complete.
  class PageLoader {
   public:
    PageLoader() = default;
    ~PageLoader();
    PageLoader(const PageLoader&) = delete;
    PageLoader& operator=(const PageLoader&) = delete;

    // Closes what the loader holds and loads `address` into a fresh document; false
    // when no document could be made. `notify` gets HUB_CONTENT_PAGE_READY.
    bool Load(const std::string& address, HWND notify);
    // Lets go of the document; a load that completes later posts nothing.
    void Close();
    IHTMLDocument2* document() const { return document_.Get(); }

   private:
    class ReadySink;
    ComPtr<IHTMLDocument2> document_;
    ComPtr<ReadySink> sink_;
    DWORD cookie_ = 0;
  };

 private:
  void EndWalk();
  void TellToolbarDone();
  void EmptyLists();
  void ParseElement(IDispatch* element);
  void AddPageLink(const std::string& address, bool wraps_image);
  // The next page of the level to load; false when the walk has ended.
  bool LoadNextPage();

  std::function<HWND()> toolbar_;
  std::shared_ptr<ContentWalk> walk_;
  ContentDownloader downloader_;
  IWebBrowser2* browser_ = nullptr;
  HWND hub_ = nullptr;
  bool loader_available_ = false;
  PageLoader loader_;
};
