/*
 * Starts server executables as children of the test process, and finds or kills those still
 * running. A child is recognised from /proc by its parent's process id and the file its exe link
 * names, so nothing has to be recorded when one starts. Server paths are made canonical before
 * they are compared or turned into a server name.
 */
#include "testing/server_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/rpc/endpoint.h"
#include "platform/rpc/local_server.h"
#include "testing/test_eventually.h"
#include "testing/test_program.h"

bool StartServerWithFileSizeLimit(const char* server_path, rlim_t max_file_bytes) {
  const pid_t child = fork();
  if (child == 0) {
    // An ignored signal and a resource limit both survive execl, so the server starts with them in
    // place.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = max_file_bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    execl(server_path, server_path, "-Embedding", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return false;
  const std::string name = ServerNameForExecutable(std::filesystem::canonical(server_path).string());
  bool ended = false;
  const bool settled = Eventually(
      [&] {
        Connection connection;
        if (SUCCEEDED(Connect(name, &connection))) return true;
        // A child that exits early is reaped here and ends the wait at once, and `ended` then
        // makes the result false.
        ended = waitpid(child, nullptr, WNOHANG) == child;
        return ended;
      },
      std::chrono::minutes(1));
  return settled && !ended;
}

int RunServerToEnd(const char* server_path, const char* argument) {
  return RunProgram(server_path, {argument}).status;
}

namespace {

// The text of a /proc file, "" when the process went away meanwhile (a stream would
// throw on that read error).
std::string ReadProcFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[512];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return got < 0 ? "" : text;
}

}  // namespace

std::vector<pid_t> ServerChildren(const char* server_path) {
  const std::filesystem::path server = std::filesystem::canonical(server_path);
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ReadProcFile(entry.path() / "stat");
    // "pid (comm) state ppid ...": the command may hold spaces, so read after ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    // The last ')' counts, as the command may hold one too: "12 (a) b) S 7" leaves " S 7", so
    // state S and parent 7.
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    std::error_code error;
    // When the process is gone the link reads as an empty path, which never equals the server's.
    if (parent == getpid() && std::filesystem::read_symlink(entry.path() / "exe", error) == server) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

void KillServerChildren(const char* server_path) {
  for (const pid_t pid : ServerChildren(server_path)) {
    kill(pid, SIGKILL);
    // Waits without WNOHANG, so the process has ended when the loop moves on.
    waitpid(pid, nullptr, 0);
  }
}
