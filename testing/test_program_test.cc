// The test support's program runner on real programs.
#include "testing/test_program.h"

#include <gtest/gtest.h>

#include "testing/test_eventually.h"

namespace {

constexpr char kMissingProgram[] = "/nonexistent/tavisko-program";

TEST(TestProgramTest, RunsAProgramToItsEndWithItsOutputAndErrorsApartOrMerged) {
  const std::string script = "read line; echo \"out $line\"; echo err >&2; exit 3";
  ProgramOutcome apart = RunProgram("/bin/sh", {"-c", script}, "in\n");
  EXPECT_EQ(apart.status, 3);
  EXPECT_EQ(apart.out, "out in\n");
  EXPECT_EQ(apart.err, "err\n");

  ProgramOutcome merged = RunProgram("/bin/sh", {"-c", "echo one; echo two >&2"}, "", TestProgram::Errors::kMerged);
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(merged.out, "one\ntwo\n");
  EXPECT_EQ(merged.err, "");

  EXPECT_EQ(RunProgram(kMissingProgram, {}).status, -1);
}

TEST(TestProgramTest, AProgramStillRunningAfterThePatienceIsKilled) {
  TestProgram sleeper("/bin/sh", {"-c", "exec sleep 30"});
  ASSERT_TRUE(sleeper.started());
  EXPECT_EQ(sleeper.Finish(std::chrono::milliseconds(200)).status, -1);
}

// A program that did not start has no process: waiting for it must not reap another
// child of the test. (Its Stop, Continue and Wait with a signal reach no process either;
// they are not called here, since on a runner without that guard they would signal
// every process the test may signal.)
TEST(TestProgramTest, AProgramThatDidNotStartWaitsForNoOtherChild) {
  TestProgram other("/bin/sh", {"-c", "exit 7"});
  ASSERT_TRUE(other.started());
  // Until `other` has ended, a wait for any child would block instead of showing the fault.
  ASSERT_TRUE(Eventually([&] {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
  }));

  TestProgram missing(kMissingProgram, {});
  EXPECT_FALSE(missing.started());
  EXPECT_EQ(missing.Wait(), -1);

  EXPECT_EQ(other.Wait(), 7) << "the other child was reaped by a wait for the missing program";
}

}  // namespace
