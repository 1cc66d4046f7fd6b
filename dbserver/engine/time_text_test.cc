/*
 * Checks both text forms against fixed times, under a time zone the tests set themselves so that
 * the machine's own zone has no effect.
 */
#include "dbserver/engine/time_text.h"

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

namespace {

class TimeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the changed TZ; running before each test, this also undoes the
    // zone set by FollowsTheLocalTimeZone.
    tzset();
  }
};

TEST_F(TimeTextTest, AsctimeFormAndBackupStamp) {
  struct Case {
    int64_t seconds;
    const char* asctime;
    const char* stamp;
  } cases[] = {
      {315626635, "Wed Jan 02 02:03:55 1980", "Jan-02-02-03-55-1980"},
      {0, "Thu Jan 01 00:00:00 1970", "Jan-01-00-00-00-1970"},
      // After the 32-bit limit of January 2038: no wrap.
      {2147483648LL, "Tue Jan 19 03:14:08 2038", "Jan-19-03-14-08-2038"},
      {4102444800LL, "Fri Jan 01 00:00:00 2100", "Jan-01-00-00-00-2100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsctimeText(c.seconds), c.asctime);
    EXPECT_EQ(AsctimeText(c.seconds).size(), 24u);
    EXPECT_EQ(BackupStamp(c.seconds), c.stamp);
  }
}

TEST_F(TimeTextTest, FollowsTheLocalTimeZone) {
  setenv("TZ", "EST5", 1);
  tzset();
  // EST5 is five hours behind UTC, so 02:03:55 on Wednesday falls on Tuesday evening.
  EXPECT_EQ(AsctimeText(315626635), "Tue Jan 01 21:03:55 1980");
}

TEST_F(TimeTextTest, ExtremeTimesDoNotFail) {
  EXPECT_FALSE(AsctimeText(INT64_MAX).empty());
  EXPECT_FALSE(AsctimeText(INT64_MIN).empty());
}

}  // namespace
