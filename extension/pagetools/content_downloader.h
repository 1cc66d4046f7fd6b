// The content downloader: saves the files that the content walker found on one page
// into the image, audio and video folders, one after the other on a worker thread,
// and posts HUB_CONTENT_NEXT to the hub when it is through with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "extension/pagetools/content_walk.h"
#include "platform/inet/wininet.h"
#include "platform/win/win_types.h"

// The download thread of one hub. Used on the window's thread only.
class ContentDownloader {
 public:
  explicit ContentDownloader(std::shared_ptr<ContentWalk> walk) : walk_(std::move(walk)) {}
  // Lets go of the thread's handle; a thread still running keeps its own reference to
  // the walk state and a lock on the module.
  ~ContentDownloader();
  ContentDownloader(const ContentDownloader&) = delete;
  ContentDownloader& operator=(const ContentDownloader&) = delete;

  // When the walk runs and no download thread exists, starts one on a copy of the
  // walk's media list. False when none was started.
  bool StartDownloads();
  // Whether a download thread exists (it may be ending).
  bool busy() const { return thread_ != nullptr; }
  // The thread posted HUB_CONTENT_NEXT as its last step: waits for its end and closes
  // its handle. Nothing when there is none.
  void CloseFinishedThread();
  // While the thread runs, waits 100 ms and looks again, at most 100 times.
  void WaitAtDetach();

 private:
  std::shared_ptr<ContentWalk> walk_;
  HANDLE thread_ = nullptr;
};

// The body of the download thread: each address of `media` in turn into its type's
// folder (asking for the folder first when the walk says so). Stops when both internet
// sessions are absent or the walk of `generation` was cancelled, and when the user
// cancels a folder chooser (which ends the walk). Always ends by posting
// HUB_CONTENT_NEXT to the hub window.
void DownloadMedia(ContentWalk& walk, const ContentSettings& settings, const std::vector<std::string>& media,
                   uint32_t generation);

// Asks for the folder of `type` once per walk when ContentPromptPath is on, owned by
// the hub window. False only when the user cancelled.
bool PromptTypeFolder(ContentWalk& walk, const ContentSettings& settings, MediaType type);

// The Content-Length of a HEAD request for `address` through `session` (HTTP/1.0,
// keep-alive, secure for https) when the answer is 200 with a numeric length; -1 in
// every other case.
int64_t HeadContentLength(HINTERNET session, const std::string& address);

// The size of what lies at `path` (not following a link), or 0.
uint64_t FileSizeOf(const std::string& path);
