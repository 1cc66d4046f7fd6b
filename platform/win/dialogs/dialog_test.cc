/*
 * Runs dialogs through the real template, window and message functions and checks what the caller
 * and the dialog procedure observe. Most tests share one registered template and a recording
 * procedure that writes to the global `seen`, which the fixture clears before each test. Modal
 * tests install a hook first, because DialogBoxParamA does not return until the dialog ends; the
 * hook checks the open dialog and posts the input that will close it. Other tests create a
 * modeless dialog, feed it messages by hand and destroy it themselves. The last test covers string
 * resources and needs no window.
 */
#include "platform/win/dialogs/dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/window.h"

namespace {

using dlgtest::ScopedModalHook;
using dlgtest::TestModule;
using dlgtest::TestWindow;

constexpr int kDialogId = 500;
constexpr int kEditId = 100, kCheckId = 101, kDisabledId = 102;

// What the dialog procedure saw: (message, wParam low word or lParam).
struct Seen {
  UINT message;
  LPARAM value;
  // Lets whole sequences be compared with EXPECT_EQ and single entries be found with std::find.
  bool operator==(const Seen&) const = default;
};
// Global because a dialog procedure is a plain function pointer and cannot capture the fixture.
std::vector<Seen> seen;

// Records only initialisation and clicks; everything else returns FALSE and so reaches
// DefDlgProcA's default handling, which the key and close tests rely on.
INT_PTR RecordingDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      seen.push_back({message, lparam});
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;  // the edit's focus notifications
      seen.push_back({message, LOWORD(wparam)});
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == 7) {
        // The offset of 40 makes the result differ from the bare id: IDOK gives 41, IDCANCEL 42
        // and button 7 gives 47.
        EndDialog(dialog, 40 + LOWORD(wparam));
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The item order is the Tab order the key tests count on: edit, check box, disabled button, OK,
// Cancel, Seven.
void RegisterTestDialog() {
  DialogTemplate dialog;
  dialog.title = "Test Dialog";
  dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
  dialog.cx = 200;
  dialog.cy = 100;
  dialog.items = {
      DialogItem::EditText(kEditId, 10, 10, 100, 12, ES_AUTOHSCROLL),
      DialogItem::AutoCheckBox("Check", kCheckId, 10, 30, 100, 10),
      DialogItem::PushButton("Disabled", kDisabledId, 10, 45, 50, 14, WS_DISABLED),
      DialogItem::DefPushButton("OK", IDOK, 90, 80, 50, 14),
      DialogItem::PushButton("Cancel", IDCANCEL, 145, 80, 50, 14),
      DialogItem::PushButton("Seven", 7, 10, 80, 50, 14),
  };
  RegisterDialogTemplate(TestModule(), kDialogId, dialog);
}

class DialogTest : public ::testing::Test {
 protected:
  // The template is registered anew and the record emptied, so no test depends on what ran before
  // it.
  void SetUp() override {
    RegisterTestDialog();
    seen.clear();
  }
  TestWindow owner_;
};

TEST_F(DialogTest, ModalDialogRunsUntilEndDialogWithOwnerDisabled) {
  HWND announced = nullptr;
  BOOL owner_enabled_while_open = TRUE;
  // Runs while the dialog is open, the only time the owner's disabled state can be seen.
  ScopedModalHook hook([&](HWND modal) {
    announced = modal;
    owner_enabled_while_open = IsWindowEnabled(owner_.hwnd());
    // The item WM_INITDIALOG's TRUE focused is the first tab stop.
    EXPECT_EQ(GetFocus(), GetDlgItem(modal, kEditId));
    // Posted, not sent, so the click is handled by the modal loop after the hook has returned.
    PostMessageA(GetDlgItem(modal, IDOK), BM_CLICK, 0, 0);
  });
  INT_PTR result = DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(kDialogId), owner_.hwnd(), RecordingDialogProc, 77);
  EXPECT_EQ(result, 40 + IDOK);
  // 77 is the init parameter given to DialogBoxParamA, which must arrive as the lParam of
  // WM_INITDIALOG.
  EXPECT_EQ(seen, (std::vector<Seen>{{WM_INITDIALOG, 77}, {WM_COMMAND, IDOK}}));
  ASSERT_NE(announced, nullptr);
  EXPECT_FALSE(owner_enabled_while_open);
  // By the time the call returns the owner must be enabled again and the dialog window gone.
  EXPECT_TRUE(IsWindowEnabled(owner_.hwnd()));
  EXPECT_FALSE(IsWindow(announced));
}

