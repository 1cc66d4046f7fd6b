// Timers under a ManualClock: order, re-arming, low priority, killing, and ending
// with their window.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/base/clock.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Pump;
using win_test::Recorded;

// The WM_TIMER expected from a timer without a procedure: lParam is 0.
Recorded Tick(HWND hwnd, UINT_PTR id) { return {hwnd, WM_TIMER, id, 0, Delivery::kPosted}; }

// The timers are set at time 0 and due at 100, 50 and 200. Each step moves the clock and pumps
// until the queue is empty.
TEST(Timers, DueTimersComeEarliestFirstOncePerExpiry) {
  ScopedManualClock clock;
  MessageRecorder recorder({WM_TIMER});
  HWND hwnd = recorder.Create("timers");
  EXPECT_EQ(SetTimer(hwnd, 1, 100, nullptr), 1u);
  EXPECT_EQ(SetTimer(hwnd, 2, 50, nullptr), 2u);
  EXPECT_EQ(SetTimer(hwnd, 3, 200, nullptr), 3u);
  Pump();
  EXPECT_TRUE(recorder.Take().empty());

  struct Step {
    int advance_ms;
    std::vector<UINT_PTR> expected;
  };
  // At 250 all three are late and are re-armed from there: timer 2 for 300, timer 1 for 350, timer
  // 3 for 450. Timer 2 fires at 300 and is next due at 350, level with timer 1, which was armed
  // earlier and so comes first.
  const Step steps[] = {
      {49, {}},     {201, {2, 1, 3}},  // late by several periods: still one each
      {0, {}},      {50, {2}},         // re-armed when made, at 250
      {50, {1, 2}},                    // both due at 350: in the order they were set
  };
  for (const Step& step : steps) {
    clock->AdvanceMilliseconds(step.advance_ms);
    Pump();
    std::vector<Recorded> expected;
    for (UINT_PTR id : step.expected) expected.push_back(Tick(hwnd, id));
    EXPECT_EQ(recorder.Take(), expected) << "after " << step.advance_ms << " ms";
  }
  DestroyWindow(hwnd);
}

// The second SetTimer replaces the 100 ms interval, so nothing comes at 100 and one message comes
// at 300.
TEST(Timers, ReArmingReplacesAndKillingStops) {
  ScopedManualClock clock;
  MessageRecorder recorder({WM_TIMER});
  HWND hwnd = recorder.Create("timers");
  SetTimer(hwnd, 7, 100, nullptr);
  EXPECT_EQ(SetTimer(hwnd, 7, 300, nullptr), 7u);
  clock->AdvanceMilliseconds(100);
  Pump();
  EXPECT_TRUE(recorder.Take().empty());
  clock->AdvanceMilliseconds(200);
  Pump();
  EXPECT_EQ(recorder.Take(), std::vector<Recorded>{Tick(hwnd, 7)});

  EXPECT_TRUE(KillTimer(hwnd, 7));
  // The first call removed the timer, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(hwnd, 7));
  clock->AdvanceMilliseconds(1000);
  Pump();
  EXPECT_TRUE(recorder.Take().empty());

  // Timers end with their window.
  SetTimer(hwnd, 8, 10, nullptr);
  // Destroying the window must drop timer 8 before it falls due, or the pump would still make a
  // WM_TIMER for it.
  DestroyWindow(hwnd);
  clock->AdvanceMilliseconds(1000);
  Pump();
  EXPECT_TRUE(recorder.Take().empty());
}

TEST(Timers, WmTimerWaitsUntilNothingIsPosted) {
  ScopedManualClock clock;
  MessageRecorder recorder({WM_TIMER, WM_USER});
  HWND hwnd = recorder.Create("timers");
  SetTimer(hwnd, 1, 10, nullptr);
  // The timer is already due before anything is posted, so its last place comes from priority and
  // not from time.
  clock->AdvanceMilliseconds(10);
  PostMessageA(hwnd, WM_USER, 1, 0);
  PostMessageA(hwnd, WM_USER, 2, 0);
  Pump();
  std::vector<Recorded> expected = {{hwnd, WM_USER, 1, 0, Delivery::kPosted},
                                    {hwnd, WM_USER, 2, 0, Delivery::kPosted},
                                    Tick(hwnd, 1)};
  EXPECT_EQ(recorder.Take(), expected);
  DestroyWindow(hwnd);
}

// Ids in the order the procedure was called. It is global because a TIMERPROC carries no user
// data, so the test clears it first.
std::vector<UINT_PTR> proc_calls;
void CALLBACK OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  // Thread timers belong to no window, so the procedure gets a null one.
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
  proc_calls.push_back(id);
}

TEST(Timers, ThreadTimersCallTheirProcedure) {
  ScopedManualClock clock;
  proc_calls.clear();
  // Id 0 asks for a new id. The one returned must be kept, as re-arming and killing need it.
  UINT_PTR id = SetTimer(nullptr, 0, 20, &OnTimer);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(SetTimer(nullptr, id, 40, &OnTimer), id);  // an existing id is re-armed
  // Due at 40 like the re-armed first timer but armed after it, which fixes the order expected
  // below.
  UINT_PTR other = SetTimer(nullptr, 0, 40, &OnTimer);
  EXPECT_NE(other, id);
  clock->AdvanceMilliseconds(40);
  Pump();
  EXPECT_EQ(proc_calls, (std::vector<UINT_PTR>{id, other}));
  // A posted WM_TIMER naming a procedure that is no timer's is not called.
  PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 99, reinterpret_cast<LPARAM>(&OnTimer));
  Pump();
  // Still the two calls from the real timers: the posted message added none.
  EXPECT_EQ(proc_calls.size(), 2u);
  KillTimer(nullptr, id);
  KillTimer(nullptr, other);
}

// Moves the manual clock from outside while a message loop may be asleep, and expects the loop to
// see the timer as due without real time passing.
TEST(Timers, ABlockedGetMessageNoticesTheClockMoving) {
  ScopedManualClock clock;
  MessageRecorder recorder({WM_TIMER});
  // Keeps the clock still until the timer is set; otherwise its due time would be counted from the
  // advanced clock and not be reached.
  HANDLE armed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  recorder.SetHandler([](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Ends the loop after the first WM_TIMER, since GetMessageA returns 0 for WM_QUIT.
    if (msg == WM_TIMER) PostQuitMessage(0);
    return std::nullopt;
  });
  std::atomic<HWND> window{nullptr};
  HANDLE ui = win_test::StartThread([&] {
    window = recorder.Create("sleeper");
    SetTimer(window, 1, 10 * 60 * 1000, nullptr);  // ten minutes: never by real time
    SetEvent(armed);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      win_test::MarkDispatch(msg);
      DispatchMessageA(&msg);
    }
    // Done on the thread that created the window, as DestroyWindow requires.
    DestroyWindow(window);
  });
  WaitForSingleObject(armed, INFINITE);
  // Given in seconds: 600, exactly the timer's ten minutes.
  clock->Advance(10 * 60);
  ASSERT_TRUE(win_test::JoinThread(ui));
  EXPECT_EQ(recorder.Take(), std::vector<Recorded>{Tick(window, 1)});
  CloseHandle(armed);
}

}  // namespace
