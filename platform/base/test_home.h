// A fresh TAVISKO_HOME for one test, so that it has per-user state (a registry, a run
// folder) of its own; removed again afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class TestHome {
 public:
  TestHome() {
    char pattern[] = "/tmp/tavisko-test-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    path_ = pattern;
    ::setenv("TAVISKO_HOME", path_.c_str(), 1);
  }
  ~TestHome() {
    ::unsetenv("TAVISKO_HOME");
    // A server the test started may still be saving here: a file that vanishes under
    // the walk fails it, so the walk is repeated.
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::error_code error;
      std::filesystem::remove_all(path_, error);
      if (!error) break;
    }
  }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
