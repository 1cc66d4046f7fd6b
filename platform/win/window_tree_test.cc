// Creation and destruction order, the window tree, enumeration order and stale
// handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

LPARAM L(HWND hwnd) { return reinterpret_cast<LPARAM>(hwnd); }

TEST(WindowLifetime, CreationSendsItsMessagesInOrderAndNotifiesTheParent) {
  MessageRecorder recorder(
      {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW});
  HWND parent = recorder.Create("parent", WS_OVERLAPPED);
  // Drops the messages from creating the parent, so that the next list starts with the child's.
  recorder.Take();
  HWND child = recorder.Create("child", WS_CHILD, parent, 7);
  ASSERT_NE(child, nullptr);
  std::vector<Recorded> seen = recorder.Take();
  // Five and not six: this child lacks WS_VISIBLE, so WM_SHOWWINDOW, though listed above, must not
  // appear.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_CREATE));
  // The size 300 by 200 and the position 10,20 are not passed in this test; they come from the
  // recorder's Create.
  EXPECT_EQ(seen[2],
            (Recorded{child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200), Delivery::kSent}));
  EXPECT_EQ(seen[3], (Recorded{child, WM_MOVE, 0, MAKELPARAM(10, 20), Delivery::kSent}));
  // The notification goes to the parent. Its wParam holds WM_CREATE in the low word and the
  // child's id, 7, in the high word.
  EXPECT_EQ(seen[4], (Recorded{parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7), L(child),
                               Delivery::kSent}));

  // WS_EX_NOPARENTNOTIFY keeps the parent out of it; WS_VISIBLE shows the window.
  HWND quiet = recorder.Create("quiet", kChild, parent, 8, WS_EX_NOPARENTNOTIFY);
  seen = recorder.Take();
  // Again five, but a different set: WM_PARENTNOTIFY drops out and WM_SHOWWINDOW takes its place
  // at the end.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[4], (Recorded{quiet, WM_SHOWWINDOW, TRUE, 0, Delivery::kSent}));
  EXPECT_EQ(GetWindowTextLengthA(quiet), 5);
  DestroyWindow(parent);
}

TEST(WindowLifetime, CreateFailsWhenWmCreateAnswersMinusOne) {
  MessageRecorder recorder({WM_CREATE, WM_DESTROY, WM_NCDESTROY});
  HWND parent = recorder.Create("parent");
  // Create returns null for the refused window, so its handle can only be learned inside the
  // handler.
  HWND refused = nullptr;
  recorder.SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CREATE && hwnd != parent) {
      refused = hwnd;
      // An answer of -1 to WM_CREATE makes the creation fail.
      return -1;
    }
    // An empty optional gives no answer of the test's own for the message.
    return std::nullopt;
  });
  recorder.Take();
  EXPECT_EQ(recorder.Create("refused", WS_CHILD, parent, 1), nullptr);
  // A window refused at WM_CREATE still gets WM_DESTROY and WM_NCDESTROY, so a procedure can
  // release what it had set up.
  std::vector<Recorded> expected = {{refused, WM_CREATE, 0, 0, Delivery::kSent},
                                    {refused, WM_DESTROY, 0, 0, Delivery::kSent},
                                    {refused, WM_NCDESTROY, 0, 0, Delivery::kSent}};
  std::vector<Recorded> seen = recorder.Take();
  // Must stop the test on a mismatch, because the next line writes to the first element.
  ASSERT_EQ(seen.size(), 3u);
  seen[0].lparam = 0;  // the CREATESTRUCTA address
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsWindow(refused));
  // The refused child must also have left its parent's list of children.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  DestroyWindow(parent);
}

