/*
 * Keeps one temporary home and one page server for the process and opens browser windows against
 * them. The first Get() does the whole setup, so ok() tells whether it worked. A SiteWindow sets
 * that home again for its own lifetime, and a CommandError while opening or loading ends as false
 * from Load.
 */
#include "bench/browser_site.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>

#include "extension/settings/first_run.h"
#include "tools/tkbrowser/command_error.h"

extern char** environ;

namespace {

constexpr std::chrono::seconds kLoadTimeout(60);

}  // namespace

BrowserSite& BrowserSite::Get() {
  static BrowserSite site;
  return site;
}

BrowserSite::BrowserSite() {
  char pattern[] = "/tmp/tkbench-pages.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  folder_ = pattern;
  // Set before the spawn, because the child inherits environ and must register into this folder.
  HomeScope scope(folder_);
  std::filesystem::create_directory(folder_ + "/Desktop");
  char* argv[] = {const_cast<char*>(TKREGSVR_PATH), const_cast<char*>(TAVISKO_MODULE_PATH), nullptr};
  posix_spawn_file_actions_t quiet;  // its report would end up among the results
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  // Each step runs only if the one before succeeded, so the defaults are written only after the
  // child exited with 0.
  ok_ = posix_spawn(&pid, TKREGSVR_PATH, &quiet, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0 && WriteFirstRunDefaults().has_value();
  posix_spawn_file_actions_destroy(&quiet);
}

BrowserSite::~BrowserSite() {
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

void BrowserSite::Serve(const std::string& path, std::string body) {
  TestResponse page;
  page.content_type = "text/html";
  page.body = std::move(body);
  server_.Serve(path, std::move(page));
}

// home_ is declared before windows_, so the variable is put back only after windows_ is destroyed.
SiteWindow::SiteWindow() : home_(BrowserSite::Get().folder()) {
  try {
    windows_.Open("");
    opened_ = true;
  } catch (const CommandError&) {
  }
}

bool SiteWindow::Load(const std::string& path) {
  if (!opened_) return false;
  try {
    windows_.Navigate(BrowserSite::Get().Url(path));
    windows_.WaitLoaded(kLoadTimeout);
    return true;
  } catch (const CommandError&) {
    return false;
  }
}
