// Modal loops: the owner is disabled meanwhile, the thread's other windows and
// other threads' sends are served, and the loop ends on done(), on quit or when
// the modal window goes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

using win_test::Delivery;
using win_test::JoinThread;
using win_test::MessageRecorder;
using win_test::Recorded;
using win_test::StartThread;

constexpr UINT kWork = WM_USER + 10;
constexpr UINT kFinish = WM_USER + 11;

TEST(ModalLoop, DisablesTheOwnerAndKeepsTheThreadsOtherWindowsWorking) {
  MessageRecorder recorder({kWork, kFinish, WM_ENABLE});
  HWND owner = recorder.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND other = recorder.Create("other", WS_OVERLAPPED);
  HWND modal = recorder.Create("modal", WS_POPUP | WS_VISIBLE, owner);
  bool finished = false;
  bool owner_enabled_inside = true;
  recorder.SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kFinish) {
      owner_enabled_inside = IsWindowEnabled(owner);
      finished = true;
    }
    return std::nullopt;
  });
  HANDLE helper = nullptr;
  std::vector<HWND> announced;
  // The hook answers later from another thread: work for the other window, posted
  // and sent, then the message that ends the loop.
  SetModalHook([&](HWND hwnd) {
    announced.push_back(hwnd);
    helper = StartThread([=] {
      PostMessageA(other, kWork, 1, 0);
      SendMessageA(other, kWork, 2, 0);
      PostMessageA(hwnd, kFinish, 0, 0);
    });
  });
  recorder.Take();
  AnnounceModal(modal);
  auto mark_posted = [](MSG& msg) {
    win_test::MarkDispatch(msg);
    return false;  // not handled here: the loop dispatches it
  };
  EXPECT_EQ(RunModalLoop(
                modal, owner, [&] { return finished; }, mark_posted),
            1);
  SetModalHook(nullptr);
  ASSERT_TRUE(JoinThread(helper));

  EXPECT_EQ(announced, std::vector<HWND>{modal});
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  std::vector<Recorded> expected = {{owner, WM_ENABLE, FALSE, 0, Delivery::kSent},
                                    {other, kWork, 1, 0, Delivery::kPosted},
                                    {other, kWork, 2, 0, Delivery::kSentOther},
                                    {modal, kFinish, 0, 0, Delivery::kPosted},
                                    {owner, WM_ENABLE, TRUE, 0, Delivery::kSent}};
  std::vector<Recorded> seen = recorder.Take();
  // Posting and sending from the helper may reach the thread in either order.
  if (seen.size() == expected.size() && seen[1].wparam == 2) std::swap(seen[1], seen[2]);
  EXPECT_EQ(seen, expected);
  DestroyWindow(owner);
  DestroyWindow(other);
}

TEST(ModalLoop, EndsWhenASendFromAnotherThreadSetsDone) {
  MessageRecorder recorder({kFinish});
  HWND modal = recorder.Create("modal", WS_POPUP | WS_VISIBLE);
  bool finished = false;
  recorder.SetHandler([&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kFinish) finished = true;
    return std::nullopt;
  });
  // Nothing is posted after the send, so the loop must look at done() after it.
  HANDLE helper = StartThread([=] { SendMessageA(modal, kFinish, 0, 0); });
  EXPECT_EQ(RunModalLoop(modal, nullptr, [&] { return finished; }), 1);
  ASSERT_TRUE(JoinThread(helper));
  DestroyWindow(modal);
}

TEST(ModalLoop, EndsOnQuitAndWhenTheModalWindowIsDestroyed) {
  MessageRecorder recorder;
  HWND owner = recorder.Create("owner");
  EnableWindow(owner, FALSE);
  HWND modal = recorder.Create("modal", WS_POPUP | WS_VISIBLE, owner);
  PostQuitMessage(3);
  EXPECT_EQ(RunModalLoop(modal, owner, [] { return false; }), -1);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);  // the quit was posted again
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(IsWindowEnabled(owner));  // it was disabled before, so it stays

  PostMessageA(modal, WM_CLOSE, 0, 0);
  EXPECT_EQ(RunModalLoop(modal, owner, [] { return false; }), 0);
  EXPECT_FALSE(IsWindow(modal));
  DestroyWindow(owner);
}

}  // namespace