TEST(WindowLifetime, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  MessageRecorder recorder({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY});
  HWND top = recorder.Create("top");
  HWND a = recorder.Create("a", kChild, top, 1);
  HWND a1 = recorder.Create("a1", kChild, a, 11);
  HWND b = recorder.Create("b", kChild, top, 2);
  // This popup is owned by top and is not its child, yet it has to be destroyed along with it.
  HWND owned = recorder.Create("owned", WS_POPUP, top);
  recorder.Take();
  // Set only so that the KillTimer call further down can show that the timer went away with its
  // window.
  SetTimer(a1, 1, 100, nullptr);

  ASSERT_TRUE(DestroyWindow(top));
  // The owned popup goes first and completely. Then WM_DESTROY runs from top down through a, a1
  // and b, and WM_NCDESTROY runs back up, with a1 before a and top last. WM_PARENTNOTIFY is
  // recorded too, so its absence shows that children destroyed with their parent do not announce
  // it.
  std::vector<Recorded> expected = {
      {owned, WM_DESTROY, 0, 0, Delivery::kSent}, {owned, WM_NCDESTROY, 0, 0, Delivery::kSent},
      {top, WM_DESTROY, 0, 0, Delivery::kSent},   {a, WM_DESTROY, 0, 0, Delivery::kSent},
      {a1, WM_DESTROY, 0, 0, Delivery::kSent},    {b, WM_DESTROY, 0, 0, Delivery::kSent},
      {a1, WM_NCDESTROY, 0, 0, Delivery::kSent},  {a, WM_NCDESTROY, 0, 0, Delivery::kSent},
      {b, WM_NCDESTROY, 0, 0, Delivery::kSent},   {top, WM_NCDESTROY, 0, 0, Delivery::kSent},
  };
  EXPECT_EQ(recorder.Take(), expected);
  for (HWND hwnd : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(hwnd));
  // The kill fails because destroying a1 already removed its timer.
  EXPECT_FALSE(KillTimer(a1, 1));

  // Destroying a child alone tells its parent first.
  HWND parent = recorder.Create("parent");
  HWND child = recorder.Create("child", kChild, parent, 5);
  recorder.Take();
  DestroyWindow(child);
  // Unlike in the case above, the parent is still alive and is told before the child gets
  // WM_DESTROY.
  std::vector<Recorded> child_only = {
      {parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 5), L(child), Delivery::kSent},
      {child, WM_DESTROY, 0, 0, Delivery::kSent},
      {child, WM_NCDESTROY, 0, 0, Delivery::kSent}};
  EXPECT_EQ(recorder.Take(), child_only);
  DestroyWindow(parent);
}

// Collects the windows an enumeration reports, keeping only the given ones (other
// tests' windows may exist too).
struct Collected {
  std::vector<HWND> keep;
  std::vector<HWND> seen;
  // Static so that it can serve as a plain callback pointer. The object travels in lparam instead,
  // and must outlive the enumeration.
  static BOOL CALLBACK Add(HWND hwnd, LPARAM lparam) {
    auto* self = reinterpret_cast<Collected*>(lparam);
    for (HWND k : self->keep) {
      if (k == hwnd) self->seen.push_back(hwnd);
    }
    // TRUE keeps the enumeration going; FALSE would end it early.
    return TRUE;
  }
};

