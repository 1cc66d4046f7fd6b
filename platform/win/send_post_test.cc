// Posting and sending within a thread and across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win/window.h"
#include "testing/message_recorder.h"
#include "testing/test_eventually.h"

namespace {

using win_test::Delivery;
using win_test::JoinThread;
using win_test::MessageRecorder;
using win_test::Pump;
using win_test::Recorded;
using win_test::StartThread;

// Exercises posting and sending with real threads: a helper thread creates a window and runs a
// loop while the main thread posts and sends to it. Atomics and events fix the order in which
// messages arrive, so the recorded deliveries can be compared exactly. The recorder lists what
// reached the window procedure and whether it came posted, sent on the same thread or sent from
// another. Helper loops are ended by a WM_QUIT and joined before the records are checked.
constexpr UINT kPosted1 = WM_USER + 1;
constexpr UINT kPosted2 = WM_USER + 2;
constexpr UINT kSent = WM_USER + 3;
constexpr UINT kReply = WM_USER + 4;

// Blocks until a message sent from another thread waits in this thread's queue,
// without handling it.
void WaitForIncomingSend() {
  // A handled send would leave nothing to observe, so the tests depend on this wait leaving it in
  // the queue.
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_SENDMESSAGE), WAIT_OBJECT_0);
}

// Runs the thread's message loop until WM_QUIT.
void RunLoop() {
  MSG msg;
  // The comparison with 0 also ends the loop on -1, which a plain truth test would take for a
  // message.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    win_test::MarkDispatch(msg);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Holds the window's thread back until two posts and then a send are all waiting, so that its
// first GetMessageA has to choose between them.
TEST(SendPost, SentMessagesAreHandledBeforePostedOnesInsideGetMessage) {
  MessageRecorder recorder({kPosted1, kPosted2, kSent});
  HANDLE posted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  HANDLE ui = StartThread([&] {
    window = recorder.Create("ui");
    WaitForSingleObject(posted, INFINITE);
    WaitForIncomingSend();
    RunLoop();
    DestroyWindow(window);
  });
  ASSERT_TRUE(Eventually([&] { return window != nullptr; }));
  HWND hwnd = window;
  ASSERT_TRUE(PostMessageA(hwnd, kPosted1, 1, 0));
  ASSERT_TRUE(PostMessageA(hwnd, kPosted2, 2, 0));
  // Signalled only after both posts, so the send below is certain to be the last of the three to
  // arrive.
  SetEvent(posted);
  EXPECT_EQ(SendMessageA(hwnd, kSent, 3, 0), 0);
  // The thread is named before the close: once the window is gone it names none.
  const DWORD ui_thread = GetWindowThreadProcessId(hwnd, nullptr);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);  // DefWindowProc destroys, the loop goes on
  // Goes behind the WM_CLOSE in the same deque, so the window is closed before the loop ends.
  PostThreadMessageA(ui_thread, WM_QUIT, 0, 0);
  ASSERT_TRUE(JoinThread(ui));
  // The send arrived last but was handled first.
  std::vector<Recorded> expected = {{hwnd, kSent, 3, 0, Delivery::kSentOther},
                                    {hwnd, kPosted1, 1, 0, Delivery::kPosted},
                                    {hwnd, kPosted2, 2, 0, Delivery::kPosted}};
  EXPECT_EQ(recorder.Take(), expected);
  CloseHandle(posted);
}

// Each thread has a send outstanding to the other, which completes only if a waiting sender serves
// its own incoming sends.
TEST(SendPost, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  MessageRecorder recorder({kSent, kReply});
  HWND mine = recorder.Create("main");
  std::atomic<HWND> theirs{nullptr};
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  recorder.SetHandler([&](HWND hwnd, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // The other thread's window asks back while this thread waits for its answer.
    if (msg == kSent && hwnd == theirs) return SendMessageA(mine, kReply, w, 0) + 1;
    // The answers can be traced: 7 gives 70 directly, while kSent with 4 asks back, gets 40 and
    // returns 41.
    if (msg == kReply) return static_cast<LRESULT>(w) * 10;
    return std::nullopt;
  });
  HANDLE ui = StartThread([&] {
    theirs = recorder.Create("other");
    SetEvent(ready);
    // Both threads send at once as well: each serves the other while it waits.
    EXPECT_EQ(SendMessageA(mine, kReply, 7, 0), 70);
    RunLoop();
    DestroyWindow(theirs);
  });
  WaitForSingleObject(ready, INFINITE);
  // It does not matter whether the other thread is still in its own send or already in RunLoop, as
  // both serve this one.
  EXPECT_EQ(SendMessageA(theirs, kSent, 4, 0), 41);
  PostMessageA(theirs, WM_QUIT, 0, 0);
  ASSERT_TRUE(JoinThread(ui));
  int replies = 0;
  for (const Recorded& r : recorder.Take()) {
    if (r.message == kReply) {
      EXPECT_EQ(r.hwnd, mine);
      EXPECT_EQ(r.delivery, Delivery::kSentOther);
      ++replies;
    }
  }
  // One from the helper's direct send and one from inside its kSent handler.
  EXPECT_EQ(replies, 2);
  DestroyWindow(mine);
  CloseHandle(ready);
}

