// For tests: a program run with its standard input and output on pipes, or all three
// streams on a pseudo terminal, so a test can talk to it line by line while it runs, or
// run to its end with what it wrote collected (RunProgram). Killed, if still running,
// when destroyed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_eventually.h"

extern char** environ;

// How a program ended and all it wrote.
struct ProgramOutcome {
  int status = -1;  // the exit status; -1 when it did not start, or did not exit by itself
  std::string out;  // its standard output
  std::string err;  // its standard error, when it had a pipe of its own
};

class TestProgram {
 public:
  // Where the program's standard error goes.
  enum class Errors {
    kInherited,  // where this process's goes
    kMerged,     // to the pipe of its output: output() has both
    kApart,      // to a pipe of its own: errors() has them
  };

  // Asks for the program's standard input, output and error on one pseudo terminal, its
  // controlling terminal in a session of its own: Write types, output() is what the
  // terminal shows (with its "\r\n" line ends).
  struct OnTerminal {};


  // Runs `program` with `args` in this process's environment, its standard error sent
  // as `errors` says.
  TestProgram(const char* program, const std::vector<std::string>& args, Errors errors = Errors::kInherited) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2] = {-1, -1};
    // Close-on-exec, so that programs started later (another one, or a server one starts)
    // hold no copy of these ends: this program sees the end of its input when CloseInput
    // closes it. The ends dup2 puts in place stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    if (errors == Errors::kApart && ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errors == Errors::kMerged) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (errors == Errors::kApart) posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (err[1] >= 0) ::close(err[1]);
    input_ = in[1];
    output_ = out[0];
    errors_ = err[0];
  }
  TestProgram(const char* program, const std::vector<std::string>& args, OnTerminal) {
    ::signal(SIGPIPE, SIG_IGN);
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 || ::ptsname(terminal) == nullptr) {
      if (terminal >= 0) ::close(terminal);
      return;
    }
    const std::string device = ::ptsname(terminal);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, device.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program, &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    input_ = terminal;
    output_ = ::fcntl(terminal, F_DUPFD_CLOEXEC, 0);
  }
  ~TestProgram() {
    CloseInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
    if (errors_ >= 0) ::close(errors_);
  }
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Writes all of `text` to the program's input (waiting while its pipe is full); false
  // when the program stopped reading it first.
  bool Write(const std::string& text) {
    for (size_t written = 0; written < text.size();) {
      const ssize_t n = ::write(input_, text.data() + written, text.size() - written);
      if (n <= 0) return false;
      written += static_cast<size_t>(n);
    }
    return true;
  }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Adds what the program wrote next to output(), waiting at most `patience`; false when
  // nothing came in that time or the output ended.
  bool ReadMore(std::chrono::milliseconds patience) {
    pollfd ready = {output_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(patience.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_text_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  // Reads until `text` has appeared in output() (true), or the output ended or
  // `patience` passed (false).
  bool ReadUntil(const std::string& text, std::chrono::milliseconds patience = std::chrono::minutes(1)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (output_text_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadMore(left)) return false;
    }
    return true;
  }
  // Reads until the output ends, when every process that could write to it has closed
  // it (true), or `patience` passed first (false).
  bool ReadToEnd(std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd ready = {output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return true;
      output_text_.append(buffer, static_cast<size_t>(n));
    }
  }
  // The next line of output() after those this returned before, without its newline;
  // nothing when the line is not complete after `patience`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds patience = std::chrono::minutes(1)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    size_t newline;
    while ((newline = output_text_.find('\n', lines_end_)) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadMore(left)) return std::nullopt;
    }
    std::string line = output_text_.substr(lines_end_, newline - lines_end_);
    lines_end_ = newline + 1;
    return line;
  }
  const std::string& output() const { return output_text_; }
  // What the program wrote to its standard error, with Errors::kApart, once Finish read it.
  const std::string& errors() const { return errors_text_; }

  // Closes the input, reads the output and errors until they end and waits for the
  // exit. A program that has not ended after `patience` is killed (status -1).
  ProgramOutcome Finish(std::chrono::milliseconds patience = std::chrono::minutes(5)) {
    CloseInput();
    const auto end = std::chrono::steady_clock::now() + patience;
    std::vector<std::pair<int, std::string*>> open;
    if (output_ >= 0) open.emplace_back(output_, &output_text_);
    if (errors_ >= 0) open.emplace_back(errors_, &errors_text_);
    while (!open.empty()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd ready[2] = {};
      for (size_t i = 0; i < open.size(); ++i) ready[i] = {open[i].first, POLLIN, 0};
      if (left.count() <= 0 || ::poll(ready, open.size(), static_cast<int>(left.count())) <= 0) break;
      for (size_t i = open.size(); i-- > 0;) {
        if (ready[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(open[i].first, buffer, sizeof buffer);
        if (n > 0) {
          open[i].second->append(buffer, static_cast<size_t>(n));
        } else {
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
    ProgramOutcome outcome;
    int status = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (pid_ > 0 && open.empty() && Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, left)) {
      pid_ = -1;
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (pid_ > 0) {
      Wait(SIGKILL);
    }
    outcome.out = output_text_;
    outcome.err = errors_text_;
    return outcome;
  }
  // Shrinks the pipe that carries the program's output to `bytes` (a power of two, at
  // least a page), so that a test that stops reading fills it soon; true when it did.
  bool SetOutputCapacity(int bytes) { return ::fcntl(output_, F_SETPIPE_SZ, bytes) == bytes; }
  // Stops the program with SIGSTOP and waits until it has stopped; true on success.
  // These calls do nothing (false, -1) for a program that did not start or was waited
  // for: its process id of -1 would name every process to kill and any child to waitpid.
  bool Stop() {
    int status = 0;
    return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ &&
           WIFSTOPPED(status);
  }
  // Lets a stopped program go on (SIGCONT).
  bool Continue() { return pid_ > 0 && ::kill(pid_, SIGCONT) == 0; }
  // Sends `signal` (none: 0) and waits for the exit; the exit status, or -1.
  int Wait(int signal = 0) {
    if (pid_ <= 0) return -1;
    if (signal != 0) ::kill(pid_, signal);
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, errors_ = -1;
  std::string output_text_, errors_text_;
  size_t lines_end_ = 0;  // where the lines ReadLine has returned end
};

// Runs `program` with `args` to its end: `input` on its standard input (written whole
// before anything is read, so it must fit a pipe's buffer of 64 KiB unless the program
// reads it as it comes), its output and errors collected apart, or both in `out` with
// Errors::kMerged.
inline ProgramOutcome RunProgram(const char* program, const std::vector<std::string>& args,
                                 const std::string& input = "",
                                 TestProgram::Errors errors = TestProgram::Errors::kApart) {
  TestProgram running(program, args, errors);
  if (!running.started()) return {};
  running.Write(input);
  return running.Finish();
}
