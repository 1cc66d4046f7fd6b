// A fresh TAVISKO_HOME for one test, so that it has per-user state (a registry, a run
// folder) of its own; removed again afterwards. TestUserHome gives a test a home of a
// user without TAVISKO_HOME instead.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <map>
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

// A fresh HOME for one test, with TAVISKO_HOME and the XDG variables unset, so that
// per-user state follows the XDG rules below that home (the test may set the variables
// it needs). Every variable is restored, and the home removed, afterwards.
class TestUserHome {
 public:
  TestUserHome() {
    for (const char* name : kVariables) {
      if (const char* value = ::getenv(name)) saved_[name] = value;
      ::unsetenv(name);
    }
    char pattern[] = "/tmp/tavisko-user-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    path_ = pattern;
    ::setenv("HOME", path_.c_str(), 1);
  }
  ~TestUserHome() {
    for (const char* name : kVariables) {
      auto it = saved_.find(name);
      if (it == saved_.end()) {
        ::unsetenv(name);
      } else {
        ::setenv(name, it->second.c_str(), 1);
      }
    }
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TestUserHome(const TestUserHome&) = delete;
  TestUserHome& operator=(const TestUserHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  static constexpr const char* kVariables[] = {"TAVISKO_HOME", "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                               "XDG_CACHE_HOME"};
  std::map<std::string, std::string> saved_;
  std::string path_;
};
