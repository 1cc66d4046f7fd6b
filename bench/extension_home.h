// For benchmarks: one home for the whole run with the extension registered (by
// tkregsvr, as a user installs it) and its first-run settings written, so that browser
// windows opened below it load the extension as a user has it. Removed at exit. Made on
// first use; the benchmarks that use it set TAVISKO_HOME to it (HomeScope) while they run.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "bench/home_scope.h"
#include "extension/settings/first_run.h"

extern char** environ;

class ExtensionHome {
 public:
  static ExtensionHome& Get() {
    static ExtensionHome home;
    return home;
  }
  ~ExtensionHome() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  ExtensionHome(const ExtensionHome&) = delete;
  ExtensionHome& operator=(const ExtensionHome&) = delete;

  // False when the extension could not be registered.
  bool ok() const { return ok_; }
  const std::string& folder() const { return folder_; }

 private:
  ExtensionHome() {
    char pattern[] = "/tmp/tkbench-home.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    HomeScope scope(folder_);
    std::filesystem::create_directory(folder_ + "/Desktop");
    char* argv[] = {const_cast<char*>(TKREGSVR_PATH), const_cast<char*>(TAVISKO_MODULE_PATH), nullptr};
    posix_spawn_file_actions_t quiet;  // its report would end up among the results
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    ok_ = posix_spawn(&pid, TKREGSVR_PATH, &quiet, nullptr, argv, environ) == 0 &&
          waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
          WriteFirstRunDefaults().has_value();
    posix_spawn_file_actions_destroy(&quiet);
  }

  std::string folder_;
  bool ok_ = false;
};
