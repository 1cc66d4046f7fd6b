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
    std::filesystem::remove_all(path_);
  }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
