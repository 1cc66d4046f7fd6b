// Window text, fields and properties; show state, position and size; enabled
// state, focus and activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

// Drives the window functions through their public calls and checks both the results and the
// messages that arrive. Each test makes a MessageRecorder for the messages it cares about, creates
// windows from it, and calls Take to empty the record before the step under test, so creation
// messages do not count. Expected values rest on the recorder's window defaults, such as the frame
// at (10, 20) and 300 by 200 in size. The two casts here put handles into the form that message
// parameters and window longs have.
WPARAM W(HWND hwnd) { return reinterpret_cast<WPARAM>(hwnd); }
LPARAM L(HWND hwnd) { return reinterpret_cast<LPARAM>(hwnd); }

// Text is set once and read back through buffers of several sizes, to show where the cut falls
// when a character takes two bytes.
TEST(WindowText, KeptByDefWindowProcAndCutWithoutSplittingUtf8) {
  MessageRecorder recorder({WM_SETTEXT, WM_GETTEXT});
  HWND hwnd = recorder.Create("start");
  recorder.Take();
  ASSERT_TRUE(SetWindowTextA(hwnd, "h\xC3\xA9llo"));  // "héllo", é is two bytes
  // The length is in bytes: 1 for h, 2 for é and 3 for llo. WM_GETTEXTLENGTH is not among the
  // recorded messages, so this call adds nothing to the count below.
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 6);
  struct Case {
    int buffer;
    const char* expected;
  };
  // A buffer of 3 has room for two bytes and the terminator, which would split é, so only "h" is
  // expected. A buffer of 4 has room for all of é.
  for (const Case& c :
       {Case{1, ""}, Case{2, "h"}, Case{3, "h"}, Case{4, "h\xC3\xA9"}, Case{100, "h\xC3\xA9llo"}}) {
    char text[100];
    int copied = GetWindowTextA(hwnd, text, c.buffer);
    EXPECT_EQ(std::string(text), c.expected) << "buffer " << c.buffer;
    EXPECT_EQ(copied, static_cast<int>(std::string(c.expected).size()));
  }
  std::vector<Recorded> seen = recorder.Take();
  // One WM_SETTEXT and five WM_GETTEXT, one for each case in the loop.
  ASSERT_EQ(seen.size(), 6u);  // the text functions go through the messages
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_SETTEXT));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_GETTEXT));
  DestroyWindow(hwnd);
}

TEST(WindowFields, LongsStylesExtraBytesAndProperties) {
  MessageRecorder recorder({WM_STYLECHANGING, WM_STYLECHANGED});
  HWND parent = recorder.Create("parent");
  HWND hwnd = recorder.Create("child", WS_CHILD, parent, 42);
  recorder.Take();
  // The 42 given at creation comes back as the id, because a child's menu argument is its id.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_ID), 42);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_HWNDPARENT), L(parent));
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_ID, 43), 42);
  EXPECT_EQ(GetDlgCtrlID(hwnd), 43);

  // A style change is announced before and after; the window may adjust it.
  recorder.SetHandler([](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // The handler edits the STYLESTRUCT in place, and SetStyle stores whatever styleNew holds
    // after the send.
    if (msg == WM_STYLECHANGING) reinterpret_cast<STYLESTRUCT*>(l)->styleNew |= WS_TABSTOP;
    return std::nullopt;
  });
  // The return value is the style from before the change. The next line shows that the stored
  // style includes the bit the handler added.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWL_STYLE, WS_CHILD | WS_BORDER), static_cast<LONG>(WS_CHILD));
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), static_cast<LONG>(WS_CHILD | WS_BORDER | WS_TABSTOP));
  std::vector<Recorded> seen = recorder.Take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_STYLECHANGING));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_STYLECHANGED));
  EXPECT_EQ(seen[1].wparam, static_cast<WPARAM>(GWL_STYLE));

  // The recording class has 16 extra bytes: two pointer-sized slots.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, 8, 0x1122334455), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), 0x1122334455);
  // The value was stored at 8 in little-endian order as 55 44 33 22 11 00 00 00, so the LONG at 12
  // reads 0x11.
  EXPECT_EQ(GetWindowLongA(hwnd, 12), 0x11);
  // 9 + 8 = 17 runs one byte past the 16 extra bytes. The 0 alone would not prove a failure, so
  // the last error is checked as well.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 9), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongA(hwnd, GWLP_WNDPROC), 0);  // a procedure does not fit a LONG
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  int data = 0;
  EXPECT_TRUE(SetPropA(hwnd, "Model", &data));
  // Stored by atom here, then found both by the string "#7" and by the atom.
  EXPECT_TRUE(SetPropA(hwnd, MAKEINTATOM(7), &recorder));
  EXPECT_EQ(GetPropA(hwnd, "MODEL"), &data);  // names ignore case
  EXPECT_EQ(GetPropA(hwnd, "Mode"), nullptr);  // but not a letter more or less
  EXPECT_EQ(GetPropA(hwnd, "Models"), nullptr);
  EXPECT_EQ(GetPropA(hwnd, "#7"), &recorder);  // an atom's name is its number
  EXPECT_EQ(GetPropA(hwnd, MAKEINTATOM(7)), &recorder);
  EXPECT_EQ(RemovePropA(hwnd, "model"), &data);
  EXPECT_EQ(GetPropA(hwnd, "Model"), nullptr);
  // Destroying the parent takes the child with it, so hwnd needs no call of its own.
  DestroyWindow(parent);
}

