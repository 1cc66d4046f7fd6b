// The notification that a ManualClock moved (platform/base/clock.h), which the
// window system's waits depend on.
#include <gtest/gtest.h>

#include "platform/base/clock.h"

namespace {

TEST(ClockListener, CalledWhenTheClockMovesUntilRemoved) {
  int calls = 0;
  uint64_t seen_ticks = 0;
  ScopedManualClock clock;
  int id = AddClockListener([&] {
    ++calls;
    seen_ticks = GetTickCount64();  // listeners may read the clock
  });
  clock->AdvanceMilliseconds(250);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen_ticks, 250u);
  clock->Set(1000);
  Sleep(5);  // the manual clock's Sleep advances it
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(seen_ticks, 255u);
  RemoveClockListener(id);
  clock->Advance(1);
  EXPECT_EQ(calls, 3);
}

}  // namespace
