// A fixture giving each test a TAVISKO_HOME of its own (a fresh temporary folder),
// which processes the test starts inherit.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/base/user_state.h"

class TestHome : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tkrpc_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
    ::setenv("TAVISKO_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TAVISKO_HOME");
    std::filesystem::remove_all(home_);
  }
  std::string RunFolder() const { return UserStateFolder(UserState::kRun); }

  std::string home_;
};