TEST_F(DialogTest, DialogIsCentredOnItsOwner) {
  ScopedModalHook hook([&](HWND modal) {
    RECT owner{}, dialog{};
    GetWindowRect(owner_.hwnd(), &owner);
    GetWindowRect(modal, &dialog);
    // 200 x 100 dialog units at 6 x 13 base units: 300 x 162 pixels.
    EXPECT_EQ(dialog.right - dialog.left, 300);
    // 100 * 13 / 8 is 162.5, and the half pixel is dropped.
    EXPECT_EQ(dialog.bottom - dialog.top, 162);
    EXPECT_EQ((dialog.left + dialog.right) / 2, (owner.left + owner.right) / 2);
    EXPECT_EQ((dialog.top + dialog.bottom) / 2, (owner.top + owner.bottom) / 2);
    PostMessageA(modal, WM_CLOSE, 0, 0);  // the close box means Cancel
  });
  EXPECT_EQ(DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(kDialogId), owner_.hwnd(), RecordingDialogProc, 0),
            40 + IDCANCEL);
}

// Keys posted to the focused item, as the user's keyboard would; the dialog's
// modal loop hands them to IsDialogMessageA.
struct KeyCase {
  const char* name;
  std::vector<WPARAM> keys;
  int default_id;  // 0: leave DM_GETDEFID to the BS_DEFPUSHBUTTON
  int expected_command;
};

// Takes the template, owner and cleared record from DialogTest and adds one KeyCase per run.
class DialogKeysTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeysTest, KeyEndsDialogWithExpectedCommand) {
  const KeyCase& c = GetParam();
  ScopedModalHook hook([&](HWND modal) {
    // Set before any key is posted, so Enter already finds the new default.
    if (c.default_id != 0) SendMessageA(modal, DM_SETDEFID, static_cast<WPARAM>(c.default_id), 0);
    for (WPARAM key : c.keys) {
      // Each key goes to whatever has the focus when it is handled.
      PostMessageA(modal, WM_APP + 1, key, 0);
    }
  });
  // A subclass of nothing: the test dialog proc forwards WM_APP + 1 into a real key.
  struct Forward {
    // Has to be the outer procedure: it turns the private message into a key press and hands all
    // others to the recording procedure.
    static INT_PTR Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
      if (message == WM_APP + 1) {
        // The focus is read here, when the key is handled, and not when it was posted. A Tab
        // therefore moves the target of the keys after it.
        MSG msg{GetFocus(), WM_KEYDOWN, wparam, 0, 0, {0, 0}};
        IsDialogMessageA(dialog, &msg);
        return TRUE;
      }
      return RecordingDialogProc(dialog, message, wparam, lparam);
    }
  };
  INT_PTR result = DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(kDialogId), owner_.hwnd(), Forward::Proc, 0);
  EXPECT_EQ(result, 40 + c.expected_command) << c.name;
  ASSERT_FALSE(seen.empty());
  // The command is checked as well as the result, so a dialog that ended with the right number in
  // some other way would not pass.
  EXPECT_EQ(seen.back(), (Seen{WM_COMMAND, c.expected_command})) << c.name;
}

