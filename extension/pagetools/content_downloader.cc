#include "extension/pagetools/content_downloader.h"

#include <cstdlib>
#include <optional>

#include "extension/core/hub_messages.h"
#include "extension/core/module_lock.h"
#include "extension/pagetools/choose_folder.h"
#include "extension/pagetools/content_names.h"
#include "extension/pagetools/content_url.h"
#include "platform/base/download_file.h"
#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kReadBlock = 4096;
constexpr int kDetachWaits = 100;
constexpr DWORD kDetachWaitStep = 100;

const char* ChooserTitle(MediaType type) {
  switch (type) {
    case MediaType::kImage: return "Browse For Image Location";
    case MediaType::kAudio: return "Browse For Audio Location";
    case MediaType::kVideo: return "Browse For Video Location";
    default: return "";
  }
}

// Closes an internet handle when it goes out of scope.
struct HandleCloser {
  HINTERNET handle;
  ~HandleCloser() {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
};

struct DownloadJob {
  std::shared_ptr<ContentWalk> walk;
  ContentSettings settings;
  std::vector<std::string> media;
  uint32_t generation;
};

// Holds a module lock for its life: a thread that outlives its hub keeps the module's
// code loaded until it ends.
DWORD WINAPI DownloadThread(LPVOID parameter) {
  {
    std::unique_ptr<DownloadJob> job(static_cast<DownloadJob*>(parameter));
    DownloadMedia(*job->walk, job->settings, job->media, job->generation);
  }
  ModuleLockCount().Unlock();
  return 0;
}

// One download of the thread; the walk is shared with the window's thread.
class MediaDownload {
 public:
  MediaDownload(ContentWalk& walk, const ContentSettings& settings, uint32_t generation)
      : walk_(walk), settings_(settings), generation_(generation) {}

  // The walk was cancelled, or the hub has closed the sessions.
  bool Stopped() const {
    return walk_.generation.load() != generation_ ||
           (walk_.cache_session.load() == nullptr && walk_.network_session.load() == nullptr);
  }

  // False when the walk must end (the user cancelled a folder chooser).
  bool Download(const std::string& address);

 private:
  // The folder the file goes to, with its trailing separator.
  std::string TargetFolder(MediaType type, const std::string& host) const;
  // The name to save under: the address's name or the first free numbered one; nothing
  // when a file of that name and the server's size is there already.
  std::optional<std::string> ChooseName(const std::string& folder, const std::string& name,
                                        const std::string& address) const;
  HINTERNET OpenTransfer(const std::string& address) const;
  // Reads the transfer into a new file; keeps it only when it arrived whole and large
  // enough.
  void Save(HINTERNET transfer, const std::string& folder, const std::string& name);

  ContentWalk& walk_;
  const ContentSettings& settings_;
  const uint32_t generation_;
};

bool MediaDownload::Download(const std::string& address) {
  std::optional<SplitAddress> split = SplitUrl(address);
  if (!split || split->name.empty() || split->host.empty()) return true;
  std::optional<std::string> extension = ExtensionOf(split->name);
  if (!extension) return true;
  const MediaType type = settings_.types.TypeOf(*extension);
  if (type == MediaType::kNone) return true;
  if (!PromptTypeFolder(walk_, settings_, type)) return false;

  const std::string folder = TargetFolder(type, split->host);
  std::optional<std::string> name = ChooseName(folder, split->name, address);
  if (!name) return true;

  int64_t size = HeadContentLength(walk_.cache_session.load(), address);
  if (size == -1) size = HeadContentLength(walk_.network_session.load(), address);
  if (size != -1 && size < static_cast<int64_t>(settings_.size_min)) return true;
  if (Stopped()) return true;

  HINTERNET transfer = OpenTransfer(address);
  if (transfer == nullptr) return true;
  walk_.transfer.store(transfer);
  Save(transfer, folder, *name);
  // A cancel may have closed it already.
  if (HINTERNET open = walk_.transfer.exchange(nullptr)) InternetCloseHandle(open);
  return true;
}

std::string MediaDownload::TargetFolder(MediaType type, const std::string& host) const {
  std::string folder = walk_.Folder(type);
  // The host becomes a folder only when it is one plain name and the folder there is
  // a real one (not a link); otherwise the file stays in the type folder.
  if (settings_.save_sub_folders && IsSafeNameComponent(host)) {
    const std::string sub = JoinPath(folder, host);
    const DWORD made = CreateDownloadFolder(sub);
    if (made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS) folder = sub;
  }
  return folder + "/";
}

std::optional<std::string> MediaDownload::ChooseName(const std::string& folder, const std::string& name,
                                                     const std::string& address) const {
  // A name that would not stay in the folder is not used at all: the file is saved as
  // kInvalidFileName.
  if (!IsSafeNameComponent(name)) return kInvalidFileName;
  std::optional<int64_t> server_size;
  std::string chosen = name;
  for (int n = 2; FileExists(folder + chosen); ++n) {
    if (!server_size) server_size = HeadContentLength(walk_.network_session.load(), address);
    if (*server_size != 0 && static_cast<uint64_t>(*server_size) == FileSizeOf(folder + chosen)) return std::nullopt;
    chosen = NumberedName(name, n);
  }
  return chosen;
}

HINTERNET MediaDownload::OpenTransfer(const std::string& address) const {
  // What comes from the network is saved as the user's file; a second copy in the
  // browser's cache (written whole and flushed to disk) would cost several times the
  // transfer itself.
  const struct {
    HINTERNET session;
    DWORD flags;
  } sources[] = {{walk_.cache_session.load(), 0}, {walk_.network_session.load(), INTERNET_FLAG_NO_CACHE_WRITE}};
  for (const auto& [session, flags] : sources) {
    if (session == nullptr) continue;
    HINTERNET transfer = InternetOpenUrlA(session, address.c_str(), nullptr, 0, flags, 0);
    if (transfer == nullptr) continue;
    // An error page is not the file the address names.
    DWORD status = 0, length = sizeof status;
    if (HttpQueryInfoA(transfer, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) &&
        status < 400) {
      return transfer;
    }
    InternetCloseHandle(transfer);
  }
  return nullptr;
}

void MediaDownload::Save(HINTERNET transfer, const std::string& folder, const std::string& name) {
  NewFileWriter output;
  if (output.Open(folder + name) != ERROR_SUCCESS && output.Open(folder + kInvalidFileName) != ERROR_SUCCESS) return;
  if (HWND hub = walk_.hub.load()) {
    walk_.SetStatusText("Downloading... (" + name + ")");
    PostMessageA(hub, HUB_CONTENT_STATUS, 0, 0);
  }
  char block[kReadBlock];
  bool failed = false;
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(transfer, block, sizeof block, &read)) {
      failed = true;
      break;
    }
    if (read == 0) break;
    if (output.Write(block, read) != ERROR_SUCCESS) {
      failed = true;
      break;
    }
  }
  const uint64_t received = output.written();
  if (output.Close() != ERROR_SUCCESS) failed = true;
  if (failed || received < settings_.size_min) output.Remove();
}

