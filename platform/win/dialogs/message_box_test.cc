/*
 * Runs real message boxes and answers them from a hook that receives the box while `MessageBoxA`
 * is still blocked. The hook records what the box shows and posts a key or a click, and the checks
 * follow once the call has returned. A table covers combinations of buttons, signs, default button
 * and keys; separate tests cover the owner and caption rules and the painted signs.
 */
#include "platform/win/dialogs/message_box.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/window.h"
#include "testing/picture_probes.h"

namespace {

using dlgtest::ScopedModalHook;
using dlgtest::TestWindow;

// The push button ids of a message box, in child order.
std::vector<int> ButtonIds(HWND box) {
  // Buttons are recognised by their WM_GETDLGCODE answer, as default or plain push button, so the
  // text and icon Statics drop out without the test knowing their ids.
  std::vector<int> ids;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageA(child, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      ids.push_back(GetDlgCtrlID(child));
    }
  }
  return ids;
}

// One row of the table: the type to show, what the box must contain, how to answer it and the id
// that must come back.
struct BoxCase {
  UINT type;
  std::vector<int> buttons;
  const char* icon;    // the icon Static's text; "" for none
  WPARAM key;          // 0: click `answer`; else this key goes to the focused button
  int answer;
  int expected;
};

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTest, ButtonsIconAndResult) {
  const BoxCase& c = GetParam();
  TestWindow owner;
  std::vector<int> buttons;
  // The starting values of `icon` and `owner_enabled` are ones that the checks below reject, so
  // the test also fails if the hook does not run.
  std::string icon = "none";
  std::string text, title;
  BOOL owner_enabled = TRUE;
  ScopedModalHook hook([&](HWND box) {
    buttons = ButtonIds(box);
    HWND icon_static = GetDlgItem(box, kMessageBoxIconId);
    icon = icon_static != nullptr ? dlgtest::Text(icon_static) : "";
    text = dlgtest::Text(GetDlgItem(box, kMessageBoxTextId));
    title = dlgtest::Text(box);
    owner_enabled = IsWindowEnabled(owner.hwnd());
    if (c.key != 0) {
      // Posted, not sent, so that the key waits in the queue for the box's modal loop. It goes to
      // the focused button, which is how the VK_RETURN rows test the default button.
      PostMessageA(GetFocus(), WM_KEYDOWN, c.key, 0);
      // A key the box ignores leaves it open: answer it by a click after that key.
      if (c.answer != 0) PostMessageA(GetDlgItem(box, c.answer), BM_CLICK, 0, 0);
    } else {
      PostMessageA(GetDlgItem(box, c.answer), BM_CLICK, 0, 0);
    }
  });
  int result = MessageBoxA(owner.hwnd(), "The password entered is invalid.", "Tavisko Error", c.type);
  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(buttons, c.buttons);
  EXPECT_EQ(icon, c.icon);
  EXPECT_EQ(text, "The password entered is invalid.");
  EXPECT_EQ(title, "Tavisko Error");
  // The owner must be disabled while the box is up and enabled again once it has closed.
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

// In the MB_DEFBUTTON2 row, Enter must give IDNO, the second of Yes, No and Cancel. In the
// MB_YESNO row with Escape, the expected IDYES comes from the click posted after the key.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxTest,
    ::testing::Values(
        BoxCase{MB_OK | MB_ICONERROR, {IDOK}, "error", 0, IDOK, IDOK},
        BoxCase{MB_OK, {IDOK}, "", VK_ESCAPE, 0, IDOK},
        BoxCase{MB_OKCANCEL | MB_ICONINFORMATION, {IDOK, IDCANCEL}, "information", VK_ESCAPE, 0, IDCANCEL},
        BoxCase{MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, "question", 0, IDNO, IDNO},
        BoxCase{MB_YESNO, {IDYES, IDNO}, "", VK_ESCAPE, IDYES, IDYES},  // Escape does nothing
        BoxCase{MB_YESNOCANCEL | MB_ICONWARNING, {IDYES, IDNO, IDCANCEL}, "warning", 0, IDCANCEL, IDCANCEL},
        BoxCase{MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, "", VK_RETURN, 0, IDNO},
        BoxCase{MB_RETRYCANCEL | MB_ICONEXCLAMATION, {IDRETRY, IDCANCEL}, "warning", VK_RETURN, 0, IDRETRY},
        BoxCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, "", VK_RETURN, 0, IDIGNORE}));

TEST(MessageBoxOwnerTest, BadOwnerFailsAndNullCaptionIsError) {
  // A made-up handle that is no window must fail before a dialog is created, so no hook is needed
  // to answer it.
  EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(intptr_t{0x7777}), "x", "y", MB_OK), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  std::string title;
  ScopedModalHook hook([&](HWND box) {
    title = dlgtest::Text(box);
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  // The desktop is accepted as an owner, and the null caption is replaced by the default title.
  EXPECT_EQ(MessageBoxA(GetDesktopWindow(), "x", nullptr, MB_OK), IDOK);
  EXPECT_EQ(title, "Error");
}

// Each sign shows the window system's own picture of it in the box.
TEST(MessageBoxSignTest, TheIconShowsTheSignsPicture) {
  struct Case {
    UINT type;
    COLORREF ground;  // the colour most of the sign is painted in
  } cases[] = {
      {MB_ICONERROR, RGB(0xd2, 0x3a, 0x2e)},
      {MB_ICONQUESTION, RGB(0x3b, 0x78, 0xc4)},
      {MB_ICONWARNING, RGB(0xf2, 0xc2, 0x30)},
      {MB_ICONINFORMATION, RGB(0x4a, 0x90, 0xd9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Counts pixels in the sign's own ground colour and, summed, in those of the other three, so a
    // box that shows the wrong sign fails on both counts.
    int sign_pixels = 0, other_grounds = 0;
    ScopedModalHook hook([&](HWND box) {
      WindowPicture picture;
      ASSERT_TRUE(PaintWindow(GetDlgItem(box, kMessageBoxIconId), &picture));
      const RECT all = picture_probes::WholePicture(picture);
      sign_pixels = picture_probes::CountColor(picture, all, c.ground, 4);
      for (const Case& other : cases) {
        if (other.type != c.type) other_grounds += picture_probes::CountColor(picture, all, other.ground, 4);
      }
      PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "The password entered is invalid.", "Tavisko Error", MB_OK | c.type), IDOK);
    EXPECT_GT(sign_pixels, 200) << "most of a 32 by 32 sign";
    EXPECT_LT(other_grounds, 20);
  }
}

}  // namespace
