// The recording window class on the messages a range of it watches.
#include "testing/message_recorder.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

// A range records what it holds, its bounds included, whether sent or posted.
TEST(MessageRecorderTest, ARangeRecordsFromItsFirstToItsLastMessage) {
  // WM_USER and WM_APP - 1 lie below every range in the table. For the span, WM_APP and WM_APP + 3
  // are the neighbours just outside its bounds. A range whose last comes before its first holds
  // nothing, as no number meets both conditions.
  const std::vector<UINT> messages = {WM_USER, WM_APP - 1, WM_APP, WM_APP + 1, WM_APP + 2, WM_APP + 3, 0xC123, 0xFFFF};
  const struct {
    const char* what;
    UINT first, last;
    std::vector<UINT> recorded;
  } cases[] = {
      {"a span", WM_APP + 1, WM_APP + 2, {WM_APP + 1, WM_APP + 2}},
      {"one message", WM_APP, WM_APP, {WM_APP}},
      {"to the top", WM_APP, 0xFFFF, {WM_APP, WM_APP + 1, WM_APP + 2, WM_APP + 3, 0xC123, 0xFFFF}},
      {"last before first", WM_APP + 1, WM_APP, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageRecorder recorder = MessageRecorder::Between(c.first, c.last);
    HWND window = recorder.Create("ranged");
    ASSERT_NE(window, nullptr);
    // Drops whatever creating the window recorded, so that only the messages below are compared.
    recorder.Take();
    for (UINT message : messages) SendMessageA(window, message, message, 0);
    // The lparam, 0 for sent and 1 for posted, tells the two rounds apart. Posted messages wait in
    // the queue until Pump, so they follow all the sent ones.
    for (UINT message : messages) ASSERT_TRUE(PostMessageA(window, message, message, 1));
    win_test::Pump();
    std::vector<Recorded> expected;
    for (UINT message : c.recorded) expected.push_back({window, message, message, 0, Delivery::kSent});
    for (UINT message : c.recorded) expected.push_back({window, message, message, 1, Delivery::kPosted});
    EXPECT_EQ(recorder.Take(), expected);
    // The window points to the recorder, which ends with this turn of the loop, so the window must
    // go first.
    DestroyWindow(window);
  }
}

}  // namespace
