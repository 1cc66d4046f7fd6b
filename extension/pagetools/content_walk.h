// The state of one browser window's content walk: the settings it started with, the
// lists of pages and files, and what the window's thread and the download thread
// share. The hub's walker owns it through a shared pointer that a running download
// thread holds too, so a thread that outlives its hub never uses freed state.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "extension/pagetools/content_types.h"
#include "extension/settings/registry_key.h"
#include "platform/inet/wininet.h"
#include "platform/win/win_types.h"

// The settings a walk reads when it starts (an unreadable number counts as 0, an
// unreadable text as empty).
struct ContentSettings {
  int64_t walk_max = 0;  // the page list limit
  DWORD size_min = 0;    // bytes; smaller downloads are not kept
  DWORD page_load_timeout = 0;  // milliseconds for a linked page
  bool save_sub_folders = false;
  bool same_domain = false;
  bool prompt_path = false;
  bool follow_image_links_only = false;
  MediaTypes types;
  std::string image_folder, audio_folder, video_folder;
};

// Reads the snapshot from the open settings key.
ContentSettings ReadContentSettings(const RegistryKey& key);

// ContentWalkDepth, for a walk started with depth code 1; when it cannot be read, 1 is
// stored and used.
int ReadWalkDepth(RegistryKey& key);

// The page list limit -1 stands for this many pages.
inline constexpr int64_t kUnlimitedWalk = 9'999'999;

class ContentWalk {
 public:
  // ---- The window's thread only ----
  int depth = 1;  // levels to visit, 1 to 3
  int level = 1;
  // Pages: those before `boundary` belong to the level being visited, those after it
  // were collected for the next level. index and boundary are -1 until the start page
  // has been parsed.
  std::vector<std::string> pages;
  int64_t index = -1;
  int64_t boundary = -1;
  // The files found on the page just parsed; the download thread gets its own copy.
  std::vector<std::string> media;
  std::string start_host;  // with the same-site rule
  ContentSettings settings;

  // ---- Shared with the download thread ----
  std::atomic<bool> running{false};
  std::atomic<bool> download_running{false};
  // Raised by every cancel: a download thread of an earlier number stops.
  std::atomic<uint32_t> generation{0};
  // The two internet sessions (one answering from the cache only, one going to the
  // network) and the transfer being read. Both sessions absent tells the download
  // thread to stop; whoever takes the transfer out of `transfer` closes it.
  std::atomic<HINTERNET> cache_session{nullptr};
  std::atomic<HINTERNET> network_session{nullptr};
  std::atomic<HINTERNET> transfer{nullptr};
  // The hub window, which gets the walk's messages; null once it is gone.
  std::atomic<HWND> hub{nullptr};

  // The folder of `type` for this walk, and whether the user was asked for it.
  std::string Folder(MediaType type);
  bool Prompted(MediaType type);
  // The user chose `folder` for `type`: it serves the rest of the walk.
  void SetPromptedFolder(MediaType type, std::string folder);
  // A new walk: every folder from the settings again, nobody asked.
  void ResetFolders();

  // The status text the download thread hands to the window's thread.
  void SetStatusText(std::string text);
  std::string TakeStatusText();

 private:
  std::mutex lock_;
  std::string folders_[3];   // GUARDED_BY(lock_), by type code - 1
  bool prompted_[3] = {};    // GUARDED_BY(lock_)
  std::string status_text_;  // GUARDED_BY(lock_)
};
