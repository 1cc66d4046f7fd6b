#include "extension/update/update_check.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <string_view>

#include "extension/core/maker_site.h"
#include "extension/resources/options_dialogs.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/update/build_number.h"
#include "platform/base/clock.h"
#include "platform/inet/wininet.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/shell/shell_open.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kReplyBytes = 1023;
constexpr DWORD kHttpOk = 200;

// Set while a worker exists (and for good after a session that would not open).
std::atomic<bool> g_query_running{false};

// The worker's thread and session. When the extension is unloaded with a query still
// under way (a browser closing while the server is slow), the session is closed, which
// ends the transfer at once, and the worker is waited for, so that it never runs on
// into a module that is gone.
class QueryWorkerState {
 public:
  ~QueryWorkerState() {
    HANDLE thread = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (session_ != nullptr) InternetCloseHandle(session_);
      session_ = nullptr;
      std::swap(thread, thread_);
    }
    if (thread != nullptr) {
      WaitForSingleObject(thread, kUnloadWait);
      CloseHandle(thread);
    }
  }

  // A new worker's thread; the handle of the one before (which has ended) is closed.
  void SetThread(HANDLE thread) {
    std::lock_guard lock(mutex_);
    if (thread_ != nullptr) CloseHandle(thread_);
    thread_ = thread;
  }
  void SetSession(HINTERNET session) {
    std::lock_guard lock(mutex_);
    session_ = session;
  }
  // The session to close, unless the unload closed it already.
  HINTERNET TakeSession() {
    std::lock_guard lock(mutex_);
    return std::exchange(session_, nullptr);
  }

 private:
  static constexpr DWORD kUnloadWait = 10000;
  std::mutex mutex_;
  HANDLE thread_ = nullptr;       // guarded by mutex_
  HINTERNET session_ = nullptr;   // guarded by mutex_
};

QueryWorkerState g_worker;

bool ReadNumber(const RegistryKey& key, std::string_view name, DWORD& number) {
  RegistryValue value{std::string(name)};
  if (!key.Read(value) || value.kind() != RegistryValue::Kind::Number) return false;
  number = value.number();
  return true;
}

void WriteNumber(RegistryKey& key, std::string_view name, DWORD number) {
  RegistryValue value{std::string(name)};
  value.SetNumber(number);
  key.Write(value);
}

std::string UpdateHost() {
  RegistryKey key;
  RegistryValue host{std::string(kGenUpdateHost)};
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false) && key.Read(host) &&
      host.kind() == RegistryValue::Kind::Text && !host.text().empty()) {
    return host.text();
  }
  return std::string(kMakerHost);
}

void CALLBACK IgnoreStatus(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD) {}

// The reply's first bytes, when the server answered the request with success.
bool ReadReply(HINTERNET url, std::array<char, kReplyBytes + 1>& reply) {
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoA(url, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
      status != kHttpOk) {
    return false;
  }
  DWORD read = 0;
  return InternetReadFile(url, reply.data(), kReplyBytes, &read) && read > 0 && reply[0] != '\0';
}

DWORD WINAPI QueryWorker(LPVOID) {
  HINTERNET session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  // No session: the flag stays set, so no other query runs in this process.
  if (session == nullptr) return 0;
  g_worker.SetSession(session);
  InternetSetStatusCallbackA(session, &IgnoreStatus);
  const std::string address = UpdateInfoUrl();
  HINTERNET url = InternetOpenUrlA(session, address.c_str(), nullptr, 0, 0, 1);
  std::array<char, kReplyBytes + 1> reply{};
  if (url != nullptr && ReadReply(url, reply) && AnnouncesNewerBuild(reply.data())) {
    RegistryKey key;
    if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false)) WriteNumber(key, kGenPromptForUpdate, 1);
  }
  if (url != nullptr) InternetCloseHandle(url);
  if (HINTERNET open = g_worker.TakeSession()) InternetCloseHandle(open);
  g_query_running = false;
  return 0;
}

void EnsureDialogResource(HINSTANCE module) {
  DialogTemplate registered;
  if (!FindDialogTemplate(module, MAKEINTRESOURCEA(kUpdateDialogId), &registered)) RegisterUpdateDialogResource(module);
}

void DisableChecks() {
  RegistryKey key;
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) WriteNumber(key, kGenDisableUpdateChecks, 1);
}

INT_PTR CALLBACK UpdateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, kUpdateTextId,
                      "A newer version of Orvane Tavisko! is currently available! Click on the Download button to "
                      "upgrade.");
      CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kUpdateDownloadId: {
          // Always the fixed page on the configured host; nothing the server sent.
          const std::string page = DownloadPageUrl();
          ShellExecuteA(dialog, nullptr, page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
          EndDialog(dialog, kUpdateDownloadId);
          return TRUE;
        }
        case kUpdateDisableChecksId:
          DisableChecks();
          EndDialog(dialog, kUpdateDisableChecksId);
          return TRUE;
        case kUpdateRemindLaterId:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

std::string UpdateInfoUrl() { return "http://" + UpdateHost() + kUpdateInfoPath; }

std::string DownloadPageUrl() { return "http://" + UpdateHost() + kDownloadPagePath; }

void CheckForUpdateOnAttach(HWND hub) {
  // 1 and 2. No key (the first window of all), checks off or unreadable: nothing.
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false)) return;
  DWORD disabled = 1;
  if (!ReadNumber(key, kGenDisableUpdateChecks, disabled) || disabled != 0) return;

  // 3. Compared in 64 bits, so that the sum does not wrap in 2038.
  DWORD last = 0;
  ReadNumber(key, kGenLastUpdateCheckTime, last);
  const int64_t now = ClockNow();
  if (static_cast<int64_t>(last) + kUpdateCheckInterval < now && now != 0) {
    StartUpdateQuery();
    WriteNumber(key, kGenLastUpdateCheckTime, static_cast<DWORD>(now));
  }

  // 4. A newer build found earlier: the prompt once, two seconds from now.
  DWORD prompt = 0;
  if (ReadNumber(key, kGenPromptForUpdate, prompt) && prompt == 1) {
    WriteNumber(key, kGenPromptForUpdate, 0);
    SetTimer(hub, kUpdatePromptTimer, kUpdatePromptDelay, nullptr);
  }
}

bool StartUpdateQuery() {
  if (g_query_running.exchange(true)) return false;
  HANDLE worker = CreateThread(nullptr, 0, &QueryWorker, nullptr, 0, nullptr);
  if (worker == nullptr) {
    g_query_running = false;
    return false;
  }
  g_worker.SetThread(worker);
  return true;
}

bool UpdateQueryRunning() { return g_query_running; }

void ShowUpdateDialog(HINSTANCE module, HWND owner) {
  EnsureDialogResource(module);
  DialogBoxParamA(module, MAKEINTRESOURCEA(kUpdateDialogId), owner, &UpdateDialogProc, 0);
}
