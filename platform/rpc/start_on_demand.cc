#include "platform/rpc/start_on_demand.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/trace.h"
#include "platform/rpc/deadline.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/file_lock.h"
#include "platform/rpc/run_folder.h"

extern char** environ;

namespace {

const HRESULT kUnavailable = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);

// Servers this process started, with their wait status once they have exited. Never
// destroyed: a reaper thread may still write here while the process exits.
struct StartedServers {
  std::mutex mutex;
  std::map<pid_t, std::optional<int>> status;  // guarded by mutex
};
StartedServers& Started() {
  static StartedServers* const started = new StartedServers;
  return *started;
}

// Waits for a started server on a thread of its own, so that it is reaped when it ends
// however long this process goes on without starting another.
void ReapWhenItExits(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result != pid) return;  // SIGCHLD is ignored, or the host reaps its children itself
    std::lock_guard<std::mutex> hold(Started().mutex);
    Started().status[pid] = status;
  }).detach();
}

HRESULT Spawn(std::string_view name, const std::string& executable, const std::vector<std::string>& args,
              pid_t* pid) {
  std::string log_path;
  HRESULT hr = ServerFilePath(name, ServerFile::kLog, &log_path);
  if (FAILED(hr)) return hr;
  std::vector<std::string> words = {executable};
  words.insert(words.end(), args.begin(), args.end());
  words.push_back("-Embedding");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Not the client's standard error: a client whose output is piped into another program
  // would otherwise keep that program waiting until the server exits.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_path.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
  // Nor any other descriptor the client left inheritable, such as a pipe of its caller.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: the terminal's hang-up and the client's process group
  // signals do not reach the server. Signals the client blocks or ignores are not
  // passed on.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::lock_guard<std::mutex> hold(Started().mutex);
  int error = ::posix_spawn(pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    Trace("rpc: cannot start %s: %s", executable.c_str(), strerror(error));
    return CO_E_SERVER_EXEC_FAILURE;
  }
  Started().status[*pid] = std::nullopt;
  ReapWhenItExits(*pid);
  return S_OK;
}

// True once the started server has exited.
bool HasExited(pid_t pid) {
  if (StartedServerExited(pid, nullptr)) return true;
  // Where SIGCHLD is ignored, or the host reaps every child itself, the reaper learns
  // nothing of it; then ask whether the process is still there.
  return ::kill(pid, 0) != 0;
}

// Step 4: connects once the started server listens.
HRESULT WaitForServer(std::string_view name, pid_t pid, const Deadline& deadline, Connection* connection) {
  int pause_ms = 1;
  while (true) {
    HRESULT hr = Connect(name, connection);
    if (hr != kUnavailable) return hr;
    if (HasExited(pid)) {
      // It may have found another server serving the name, which was not yet
      // listening when we looked; then that one answers.
      hr = Connect(name, connection);
      return hr == kUnavailable ? CO_E_SERVER_EXEC_FAILURE : hr;
    }
    int left = deadline.RemainingMs();
    if (left == 0) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(left == kInfinite ? pause_ms : std::min(pause_ms, left)));
    pause_ms = std::min(pause_ms * 2, 50);
  }
}

}  // namespace

bool StartedServerExited(pid_t pid, int* status) {
  std::lock_guard<std::mutex> hold(Started().mutex);
  const auto& started = Started().status;
  auto found = started.find(pid);
  if (found == started.end() || !found->second) return false;
  if (status != nullptr) *status = *found->second;
  return true;
}

HRESULT ConnectOrStart(std::string_view name, const std::string& executable,
                       const std::vector<std::string>& args, int timeout_ms, Connection* connection) {
  HRESULT hr = Connect(name, connection);
  if (hr != kUnavailable) return hr;

  Deadline deadline(timeout_ms);
  std::string lock_path;
  hr = ServerFilePath(name, ServerFile::kStartLock, &lock_path);
  if (FAILED(hr)) return hr;
  FileLock lock;
  hr = lock.Acquire(lock_path, deadline.RemainingMs());
  if (FAILED(hr)) return hr;

  hr = Connect(name, connection);
  if (hr != kUnavailable) return hr;

  pid_t pid;
  hr = Spawn(name, executable, args, &pid);
  if (FAILED(hr)) return hr;
  Trace("rpc: started %s for %.*s, pid %d", executable.c_str(), static_cast<int>(name.size()), name.data(),
        static_cast<int>(pid));
  return WaitForServer(name, pid, deadline, connection);
}