TEST(WindowPosition, ShowStatesSendTheirMessagesAndKeepTheRectangle) {
  MessageRecorder recorder({WM_SHOWWINDOW, WM_SIZE, WM_MOVE, WM_ACTIVATE});
  HWND hwnd = recorder.Create("frame");
  HWND child = recorder.Create("child", WS_CHILD | WS_VISIBLE, hwnd, 1);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  recorder.Take();

  // ShowWindow returns whether the window was visible before, hence FALSE for the first show. The
  // SW_HIDE at the end of the test returns TRUE for the same reason.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  std::vector<Recorded> expected = {{hwnd, WM_SHOWWINDOW, TRUE, 0, Delivery::kSent},
                                    {hwnd, WM_ACTIVATE, WA_ACTIVE, 0, Delivery::kSent}};
  std::vector<Recorded> seen = recorder.Take();
  // Showing may send further messages, so only the first two are compared. The size is asserted
  // first because seen[1] is written next.
  ASSERT_GE(seen.size(), 2u);
  seen[1].lparam = 0;  // the window active before, whichever it was
  seen.resize(2);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetForegroundWindow(), hwnd);

  ShowWindow(hwnd, SW_MAXIMIZE);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_TRUE(IsZoomed(hwnd));
  // The maximised frame is expected to fill a 1024 by 768 screen.
  EXPECT_EQ(rect.right - rect.left, 1024);
  EXPECT_EQ(rect.bottom - rect.top, 768);
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_FALSE(IsZoomed(hwnd));
  ShowWindow(hwnd, SW_RESTORE);  // back to maximised, where it was minimised from
  EXPECT_TRUE(IsZoomed(hwnd));
  // The second restore leaves the maximised state and returns to the rectangle from creation,
  // which neither earlier state may overwrite.
  ShowWindow(hwnd, SW_RESTORE);
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right - rect.left, 300);
  std::vector<Recorded> sizes;
  for (const Recorded& r : recorder.Take()) {
    // Moves and activations are mixed in with the sizes, so only WM_SIZE is kept for the
    // comparison.
    if (r.message == WM_SIZE) sizes.push_back(r);
  }
  // One entry for each of the four state changes. Minimising reports a size of 0, and the restore
  // after it reports maximised, not restored.
  std::vector<Recorded> expected_sizes = {
      {hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1024, 768), Delivery::kSent},
      {hwnd, WM_SIZE, SIZE_MINIMIZED, 0, Delivery::kSent},
      {hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1024, 768), Delivery::kSent},
      {hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200), Delivery::kSent}};
  EXPECT_EQ(sizes, expected_sizes);

  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_NE(GetActiveWindow(), hwnd);
  DestroyWindow(hwnd);
}

