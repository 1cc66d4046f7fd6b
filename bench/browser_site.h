// For benchmarks in browser windows: a home of the run's own with the extension
// registered (by tkregsvr, as a user installs it) and its first-run settings written,
// pages served on loopback, and browser windows opened in that home as tkbrowser opens
// them. The home is removed at exit.
#pragma once

#include <string>

#include "bench/home_scope.h"
#include "testing/test_http_server.h"
#include "tools/tkbrowser/browser_windows.h"

class BrowserSite {
 public:
  static BrowserSite& Get();
  ~BrowserSite();
  BrowserSite(const BrowserSite&) = delete;
  BrowserSite& operator=(const BrowserSite&) = delete;

  // False when the home or the extension's registration could not be made.
  bool ok() const { return ok_; }
  const std::string& folder() const { return folder_; }
  // Serves `body` as an HTML page at `path` from now on (replacing what was there).
  void Serve(const std::string& path, std::string body);
  std::string Url(const std::string& path) const { return server_.Url(path); }

 private:
  BrowserSite();

  std::string folder_;
  bool ok_ = false;
  TestHttpServer server_;
};

// One browser window in the site's home, for one run of a benchmark; the home stays set
// while it lives.
class SiteWindow {
 public:
  SiteWindow();

  // Loads `path` of the site and waits until it has loaded; false when it did not.
  bool Load(const std::string& path);
  BrowserWindows& windows() { return windows_; }

 private:
  HomeScope home_;
  BrowserWindows windows_;
  bool opened_ = false;
};