TEST(WindowTree, EnumerationFollowsZOrderAndChildOrder) {
  MessageRecorder recorder;
  HWND t1 = recorder.Create("t1");
  HWND t2 = recorder.Create("t2");
  HWND t3 = recorder.Create("t3");
  Collected tops{{t1, t2, t3}, {}};
  EnumWindows(&Collected::Add, reinterpret_cast<LPARAM>(&tops));
  // A new top-level window goes on top, so the order is the reverse of creation.
  EXPECT_EQ(tops.seen, (std::vector<HWND>{t3, t2, t1}));

  SetActiveWindow(t1);  // activation brings a window to the top
  tops.seen.clear();
  EnumWindows(&Collected::Add, reinterpret_cast<LPARAM>(&tops));
  // Only t1 moves; t3 and t2 keep their order relative to each other.
  EXPECT_EQ(tops.seen, (std::vector<HWND>{t1, t3, t2}));

  // Unlike top-level windows, new children go below their siblings, so they are listed in the
  // order of creation.
  HWND a = recorder.Create("a", kChild, t1, 1);
  HWND a1 = recorder.Create("a1", kChild, a, 11);
  HWND a2 = recorder.Create("a2", kChild, a, 12);
  HWND b = recorder.Create("b", kChild, t1, 2);
  HWND b1 = recorder.Create("b1", kChild, b, 21);
  Collected children{{a, a1, a2, b, b1}, {}};
  EnumChildWindows(t1, &Collected::Add, reinterpret_cast<LPARAM>(&children));
  // Each child is followed by its own children before the next sibling, so a1 and a2 come ahead of
  // b.
  EXPECT_EQ(children.seen, (std::vector<HWND>{a, a1, a2, b, b1}));

  EXPECT_EQ(GetWindow(t1, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  // b was created last among the children of t1 and is at the bottom, so nothing follows it.
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetDlgItem(t1, 2), b);
  EXPECT_EQ(GetDlgItem(t1, 21), nullptr);  // only direct children
  EXPECT_EQ(GetDlgCtrlID(a2), 12);
  // The search starts after a1, so a2 is the first match, although a1 has the same class.
  EXPECT_EQ(FindWindowExA(a, a1, MessageRecorder::ClassName(), nullptr), a2);
  EXPECT_EQ(FindWindowA("tkrecordingwindow", "t2"), t2);  // class names ignore case
  EXPECT_EQ(FindWindowA(nullptr, "T2"), nullptr);         // titles do not
  for (HWND hwnd : {t1, t2, t3}) DestroyWindow(hwnd);
}

TEST(WindowTree, ParentsOwnersAndAncestors) {
  MessageRecorder recorder;
  HWND frame = recorder.Create("frame");
  HWND child = recorder.Create("child", kChild, frame, 1);
  HWND grandchild = recorder.Create("grandchild", kChild, child, 2);
  // Created with grandchild as the given window, but the table below expects frame as its owner: a
  // child window cannot own, so its root takes over.
  HWND popup = recorder.Create("popup", WS_POPUP, grandchild);  // owner: the root
  HWND owned = recorder.Create("owned", WS_OVERLAPPED, frame);
  HWND desktop = GetDesktopWindow();

  struct Case {
    HWND hwnd;
    HWND parent, ga_parent, ga_root, ga_root_owner, owner;
  };
  // popup and owned both belong to frame but differ in WS_POPUP. GetParent and GA_ROOTOWNER follow
  // the owner for popup only, while GW_OWNER reports it for both.
  const Case cases[] = {
      {child, frame, frame, frame, frame, nullptr},
      {grandchild, child, child, frame, frame, nullptr},
      {popup, frame, desktop, popup, frame, frame},
      {owned, nullptr, desktop, owned, owned, frame},
      {frame, nullptr, desktop, frame, frame, nullptr},
  };
  for (const Case& c : cases) {
    // Names the window in any failure message, since all cases share the same expectations.
    SCOPED_TRACE(testing::Message() << "window " << c.hwnd);
    EXPECT_EQ(GetParent(c.hwnd), c.parent);
    EXPECT_EQ(GetAncestor(c.hwnd, GA_PARENT), c.ga_parent);
    EXPECT_EQ(GetAncestor(c.hwnd, GA_ROOT), c.ga_root);
    EXPECT_EQ(GetAncestor(c.hwnd, GA_ROOTOWNER), c.ga_root_owner);
    EXPECT_EQ(GetWindow(c.hwnd, GW_OWNER), c.owner);
  }
  EXPECT_TRUE(IsChild(frame, grandchild));
  EXPECT_FALSE(IsChild(frame, popup));  // owned, not a child

  // SetParent moves a window and refuses to make a window its own descendant.
  EXPECT_EQ(SetParent(grandchild, frame), child);
  // SetParent puts the moved window on top, ahead of the child that was there before.
  EXPECT_EQ(GetWindow(frame, GW_CHILD), grandchild);
  // grandchild is now directly under frame, so its parent chain reaches frame and the call is
  // refused.
  EXPECT_EQ(SetParent(frame, grandchild), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  RECT desk;
  GetWindowRect(desktop, &desk);
  EXPECT_EQ(desk.right, 1024);
  EXPECT_EQ(desk.bottom, 768);
  DestroyWindow(frame);
  // Destroying the frame takes its owned windows with it, whether or not they have WS_POPUP.
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(IsWindow(owned));
}

TEST(WindowTree, StaleAndMadeUpHandlesFailWithInvalidWindowHandle) {
  MessageRecorder recorder;
  // Two kinds of bad handle are covered: one that was valid until its window was destroyed, and
  // one that was never given out.
  HWND stale = recorder.Create("gone");
  DestroyWindow(stale);
  HWND made_up = reinterpret_cast<HWND>(uintptr_t{0x1234});
  char buffer[16];
  RECT rect;
  struct Call {
    const char* name;
    // Results of different types are turned into one integer, where 0 stands for failure. Handle
    // results are compared with null first.
    std::function<intptr_t(HWND)> call;
  };
  // The lambdas with a reference capture write to buffer and rect above, so both must outlive this
  // array.
  const Call calls[] = {
      {"GetParent", [](HWND h) { return intptr_t(GetParent(h) != nullptr); }},
      {"SetWindowTextA", [](HWND h) { return intptr_t(SetWindowTextA(h, "x")); }},
      {"GetWindowTextA", [&](HWND h) { return intptr_t(GetWindowTextA(h, buffer, 16)); }},
      {"GetClassNameA", [&](HWND h) { return intptr_t(GetClassNameA(h, buffer, 16)); }},
      {"GetWindowLongPtrA", [](HWND h) { return intptr_t(GetWindowLongPtrA(h, GWL_STYLE)); }},
      {"SetWindowLongPtrA",
       [](HWND h) { return intptr_t(SetWindowLongPtrA(h, GWLP_USERDATA, 1)); }},
      {"ShowWindow", [](HWND h) { return intptr_t(ShowWindow(h, SW_SHOW)); }},
      {"GetWindowRect", [&](HWND h) { return intptr_t(GetWindowRect(h, &rect)); }},
      {"SendMessageA", [](HWND h) { return intptr_t(SendMessageA(h, WM_USER, 0, 0)); }},
      {"PostMessageA", [](HWND h) { return intptr_t(PostMessageA(h, WM_USER, 0, 0)); }},
      {"SetTimer", [](HWND h) { return intptr_t(SetTimer(h, 1, 10, nullptr)); }},
      {"DestroyWindow", [](HWND h) { return intptr_t(DestroyWindow(h)); }},
      {"SetFocus", [](HWND h) { return intptr_t(SetFocus(h) != nullptr); }},
      {"EnableWindow", [](HWND h) { return intptr_t(EnableWindow(h, FALSE)); }},
      {"SetPropA", [](HWND h) { return intptr_t(SetPropA(h, "p", h)); }},
  };
  for (HWND hwnd : {stale, made_up}) {
    EXPECT_FALSE(IsWindow(hwnd));
    for (const Call& call : calls) {
      // Cleared each time so that the code checked below must come from this call and not from the
      // one before.
      SetLastError(0);
      EXPECT_EQ(call.call(hwnd), 0) << call.name;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << call.name;
    }
  }
}

TEST(WindowClasses, RegistrationAndSuperclassing) {
  // The window procedure below must be a plain function pointer and cannot capture, so what it
  // uses is static.
  static WNDPROC base_proc = nullptr;
  static int derived_calls;
  // A static keeps its value between runs, so the count is reset in case the test is repeated in
  // one process.
  derived_calls = 0;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  // These 8 bytes per window are what the index checks near the end of the test rely on.
  wc.cbWndExtra = 8;
  wc.lpszClassName = "TkBaseClass";
  ATOM atom = RegisterClassExA(&wc);
  ASSERT_NE(atom, 0);
  // Differs from the registered name only in case, so it must be refused as a duplicate.
  wc.lpszClassName = "tkbaseCLASS";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  ASSERT_EQ(GetClassInfoExA(nullptr, "TkBaseClass", &info), atom);
  // Has to be saved before a window of the derived class exists, because the new procedure calls
  // it from the first message on.
  base_proc = info.lpfnWndProc;
  // Only the name and the procedure are replaced. The rest, including the extra bytes, is carried
  // over from the base class.
  info.lpszClassName = "TkDerivedClass";
  info.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_NCCREATE) ++derived_calls;
    return CallWindowProcA(base_proc, hwnd, msg, w, l);
  };
  ASSERT_NE(RegisterClassExA(&info), 0);

  HWND hwnd = CreateWindowExA(0, "TkDerivedClass", "derived", 0, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // WM_NCCREATE arrives once per window, so a count of 1 shows that the derived procedure was in
  // place from the start of creation.
  EXPECT_EQ(derived_calls, 1);
  char text[16];
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 7);  // the base procedure kept the text
  EXPECT_STREQ(text, "derived");
  EXPECT_EQ(GetClassNameA(hwnd, text, sizeof text), 14);
  EXPECT_STREQ(text, "TkDerivedClass");
  // Offset 0 reads bytes 0 to 7, which just fits and starts out as zero.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 0), 0);  // the extra bytes came along
  // Offset 1 would need bytes 1 to 8, one past the 8 available. It also returns 0, so the error
  // code is what shows the failure.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  // A class cannot be removed while a window uses it. The same call succeeds once that window is
  // destroyed.
  EXPECT_FALSE(UnregisterClassA("TkDerivedClass", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassA("TkDerivedClass", nullptr));
  // With the class gone, its name can no longer be used to create a window.
  EXPECT_EQ(
      CreateWindowExA(0, "TkDerivedClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // Removes the base class as well, so that the name is free if the test runs again.
  EXPECT_TRUE(UnregisterClassA("TkBaseClass", nullptr));
}

}  // namespace
