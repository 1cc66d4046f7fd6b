// Subclassing through GWLP_WNDPROC, reflected notifications, and what
// DefWindowProcA hands to the parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

constexpr UINT kProbe = WM_USER + 20;

// Global, like `original`, because a window procedure is a plain function and cannot capture a
// test's locals.
std::vector<std::string> calls;
WNDPROC original = nullptr;

LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kProbe) calls.push_back("subclass");
  if (msg == kProbe && w == 1) return 100;  // handled here, not passed on
  return CallWindowProcA(original, hwnd, msg, w, l);
}

TEST(Subclassing, TheNewProcedureRunsFirstAndChainsToTheOld) {
  MessageRecorder recorder({kProbe});
  HWND hwnd = recorder.Create("target");
  recorder.SetHandler([](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kProbe) calls.push_back("original");
    return 7;
  });
  calls.clear();
  // The call returns the procedure it replaces, which Subclass needs for passing messages on.
  original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
  EXPECT_EQ(original, &MessageRecorder::Proc);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Subclass));

  // The 7 comes from the recorder's handler, back through CallWindowProcA and Subclass.
  EXPECT_EQ(SendMessageA(hwnd, kProbe, 0, 0), 7);
  EXPECT_EQ(SendMessageA(hwnd, kProbe, 1, 0), 100);
  // The first send reaches both procedures; the second, with wparam 1, stops in Subclass and adds
  // one entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"subclass", "original", "subclass"}));

  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  calls.clear();
  // Wparam 1 would stop in Subclass if it were still installed, so "original" alone shows that it
  // is gone.
  SendMessageA(hwnd, kProbe, 1, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"original"});
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, 0), 0);  // a window needs a procedure
  DestroyWindow(hwnd);
}

TEST(Reflection, NotificationsGoBackToTheChildAsOcmMessages) {
  MessageRecorder recorder({WM_COMMAND, WM_NOTIFY, OCM_COMMAND, OCM_NOTIFY, WM_CONTEXTMENU});
  HWND parent = recorder.Create("parent");
  HWND child = recorder.Create("child", WS_CHILD | WS_VISIBLE, parent, 5);
  bool reflect = true;
  recorder.SetHandler([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (hwnd == parent && reflect && (msg == WM_COMMAND || msg == WM_NOTIFY)) {
      BOOL handled = FALSE;
      LRESULT result = ReflectNotification(hwnd, msg, w, l, &handled);
      // The -1 marks a notification that was not reflected, so the sends below can tell that from
      // a reflected one answered with 0.
      return handled ? result : -1;
    }
    if (hwnd == child && msg == OCM_NOTIFY) return 33;
    return std::nullopt;
  });
  // Each is the plain message plus 0x2000: WM_COMMAND 0x0111 gives 0x2111 and WM_NOTIFY 0x004E
  // gives 0x204E.
  EXPECT_EQ(OCM_COMMAND, 0x2111u);
  EXPECT_EQ(OCM_NOTIFY, 0x204Eu);

  NMHDR header{child, 5, 0xFFFFFFF0};
  LPARAM notify = reinterpret_cast<LPARAM>(&header);
  LPARAM from_child = reinterpret_cast<LPARAM>(child);
  // Drops what was recorded while the windows were created, so the list below starts with the
  // first send.
  recorder.Take();
  // The child's answer to OCM_NOTIFY becomes the parent's answer to WM_NOTIFY.
  EXPECT_EQ(SendMessageA(parent, WM_NOTIFY, 5, notify), 33);
  // The child's handler leaves OCM_COMMAND to the default, which answers 0; not getting -1 shows
  // that it was reflected all the same.
  EXPECT_EQ(SendMessageA(parent, WM_COMMAND, MAKEWPARAM(5, 0), from_child), 0);
  // A menu command has no control handle in lparam, so there is no child to send it back to.
  EXPECT_EQ(SendMessageA(parent, WM_COMMAND, MAKEWPARAM(9, 0), 0), -1);  // a menu command
  // Each reflected message follows its original, because the parent sends it while still handling
  // that one. The menu command has no such partner.
  std::vector<Recorded> expected = {
      {parent, WM_NOTIFY, 5, notify, Delivery::kSent},
      {child, OCM_NOTIFY, 5, notify, Delivery::kSent},
      {parent, WM_COMMAND, MAKEWPARAM(5, 0), from_child, Delivery::kSent},
      {child, OCM_COMMAND, MAKEWPARAM(5, 0), from_child, Delivery::kSent},
      {parent, WM_COMMAND, MAKEWPARAM(9, 0), 0, Delivery::kSent}};
  EXPECT_EQ(recorder.Take(), expected);

  // DefWindowProcA reflects nothing; it hands a child's context menu to the parent.
  reflect = false;
  SendMessageA(parent, WM_NOTIFY, 5, notify);
  SendMessageA(child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), MAKELPARAM(1, 2));
  // No OCM_NOTIFY follows the WM_NOTIFY. The context menu reaches the parent with wparam still
  // naming the child, so the parent can tell where the click was.
  expected = {
      {parent, WM_NOTIFY, 5, notify, Delivery::kSent},
      {child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), MAKELPARAM(1, 2), Delivery::kSent},
      {parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), MAKELPARAM(1, 2), Delivery::kSent}};
  EXPECT_EQ(recorder.Take(), expected);
  // Destroys the child as well.
  DestroyWindow(parent);
}

}  // namespace
