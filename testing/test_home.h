// For tests: a fresh temporary folder (TestFolder); a fresh TAVISKO_HOME, so that a
// test has per-user state (a registry, a run folder) of its own (TestHome); and a home
// of a user without TAVISKO_HOME (TestUserHome). Each is removed again afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

// A new empty folder below /tmp, named after `prefix`, removed with all it holds when
// the object goes. Making it fails the test (the path is then empty).
class TestFolder {
 public:
  explicit TestFolder(const std::string& prefix = "tavisko-test") {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      ADD_FAILURE() << "cannot make a folder like " << pattern;
    }
  }
  ~TestFolder() {
    if (path_.empty()) return;
    // A server the test started may still be saving here: a file that vanishes under
    // the walk fails it, so the walk is repeated.
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::error_code error;
      std::filesystem::remove_all(path_, error);
      if (!error) break;
    }
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A TestFolder that is TAVISKO_HOME while the object lives; processes the test starts
// inherit it.
class TestHome {
 public:
  TestHome() { ::setenv("TAVISKO_HOME", folder_.path().c_str(), 1); }
  ~TestHome() { ::unsetenv("TAVISKO_HOME"); }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::string& path() const { return folder_.path(); }

 private:
  TestFolder folder_;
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
    ::setenv("HOME", folder_.path().c_str(), 1);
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
  }
  TestUserHome(const TestUserHome&) = delete;
  TestUserHome& operator=(const TestUserHome&) = delete;

  const std::string& path() const { return folder_.path(); }

 private:
  static constexpr const char* kVariables[] = {"TAVISKO_HOME", "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                               "XDG_CACHE_HOME"};
  std::map<std::string, std::string> saved_;
  TestFolder folder_{"tavisko-user"};
};
