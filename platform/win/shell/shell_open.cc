/*
 * Opens an address by offering it to the installed handler, then recording it, then starting
 * xdg-open if the environment asks for that. The handler and the record share one object and one
 * mutex, held only while they are copied or changed. Recording comes before the desktop's opener,
 * so an address stays in the record even when that cannot be started.
 */
#include "platform/win/shell/shell_open.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

struct ShellOpens {
  std::mutex mutex;
  ShellOpenHandler handler;
  std::vector<std::string> recorded;
};

ShellOpens& State() {
  static ShellOpens* state = new ShellOpens;  // never destroyed: used until exit
  return *state;
}

// Any value above 32 means success.
HINSTANCE Success() { return reinterpret_cast<HINSTANCE>(INT_PTR{42}); }
HINSTANCE Failure(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// Read at each open that no handler took, so a change of the variable counts from the next one.
bool DesktopOpenEnabled() {
  const char* value = std::getenv("TAVISKO_DESKTOP_OPEN");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Starts xdg-open with the address as its only argument and reaps it in the background.
bool SpawnDesktopOpener(const std::string& address) {
  if (address[0] == '-') return false;
  char program[] = "xdg-open";
  std::string argument = address;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid;
  // posix_spawnp returns an error number, not -1. Success means that the opener was started, not
  // that it opened the address.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // A child nobody waits for stays a zombie after it ends. The detached thread does the waiting,
  // so the caller is not held up while the opener runs.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace

void SetShellOpenHandler(ShellOpenHandler handler) {
  ShellOpens& state = State();
  std::lock_guard lock(state.mutex);
  state.handler = std::move(handler);
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show) {
  if (verb != nullptr && strcasecmp(verb, "open") != 0) return Failure(SE_ERR_NOASSOC);
  if (file == nullptr || *file == '\0') return Failure(SE_ERR_FNF);
  const std::string address = file;
  ShellOpens& state = State();
  ShellOpenHandler handler;
  {
    std::lock_guard lock(state.mutex);
    // The copy keeps the handler alive for this call even if another thread replaces it meanwhile.
    handler = state.handler;
  }
  // Called unlocked: the handler may open windows that themselves open addresses.
  if (handler && handler(address)) return Success();
  {
    std::lock_guard lock(state.mutex);
    state.recorded.push_back(address);
  }
  if (DesktopOpenEnabled() && !SpawnDesktopOpener(address)) return Failure(SE_ERR_NOASSOC);
  return Success();
}

std::vector<std::string> RecordedShellOpens() {
  ShellOpens& state = State();
  std::lock_guard lock(state.mutex);
  return state.recorded;
}

void ClearRecordedShellOpens() {
  ShellOpens& state = State();
  std::lock_guard lock(state.mutex);
  state.recorded.clear();
}