// In the wrap case five Tabs visit the check box, OK, Cancel, Seven and then the edit again, where
// Enter presses the default OK.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeysTest,
    ::testing::Values(KeyCase{"enter in edit presses default", {VK_RETURN}, 0, IDOK},
                      KeyCase{"enter follows DM_SETDEFID", {VK_RETURN}, 7, 7},
                      KeyCase{"escape is cancel", {VK_ESCAPE}, 0, IDCANCEL},
                      // edit -> check box -> (disabled skipped) OK -> Cancel: Enter on a
                      // focused push button presses that button.
                      KeyCase{"tab skips disabled items", {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, 0, IDCANCEL},
                      KeyCase{"tab wraps round", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, 0, IDOK}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest allows only letters, digits and underscores in a parameter name, so the spaces
      // are replaced.
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Enter in a dialog's edit, as the dialog's loop gets it: the key, then the carriage
// return it is translated to. Only a multi-line edit that wants Enter takes it as a
// new line; otherwise it presses the default button.
TEST_F(DialogTest, EnterMakesANewLineOnlyInAMultiLineEditThatWantsIt) {
  // The three cases vary only the edit's style. Each starts with "a" and the caret behind it, so a
  // new line shows as "a\r\n" and an untouched edit stays "a".
  const struct {
    const char* what;
    DWORD style;
    const char* text;
    bool pressed_ok;
  } cases[] = {
      {"multi-line, wants Enter", ES_MULTILINE | ES_WANTRETURN, "a\r\n", false},
      {"multi-line", ES_MULTILINE, "a", true},
      {"single line", ES_WANTRETURN, "a", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DialogTemplate dialog;
    dialog.title = "Enter";
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.items = {DialogItem::EditText(kEditId, 10, 10, 180, 50, c.style),
                    DialogItem::DefPushButton("OK", IDOK, 90, 80, 50, 14)};
    RegisterDialogTemplate(TestModule(), "ENTER", dialog);
    // Modeless, so no modal loop runs and the test can pass each message to IsDialogMessageA
    // itself.
    HWND modeless = CreateDialogParamA(TestModule(), "ENTER", owner_.hwnd(), RecordingDialogProc, 0);
    ASSERT_NE(modeless, nullptr);
    HWND edit = GetDlgItem(modeless, kEditId);
    SetWindowTextA(edit, "a");
    SendMessageA(edit, EM_SETSEL, 1, 1);
    SetFocus(edit);
    // Drops the WM_INITDIALOG entry recorded during creation.
    seen.clear();

    MSG msg{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // Translates and dispatches only on FALSE; on TRUE that has already happened inside, and a
    // second round would insert the character twice.
    if (!IsDialogMessageA(modeless, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Picks up the WM_CHAR that translating the key left in the queue, if there is one, and takes
    // nothing else.
    while (PeekMessageA(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      if (!IsDialogMessageA(modeless, &msg)) DispatchMessageA(&msg);
    }
    char text[16] = "";
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    // Searched for anywhere in the record, so other entries would not upset the check.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), Seen{WM_COMMAND, IDOK}) != seen.end(), c.pressed_ok);
    DestroyWindow(modeless);
  }
}

TEST_F(DialogTest, MissingTemplateOrClassFails) {
  EXPECT_EQ(DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(9999), owner_.hwnd(), RecordingDialogProc, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  DialogTemplate broken;
  // The template itself is found, but its one control names a class that is not registered, so
  // creating the dialog fails.
  broken.items = {DialogItem::Control("", 1, "NoSuchClass", 0, 0, 0, 10, 10)};
  RegisterDialogTemplate(TestModule(), "BROKEN", broken);
  EXPECT_EQ(DialogBoxParamA(TestModule(), "broken", owner_.hwnd(), RecordingDialogProc, 0), -1);
  // Neither failure may reach WM_INITDIALOG or leave the owner disabled.
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(IsWindowEnabled(owner_.hwnd()));
}

TEST_F(DialogTest, ItemFunctions) {
  HWND dialog = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(kDialogId), owner_.hwnd(), RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);

  struct IntCase {
    const char* text;
    BOOL is_signed;
    BOOL translated;
    UINT value;
  };
  // Covers a leading space, a sign with and without is_signed, trailing text, an empty field and a
  // number above the unsigned limit of 4294967295.
  for (const IntCase& c : {IntCase{" 42", FALSE, TRUE, 42}, IntCase{"-5", TRUE, TRUE, static_cast<UINT>(-5)},
                           IntCase{"-5", FALSE, FALSE, 0}, IntCase{"12x", FALSE, FALSE, 0}, IntCase{"", FALSE, FALSE, 0},
                           IntCase{"99999999999", FALSE, FALSE, 0}}) {
    SetDlgItemTextA(dialog, kEditId, c.text);
    // Starts as neither TRUE nor FALSE, so the comparison also shows that the function wrote to
    // it.
    BOOL translated = -1;
    UINT value = GetDlgItemInt(dialog, kEditId, &translated, c.is_signed);
    EXPECT_EQ(translated, c.translated) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  SetDlgItemInt(dialog, kEditId, static_cast<UINT>(-12), TRUE);
  char buffer[8];
  // The field holds "-12"; three bytes leave room for two characters and the terminator, so "-1"
  // comes back with a count of 2.
  EXPECT_EQ(GetDlgItemTextA(dialog, kEditId, buffer, 3), 2u);
  EXPECT_STREQ(buffer, "-1");

  EXPECT_TRUE(CheckDlgButton(dialog, kCheckId, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kCheckId), BST_CHECKED);
  EXPECT_FALSE(SetDlgItemTextA(dialog, 4242, "x"));
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  EXPECT_EQ(SendDlgItemMessageA(dialog, kCheckId, BM_GETCHECK, 0, 0), BST_CHECKED);

  // At 6 x 13 base units, x is scaled by 6/4 and y by 13/8: 4 and 8 across become 6 and 12, while
  // 8 and 16 down become 13 and 26.
  RECT rect{4, 8, 8, 16};
  EXPECT_TRUE(MapDialogRect(dialog, &rect));
  EXPECT_EQ(rect.left, 6);
  EXPECT_EQ(rect.top, 13);
  EXPECT_EQ(rect.right, 12);
  EXPECT_EQ(rect.bottom, 26);

  EXPECT_EQ(dlgtest::Render(dialog), "Dialog \"Test Dialog\"\n");
  // No DM_SETDEFID was sent, so the id comes from the button that reports itself as default.
  EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  // The handle is dead by now, and ending a destroyed dialog must report failure.
  EXPECT_FALSE(EndDialog(dialog, 1));
}

TEST_F(DialogTest, EndDialogDuringInitSkipsTheLoop) {
  struct EndAtInit {
    static INT_PTR Proc(HWND dialog, UINT message, WPARAM, LPARAM) {
      // Ends the dialog before any loop has started; the result 5 must still reach the caller, and
      // the hook must not be called.
      if (message == WM_INITDIALOG) EndDialog(dialog, 5);
      return FALSE;
    }
  };
  bool announced = false;
  ScopedModalHook hook([&](HWND) { announced = true; });
  EXPECT_EQ(DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(kDialogId), owner_.hwnd(), EndAtInit::Proc, 0), 5);
  EXPECT_FALSE(announced);
}

TEST(StringTableTest, LoadStringCopiesCutsAndPoints) {
  // Six bytes but five characters, since the accented letter takes two bytes in UTF-8; the lengths
  // below count bytes.
  RegisterString(TestModule(), 10, "Caf\xC3\xA9!");
  char buffer[16];
  EXPECT_EQ(LoadStringA(TestModule(), 10, buffer, sizeof(buffer)), 6);
  EXPECT_STREQ(buffer, "Caf\xC3\xA9!");
  // Five bytes would split the two-byte character: four are copied.
  EXPECT_EQ(LoadStringA(TestModule(), 10, buffer, 5), 3);
  EXPECT_STREQ(buffer, "Caf");
  LPCSTR direct = nullptr;
  // With size 0 the buffer argument is really the address of a pointer, which is set to the stored
  // string. The length returned is needed to read it, as the next check does.
  EXPECT_EQ(LoadStringA(TestModule(), 10, reinterpret_cast<LPSTR>(&direct), 0), 6);
  EXPECT_EQ(std::string(direct, 6), "Caf\xC3\xA9!");
  // An unknown id returns 0 and empties the buffer, which still held "Caf" from the earlier call.
  EXPECT_EQ(LoadStringA(TestModule(), 11, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