// Covers a send that is already queued when its window goes, either by DestroyWindow or because
// the thread ends with the window still open.
TEST(SendPost, SendToAWindowWhoseThreadGoesAwayReturnsZero) {
  enum class End { kDestroysTheWindow, kExits };
  for (End end : {End::kDestroysTheWindow, End::kExits}) {
    SCOPED_TRACE(end == End::kExits ? "thread exits" : "window destroyed");
    MessageRecorder recorder({kSent, WM_DESTROY});
    std::atomic<HWND> window{nullptr};
    HANDLE ui = StartThread([&] {
      window = recorder.Create("doomed");
      // Makes sure that the send is in the queue first; otherwise it could be refused at once for
      // a missing window, which is a different path.
      WaitForIncomingSend();
      if (end == End::kDestroysTheWindow) DestroyWindow(window);
    });
    ASSERT_TRUE(Eventually([&] { return window != nullptr; }));
    HWND hwnd = window;
    // Cleared so that the error checked below must come from this send.
    SetLastError(0);
    EXPECT_EQ(SendMessageA(hwnd, kSent, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    ASSERT_TRUE(JoinThread(ui));
    EXPECT_FALSE(IsWindow(hwnd));
    // WM_DESTROY is expected in both cases, so a thread's end has to destroy its windows too.
    std::vector<Recorded> expected = {{hwnd, WM_DESTROY, 0, 0, Delivery::kSent}};
    EXPECT_EQ(recorder.Take(), expected);  // the send never reached the procedure
  }
}

TEST(SendPost, RunOnWindowThreadRunsTheWorkThereAndNeverReachesTheProcedure) {
  // Recording WM_TK_RUN is what gives the empty list below its meaning: had the procedure seen
  // one, it would be listed.
  MessageRecorder recorder({WM_TK_RUN});
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> ui_thread{0};
  HANDLE ui = StartThread([&] {
    window = recorder.Create("worker");
    ui_thread = GetCurrentThreadId();
    RunLoop();
    DestroyWindow(window);
  });
  ASSERT_TRUE(Eventually([&] { return window != nullptr; }));
  DWORD ran_on = 0;
  // Capturing a local by reference works because the call returns only after the work has run.
  EXPECT_TRUE(RunOnWindowThread(window, [&] { ran_on = GetCurrentThreadId(); }));
  EXPECT_EQ(ran_on, ui_thread.load());
  // On the window's own thread the work runs at once.
  bool nested = false;
  // The inner call is already on the window's thread, so it takes the direct path; queueing it
  // would leave the thread waiting for itself.
  EXPECT_TRUE(RunOnWindowThread(window, [&] { RunOnWindowThread(window, [&] { nested = true; }); }));
  EXPECT_TRUE(nested);
  EXPECT_TRUE(recorder.Take().empty()) << "the procedure never sees the work";
  PostThreadMessageA(ui_thread, WM_QUIT, 0, 0);
  ASSERT_TRUE(JoinThread(ui));
  bool ran = false;
  SetLastError(0);
  // The window went with its thread, so the send fails with 0, which is not TRUE, and the work is
  // not run.
  EXPECT_FALSE(RunOnWindowThread(window, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// One handler plays three parts, chosen by wParam: 1 replies early, the other values report
// whether they arrived by an inter-thread send.
TEST(SendPost, TimeoutsRepliesAndInSendMessage) {
  MessageRecorder recorder({kSent});
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE replied = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  recorder.SetHandler([&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg != kSent) return std::nullopt;
    if (w == 1) {
      EXPECT_TRUE(InSendMessage());
      // From here the sender can continue with 77, though this handler is still running.
      ReplyMessage(77);
      EXPECT_EQ(InSendMessageEx(nullptr), ISMEX_SEND | ISMEX_REPLIED);
      // The sender goes on before this returns.
      EXPECT_EQ(WaitForSingleObject(replied, 10000), WAIT_OBJECT_0);
      // Dropped, since the send was completed by the reply; the sender sees 77, not 5.
      return 5;
    }
    return InSendMessage() ? 9 : 8;
  });
  HANDLE ui = StartThread([&] {
    window = recorder.Create("slow");
    // Keeps the thread away from its queue, so the 20 ms send below has to time out.
    WaitForSingleObject(release, INFINITE);
    RunLoop();
    DestroyWindow(window);
  });
  ASSERT_TRUE(Eventually([&] { return window != nullptr; }));
  HWND hwnd = window;

  DWORD_PTR result = 123;
  EXPECT_FALSE(SendMessageTimeoutA(hwnd, kSent, 0, 0, SMTO_NORMAL, 20, &result));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  SetEvent(release);
  EXPECT_EQ(SendMessageA(hwnd, kSent, 1, 0), 77);
  // Set only after the send has returned, while the handler is still waiting for it. If the reply
  // did not free the sender, the handler's wait would run out and fail.
  SetEvent(replied);
  // The thread has just served a send in its loop, so it does not count as hung and answers 9.
  EXPECT_TRUE(SendMessageTimeoutA(hwnd, kSent, 2, 0, SMTO_ABORTIFHUNG, 10000, &result));
  EXPECT_EQ(result, 9u);
  PostMessageA(hwnd, WM_QUIT, 0, 0);
  ASSERT_TRUE(JoinThread(ui));
  HWND local = recorder.Create("local");
  EXPECT_EQ(SendMessageA(local, kSent, 3, 0), 8);  // same thread: not an inter-thread send
  // The send that timed out was withdrawn.
  std::vector<Recorded> expected = {{hwnd, kSent, 1, 0, Delivery::kSentOther},
                                    {hwnd, kSent, 2, 0, Delivery::kSentOther},
                                    {local, kSent, 3, 0, Delivery::kSent}};
  EXPECT_EQ(recorder.Take(), expected);
  DestroyWindow(local);
  CloseHandle(release);
  CloseHandle(replied);
}

// The deque holds a thread message, one for other and one for child, in that order, so each filter
// below has to skip something to find its match.
TEST(SendPost, ThreadMessagesFiltersAndQuit) {
  MessageRecorder recorder({kPosted1, kPosted2});
  HWND frame = recorder.Create("frame");
  HWND child = recorder.Create("child", WS_CHILD, frame, 1);
  HWND other = recorder.Create("other");
  ASSERT_TRUE(PostMessageA(nullptr, kPosted1, 1, 2));  // to the thread
  ASSERT_TRUE(PostMessageA(other, kPosted2, 0, 0));
  ASSERT_TRUE(PostMessageA(child, kPosted2, 3, 0));
  PostQuitMessage(5);

  MSG msg;
  // A window filter takes that window's and its children's messages only.
  ASSERT_TRUE(PeekMessageA(&msg, frame, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, child);
  // The filter value -1 picks messages without a window.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(intptr_t{-1}), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, kPosted1);
  EXPECT_EQ(DispatchMessageA(&msg), 0);  // no window: nothing is called
  // Equal bounds select a single message number; the two matches come out in posting order, other
  // before child. The child's message is still there because the first peek did not remove it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, kPosted2, kPosted2, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, other);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, kPosted2, kPosted2, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, child);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);  // WM_QUIT comes after the posts
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);
  // The quit was used up by the GetMessageA above, so nothing is left.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(recorder.Take().empty());

  DestroyWindow(other);
  // A destroyed window gives -1 at once instead of waiting for a message that cannot come.
  EXPECT_EQ(GetMessageA(&msg, other, 0, 0), -1);
  EXPECT_FALSE(PostThreadMessageA(0xFFFFFF, kPosted1, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  DestroyWindow(frame);
}

// A second message is posted behind each key, so a character added at the back of the deque would
// come out in the wrong order.
TEST(SendPost, TranslateMessagePostsTheCharacterNext) {
  MessageRecorder recorder({WM_CHAR, kPosted1});
  HWND hwnd = recorder.Create("keys");
  struct Case {
    WPARAM key;
    std::vector<int> held;
    int character;  // 0: none
  };
  const Case cases[] = {
      {'A', {}, 'a'},         {'A', {VK_SHIFT}, 'A'},  {'C', {VK_CONTROL}, 3},
      {'1', {VK_SHIFT}, '!'}, {VK_RETURN, {}, '\r'},   {VK_ESCAPE, {}, 0x1B},
      {VK_F2, {}, 0},         {VK_OEM_MINUS, {}, '-'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    BYTE keys[256] = {};
    // The high bit marks a key as held, which GetKeyState reports as a negative value.
    for (int held : c.held) keys[held] = 0x80;
    SetKeyboardState(keys);
    PostMessageA(hwnd, WM_KEYDOWN, c.key, 1);
    PostMessageA(hwnd, kPosted1, 0, 0);
    MSG msg;
    // Takes the key alone, leaving kPosted1 queued. Translating then makes the deque WM_CHAR,
    // kPosted1, and Pump delivers them in that order.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    TranslateMessage(&msg);
    Pump();
    std::vector<Recorded> expected;
    // For a key without a character, such as VK_F2, the following message must arrive alone.
    if (c.character) {
      expected.push_back({hwnd, WM_CHAR, static_cast<WPARAM>(c.character), 1, Delivery::kPosted});
    }
    expected.push_back({hwnd, kPosted1, 0, 0, Delivery::kPosted});
    EXPECT_EQ(recorder.Take(), expected);
  }
  BYTE none[256] = {};
  // Releases the keys again, as the state would otherwise outlast this test on the thread.
  SetKeyboardState(none);
  DestroyWindow(hwnd);
}

}  // namespace