// The thread's last word, whatever ended it.
void Finish(ContentWalk& walk, bool end_walk) {
  if (end_walk) walk.running.store(false);
  walk.download_running.store(false);
  if (HWND hub = walk.hub.load()) PostMessageA(hub, HUB_CONTENT_NEXT, 0, 0);
}

}  // namespace

ContentDownloader::~ContentDownloader() {
  if (thread_ != nullptr) CloseHandle(thread_);
}

bool ContentDownloader::StartDownloads() {
  if (!walk_->running.load() || thread_ != nullptr) return false;
  auto job = std::make_unique<DownloadJob>(DownloadJob{walk_, walk_->settings, walk_->media, walk_->generation.load()});
  // Raised here, so that a detach right after the start waits for the thread.
  walk_->download_running.store(true);
  ModuleLockCount().Lock();
  thread_ = CreateThread(nullptr, 0, DownloadThread, job.get(), 0, nullptr);
  if (thread_ == nullptr) {
    ModuleLockCount().Unlock();
    walk_->download_running.store(false);
    return false;
  }
  job.release();
  return true;
}

void ContentDownloader::CloseFinishedThread() {
  if (thread_ == nullptr) return;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

void ContentDownloader::WaitAtDetach() {
  for (int i = 0; i < kDetachWaits && walk_->download_running.load(); ++i) Sleep(kDetachWaitStep);
}

void DownloadMedia(ContentWalk& walk, const ContentSettings& settings, const std::vector<std::string>& media,
                   uint32_t generation) {
  walk.download_running.store(true);
  MediaDownload download(walk, settings, generation);
  for (const std::string& address : media) {
    if (download.Stopped()) return Finish(walk, true);
    if (!download.Download(address)) return Finish(walk, true);
    if (download.Stopped()) return Finish(walk, false);
  }
  Finish(walk, false);
}

bool PromptTypeFolder(ContentWalk& walk, const ContentSettings& settings, MediaType type) {
  if (!settings.prompt_path || type == MediaType::kNone || walk.Prompted(type)) return true;
  std::string folder = walk.Folder(type);
  if (!ChooseFolder(walk.hub.load(), folder, ChooserTitle(type))) return false;
  walk.SetPromptedFolder(type, folder);
  return true;
}

int64_t HeadContentLength(HINTERNET session, const std::string& address) {
  if (session == nullptr) return -1;
  char scheme[32] = {}, host[1024] = {}, path[4096] = {};
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszScheme = scheme;
  parts.dwSchemeLength = sizeof scheme;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;  // with the query
  parts.dwUrlPathLength = sizeof path;
  if (!InternetCrackUrlA(address.c_str(), 0, 0, &parts)) return -1;
  HandleCloser connection{
      InternetConnectA(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0)};
  if (connection.handle == nullptr) return -1;
  LPCSTR accept[] = {"*/*", nullptr};
  DWORD flags = INTERNET_FLAG_KEEP_CONNECTION;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  HandleCloser request{HttpOpenRequestA(connection.handle, "HEAD", path, "HTTP/1.0", nullptr, accept, flags, 0)};
  if (request.handle == nullptr || !HttpSendRequestA(request.handle, nullptr, 0, nullptr, 0)) return -1;
  DWORD status = 0, length = sizeof status;
  if (!HttpQueryInfoA(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ||
      status != 200) {
    return -1;
  }
  // As text: a length beyond 32 bits is read whole.
  char text[32] = {};
  length = sizeof text;
  if (!HttpQueryInfoA(request.handle, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr)) return -1;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || *end != '\0' || value < 0) return -1;
  return value;
}

uint64_t FileSizeOf(const std::string& path) { return SizeAtPath(path).value_or(0); }
