// A fixture giving each test a TAVISKO_HOME of its own (TestHome), which processes the
// test starts inherit; the home goes after the test's TearDown, so a fixture can end
// the servers it started first.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/user_state.h"
#include "testing/test_home.h"

class HomeTest : public testing::Test {
 protected:
  std::string RunFolder() const { return UserStateFolder(UserState::kRun); }

  TestHome test_home_;
  const std::string home_ = test_home_.path();
};
