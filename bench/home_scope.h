// For benchmarks: TAVISKO_HOME set to a home of the benchmark's own for a scope, and the
// value it had (or its absence) put back when the scope ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class HomeScope {
 public:
  explicit HomeScope(const std::string& home) {
    if (const char* old = std::getenv("TAVISKO_HOME")) saved_ = old;
    setenv("TAVISKO_HOME", home.c_str(), 1);
  }
  ~HomeScope() {
    if (saved_) {
      setenv("TAVISKO_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("TAVISKO_HOME");
    }
  }
  HomeScope(const HomeScope&) = delete;
  HomeScope& operator=(const HomeScope&) = delete;

 private:
  std::optional<std::string> saved_;
};
