// Threads, events, waits, critical sections and interlocked counters.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

// Shared between the test and its thread. The test reads seen_id only after waiting for the
// thread's handle.
struct ThreadData {
  HANDLE go;
  DWORD seen_id;
};

// Follows one thread from creation through running, ending and closing of its handle.
TEST(Threads, CreateThreadRunsAndSignalsItsHandleWithTheExitCode) {
  ThreadData data{CreateEventA(nullptr, TRUE, FALSE, nullptr), 0};
  DWORD id = 0;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* d = static_cast<ThreadData*>(p);
        d->seen_id = GetCurrentThreadId();
        // Holds the thread until the test sets go, so the STILL_ACTIVE and WAIT_TIMEOUT checks
        // below cannot race with its end.
        WaitForSingleObject(d->go, INFINITE);
        return 42;
      },
      &data, 0, &id);
  ASSERT_NE(thread, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(data.go);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(data.seen_id, id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(CloseHandle(thread));
  // The first close removed the table entry, so the same value is now unknown to CloseHandle and
  // to waits alike.
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
  // A null start routine is refused before any handle is made.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  CloseHandle(data.go);
}

// Per-thread state whose destruction a waiter can see.
std::atomic<bool> thread_state_gone{false};
// The slow destructor widens the gap between the routine's return and the end of the thread's
// state, so a handle signalled on return would be caught.
struct NoteDestruction {
  ~NoteDestruction() {
    Sleep(20);  // a handle signalled too early would be seen before this ends
    thread_state_gone = true;
  }
};
thread_local NoteDestruction thread_state;

DWORD WINAPI TouchThreadState(LPVOID) {
  (void)&thread_state;  // odr-use, so the thread's object is constructed
  return 0;
}

// Covers the inner join in RunThread: without it the wait could return while the destructor is
// still sleeping.
TEST(Threads, AThreadsHandleIsSignalledOnlyAfterItsThreadLocalStateIsGone) {
  thread_state_gone = false;
  HANDLE thread = CreateThread(nullptr, 0, TouchThreadState, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(thread_state_gone);
  CloseHandle(thread);
}

TEST(Threads, EventsAutoAndManualResetAndWaitingForSeveral) {
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Starts signalled, so the first wait succeeds without a SetEvent and the second finds the
  // signal gone.
  HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // the wait took the signal
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);

  HANDLE both[] = {automatic, manual};
  // The automatic event, at index 0, was emptied above, so the manual one at index 1 ends the
  // wait.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(automatic);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  // The wait for all took the automatic event's signal; the manual event keeps its own until
  // ResetEvent.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  // Another thread's SetEvent wakes a waiter.
  HANDLE setter = win_test::StartThread([=] { SetEvent(automatic); });
  // Succeeds whether SetEvent runs before or during the wait, as the signal stays until a wait
  // takes it.
  EXPECT_EQ(WaitForSingleObject(automatic, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(win_test::JoinThread(setter));

  // Named events are shared.
  HANDLE named = CreateEventA(nullptr, TRUE, FALSE, "tk-test-event");
  HANDLE again = CreateEventA(nullptr, TRUE, FALSE, "tk-test-event");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetEvent(named);
  // Both handles lead to one object, so a signal set through the first is seen through the second.
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
  for (HANDLE h : {manual, automatic, named, again}) EXPECT_TRUE(CloseHandle(h));
  // Handles start at 0x1000 and go up by 4, so this odd value cannot be one.
  HANDLE bad = reinterpret_cast<HANDLE>(uintptr_t{0x99999});
  EXPECT_EQ(WaitForMultipleObjects(1, &bad, FALSE, 0), WAIT_FAILED);
}

TEST(Threads, MsgWaitForMultipleObjectsWakesForMessages) {
  // Nobody sets this event, so only the posted message can end the wait before its timeout.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // make sure this thread has a queue
  DWORD self = GetCurrentThreadId();
  HANDLE poster = win_test::StartThread([=] { PostThreadMessageA(self, WM_USER, 0, 0); });
  // With one handle, index 1 stands for input. The wait leaves the message in the queue, and the
  // PeekMessageA below removes it.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(win_test::JoinThread(poster));
  CloseHandle(never);
}

TEST(Threads, AThreadsWindowsAreDestroyedWhenItEnds) {
  MessageRecorder recorder({WM_DESTROY, WM_NCDESTROY});
  std::atomic<HWND> window{nullptr};
  DWORD thread_id = 0;
  HANDLE thread = win_test::StartThread([&] {
    window = recorder.Create("left behind");
    recorder.Create("child", WS_CHILD, window, 1);
    thread_id = GetCurrentThreadId();
  });
  ASSERT_TRUE(win_test::JoinThread(thread));
  EXPECT_FALSE(IsWindow(window));
  // Two windows with WM_DESTROY and WM_NCDESTROY each make four messages, although the thread
  // destroyed neither window itself.
  EXPECT_EQ(recorder.Take().size(), 4u);
  EXPECT_FALSE(PostThreadMessageA(thread_id, WM_USER, 0, 0));  // its queue is gone
}

// The section is tried from another thread, because its owner may enter again and would succeed.
TEST(Threads, CriticalSectionsAreRecursiveAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  std::atomic<int> other_got{-1};
  HANDLE other = win_test::StartThread([&] { other_got = TryEnterCriticalSection(&section); });
  ASSERT_TRUE(win_test::JoinThread(other));
  EXPECT_EQ(other_got, FALSE);
  // Entered twice, so it must be left twice before another thread can get it.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  other = win_test::StartThread([&] {
    other_got = TryEnterCriticalSection(&section);
    // Left by the thread that entered it, so the section is free when it is deleted.
    if (other_got) LeaveCriticalSection(&section);
  });
  ASSERT_TRUE(win_test::JoinThread(other));
  EXPECT_EQ(other_got, TRUE);
  DeleteCriticalSection(&section);
}

// Four threads adding 10000 each must give exactly 40000; a lost update would leave less.
// Decrement returns the new value, while the exchange, compare and add calls return the old one.
TEST(Threads, InterlockedOperations) {
  LONG volatile counter = 0;
  std::vector<HANDLE> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(win_test::StartThread([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&counter);
    }));
  }
  for (HANDLE thread : threads) ASSERT_TRUE(win_test::JoinThread(thread));
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(InterlockedDecrement(&counter), 39999);
  EXPECT_EQ(InterlockedExchange(&counter, 5), 39999);
  EXPECT_EQ(InterlockedCompareExchange(&counter, 9, 4), 5);  // not equal: unchanged
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(InterlockedCompareExchange(&counter, 9, 5), 5);
  EXPECT_EQ(counter, 9);
  EXPECT_EQ(InterlockedExchangeAdd(&counter, 3), 9);
  EXPECT_EQ(counter, 12);
}

}  // namespace