TEST(WindowPosition, SetWindowPosReportsOnlyWhatChanged) {
  MessageRecorder recorder({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
  HWND frame = recorder.Create("frame");
  HWND child = recorder.Create("child", WS_CHILD | WS_VISIBLE, frame, 1);
  recorder.Take();
  // SWP_NOSIZE makes the two zeros meaningless, so the child moves without shrinking and WM_MOVE
  // comes with no WM_SIZE.
  ASSERT_TRUE(SetWindowPos(child, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  std::vector<Recorded> seen = recorder.Take();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_WINDOWPOSCHANGING));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_WINDOWPOSCHANGED));
  EXPECT_EQ(seen[2], (Recorded{child, WM_MOVE, 0, MAKELPARAM(5, 6), Delivery::kSent}));

  // The position is the same as before and only the size differs, so the third message is now
  // WM_SIZE and no WM_MOVE is sent.
  ASSERT_TRUE(MoveWindow(child, 5, 6, 50, 40, TRUE));
  seen = recorder.Take();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2],
            (Recorded{child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 40), Delivery::kSent}));

  RECT rect;
  GetWindowRect(child, &rect);  // screen coordinates: the frame is at (10, 20)
  // The child's (5, 6) is relative to the frame: 10 + 5 = 15 and 20 + 6 = 26.
  EXPECT_EQ(rect.left, 15);
  EXPECT_EQ(rect.top, 26);
  GetClientRect(child, &rect);
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 40);
  POINT pt{1, 2};
  ClientToScreen(child, &pt);
  // The child's origin (15, 26) plus the point (1, 2) gives (16, 28). Taking off the frame's left
  // edge of 10 then leaves 6.
  EXPECT_EQ(pt.x, 16);
  EXPECT_EQ(pt.y, 28);
  ScreenToClient(frame, &pt);
  EXPECT_EQ(pt.x, 6);
  POINT pts[1] = {{0, 0}};
  // The return value packs the offset that was added to each point, x in the low word and y in the
  // high word.
  EXPECT_EQ(MapWindowPoints(child, frame, pts, 1), MAKELONG(5, 6));
  EXPECT_EQ(pts[0].x, 5);
  DestroyWindow(frame);
}

TEST(Focus, MovesWithKillAndSetFocusAndLeavesDisabledWindows) {
  MessageRecorder recorder({WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE});
  HWND frame = recorder.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND first = recorder.Create("first", WS_CHILD | WS_VISIBLE, frame, 1);
  HWND second = recorder.Create("second", WS_CHILD | WS_VISIBLE, frame, 2);
  EXPECT_EQ(GetFocus(), frame);  // activation gave the frame the focus
  SetFocus(first);
  recorder.Take();

  // SetFocus returns the window that had the focus. Each message names the other window: the loser
  // is told who gains and the gainer is told who lost.
  EXPECT_EQ(SetFocus(second), first);
  std::vector<Recorded> expected = {{first, WM_KILLFOCUS, W(second), 0, Delivery::kSent},
                                    {second, WM_SETFOCUS, W(first), 0, Delivery::kSent}};
  EXPECT_EQ(recorder.Take(), expected);

  EXPECT_FALSE(EnableWindow(second, FALSE));
  EXPECT_FALSE(IsWindowEnabled(second));
  // Disabling the focused window leaves the thread without a focus instead of passing it to the
  // frame or a sibling.
  EXPECT_EQ(GetFocus(), nullptr);
  expected = {{second, WM_KILLFOCUS, 0, 0, Delivery::kSent},
              {second, WM_ENABLE, FALSE, 0, Delivery::kSent}};
  EXPECT_EQ(recorder.Take(), expected);
  EXPECT_TRUE(EnableWindow(second, TRUE));
  // EnableWindow returns whether the window was disabled before, so the first call gives TRUE and
  // this one FALSE.
  EXPECT_FALSE(EnableWindow(second, TRUE));  // no change, no message
  // Two calls but one message, the WM_ENABLE from the call that changed something.
  EXPECT_EQ(recorder.Take().size(), 1u);
  DestroyWindow(frame);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
