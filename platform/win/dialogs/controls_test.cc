// The standard controls, each in a recording parent window.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/dialogs/sys_link.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/window.h"

namespace {

using dlgtest::Notification;
using dlgtest::Recorded;
using dlgtest::Render;
using dlgtest::TestWindow;
using dlgtest::Text;

// Sends one WM_CHAR per byte, so a two-byte UTF-8 character arrives as two messages. The unsigned
// loop variable keeps bytes above 0x7F from sign-extending in the WPARAM.
void Type(HWND hwnd, const std::string& keys) {
  for (unsigned char c : keys) SendMessageA(hwnd, WM_CHAR, c, 0);
}

// One row of the typing table: the edit is built from `style`, `limit` and `initial`, then fed
// `typed`. `expected` is the whole text afterwards, and `changes` counts accepted edits, not
// bytes.
struct TypingCase {
  const char* name;
  DWORD style;
  WPARAM limit;  // 0: the default
  const char* initial;
  const char* typed;
  const char* expected;
  size_t changes;  // EN_CHANGE notifications from typing
};

class EditTypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(EditTypingTest, TypingHonoursStyleAndLimit) {
  const TypingCase& c = GetParam();
  TestWindow parent;
  HWND edit = parent.Child(WC_EDITA, c.style, 5, c.initial);
  // A limit of 0 is not sent, so those rows run with the control's own default.
  if (c.limit != 0) SendMessageA(edit, EM_LIMITTEXT, c.limit, 0);
  // A start of -1 drops the selection and VK_END moves the caret behind the initial text. Typing
  // therefore appends to it instead of replacing it.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  SendMessageA(edit, WM_KEYDOWN, VK_END, 0);
  // Cleared after the setup, so that only notifications caused by typing are counted.
  Recorded().clear();
  Type(edit, c.typed);
  EXPECT_EQ(Text(edit), c.expected) << c.name;
  size_t changes = 0;
  for (const Notification& n : Recorded()) changes += n.code == EN_CHANGE ? 1 : 0;
  EXPECT_EQ(changes, c.changes) << c.name;
}

// Some counts traced: "limit" has room for 3 more characters after "ab", so "fg" is refused and 3
// changes remain. "backspace" goes abc, ab, a, az, which is 3 changes. Enter in a multiline edit
// inserts two bytes, "\r\n", but counts as one change, as does each two-byte character of the
// UTF-8 row.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTypingTest,
    ::testing::Values(TypingCase{"limit", 0, 5, "ab", "cdefg", "abcde", 3},
                      TypingCase{"number", ES_NUMBER, 0, "", "a1b2", "12", 2},
                      TypingCase{"readonly", ES_READONLY, 0, "keep", "xy\b", "keep", 0},
                      TypingCase{"backspace", 0, 0, "abc", "\b\bz", "az", 3},
                      TypingCase{"utf8 counts characters", 0, 2, "", "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", 2},
                      TypingCase{"enter ignored single line", 0, 0, "a", "\rb", "ab", 1},
                      TypingCase{"enter makes line", ES_MULTILINE | ES_WANTRETURN, 0, "a", "\rb", "a\r\nb", 2},
                      TypingCase{"uppercase", ES_UPPERCASE, 0, "", "aB", "AB", 2}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "enter makes line" becomes
      // "enter_makes_line". Row names must still differ after this replacement, because duplicate
      // test names are rejected.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(EditTest, SelectionReplacementNotificationsAndMasking) {
  TestWindow parent;
  HWND edit = parent.Child(WC_EDITA, ES_PASSWORD | ES_AUTOHSCROLL, 7, "");
  Recorded().clear();
  Type(edit, "pw");
  // The comparison is exact, order included: each accepted character gives EN_UPDATE first, then
  // EN_CHANGE.
  EXPECT_EQ(Recorded(), (std::vector<Notification>{{WM_COMMAND, 7, EN_UPDATE},
                                                  {WM_COMMAND, 7, EN_CHANGE},
                                                  {WM_COMMAND, 7, EN_UPDATE},
                                                  {WM_COMMAND, 7, EN_CHANGE}}));
  // Masking concerns the rendering only; the text read back keeps the real characters.
  EXPECT_EQ(Text(edit), "pw");
  EXPECT_EQ(Render(edit), "[Edit id=7 \"**\"]\n");
  // A password character of 0 turns the masking off, although ES_PASSWORD was given at creation.
  SendMessageA(edit, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(Render(edit), "[Edit id=7 \"pw\"]\n");

  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Both start at 9, which neither expected result equals, so an output the control leaves
  // unwritten fails the test.
  DWORD start = 9, end = 9;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 2u);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("new text"));
  EXPECT_EQ(Text(edit), "new text");
  // The limit refuses typing and cuts a replacement, but not WM_SETTEXT.
  SendMessageA(edit, EM_SETLIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 4);
  Recorded().clear();
  // The text already has 8 characters against a limit of 4. The key is refused with EN_MAXTEXT
  // alone, without EN_UPDATE or EN_CHANGE.
  Type(edit, "!");
  EXPECT_EQ(Text(edit), "new text");
  EXPECT_EQ(Recorded(), (std::vector<Notification>{{WM_COMMAND, 7, EN_MAXTEXT}}));
  SetWindowTextA(edit, "much longer than four");
  EXPECT_EQ(Text(edit), "much longer than four");
  // With everything selected the old text no longer counts against the limit. The replacement has
  // room for 4 characters, and "abcdef" is cut to "abcd".
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("abcdef"));
  EXPECT_EQ(Text(edit), "abcd");

  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_EQ(Render(edit), "[Edit id=7 \"abcd\"] (read-only)\n");
  // Home puts the caret before "a", so Delete has a character it could remove; the unchanged text
  // then shows that read-only blocks it.
  SendMessageA(edit, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(edit), "abcd");
}

TEST(ButtonTest, CheckBoxesAndRadioGroups) {
  TestWindow parent;
  // WS_GROUP opens a group that runs up to the next control with the same style. Ids 11 to 13 form
  // one group, 21 starts the next, and the check box at 30 closes that one, so creation order
  // matters here.
  HWND a1 = parent.Child(WC_BUTTONA, BS_AUTORADIOBUTTON | WS_GROUP, 11, "A1");
  HWND a2 = parent.Child(WC_BUTTONA, BS_AUTORADIOBUTTON, 12, "A2");
  HWND a3 = parent.Child(WC_BUTTONA, BS_AUTORADIOBUTTON, 13, "A3");
  HWND b1 = parent.Child(WC_BUTTONA, BS_AUTORADIOBUTTON | WS_GROUP, 21, "B1");
  HWND check = parent.Child(WC_BUTTONA, BS_AUTOCHECKBOX | WS_GROUP, 30, "Auto");
  HWND manual = parent.Child(WC_BUTTONA, BS_CHECKBOX, 31, "Manual");
  HWND push = parent.Child(WC_BUTTONA, BS_PUSHBUTTON | WS_DISABLED, 1, "OK");

  // Gives each radio group one checked button beforehand. The click on a2 must then clear a1 but
  // leave b1 alone.
  SendMessageA(a1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(b1, BM_SETCHECK, BST_CHECKED, 0);
  Recorded().clear();
  SendMessageA(a2, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(a1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(a2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(a3, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b1, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group

  SendMessageA(check, BM_CLICK, 0, 0);
  // A plain BS_CHECKBOX only reports the click and leaves its check state to the parent, while the
  // auto variant toggles itself.
  SendMessageA(manual, BM_CLICK, 0, 0);
  SendMessageA(push, BM_CLICK, 0, 0);  // disabled: nothing
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Only the clicked buttons report. a1 lost its check without a notification, and the disabled
  // push button is absent.
  EXPECT_EQ(Recorded(), (std::vector<Notification>{{WM_COMMAND, 12, BN_CLICKED},
                                                  {WM_COMMAND, 30, BN_CLICKED},
                                                  {WM_COMMAND, 31, BN_CLICKED}}));
  EXPECT_EQ(Render(a2), "(o) \"A2\" id=12\n");
  EXPECT_EQ(Render(a3), "( ) \"A3\" id=13\n");
  EXPECT_EQ(Render(check), "[x] \"Auto\" id=30\n");
  EXPECT_EQ(Render(manual), "[ ] \"Manual\" id=31\n");
  EXPECT_EQ(Render(push), "[Button \"OK\" id=1] (disabled)\n");
}

TEST(ComboBoxTest, ListOperationsAndUserSelection) {
  TestWindow parent;
  HWND combo = parent.Child(WC_COMBOBOXA, CBS_DROPDOWNLIST, 41);
  for (const char* line : {"50", "100", "No limit"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  // The line goes in before index 1 and its new index is returned; the list is now 50, 75, 100, No
  // limit.
  EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("75")), 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
  // A start of -1 searches from the top. The whole line must match, ignoring case, so "no LIMIT"
  // finds index 3 while the prefix "No" finds nothing.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("no LIMIT")), 3);
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("No")), CB_ERR);
  // The item data must come back as the unsigned 32-bit value. Where LRESULT has 64 bits, sign
  // extension would turn it into -1, the same as CB_ERR.
  EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 3, 0xFFFFFFFF), CB_OKAY);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 3, 0), 0xFFFFFFFF);
  // Adding lines selects none of them.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);

  Recorded().clear();
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_TRUE(Recorded().empty());  // a program's choice is not announced
  char text[16];
  // The length leaves out the NUL, so a caller's buffer needs one byte more than this result.
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 2, 0), 3);
  SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "100");
  EXPECT_EQ(Text(combo), "100");

  // From index 2 the first Down moves to 3 and is announced, and the second changes nothing and
  // stays silent. The typed '5' jumps to "50" at index 0, which makes the second CBN_SELCHANGE.
  SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);  // already at the last line
  SendMessageA(combo, WM_CHAR, '5', 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Recorded(), (std::vector<Notification>{{WM_COMMAND, 41, CBN_SELCHANGE}, {WM_COMMAND, 41, CBN_SELCHANGE}}));

  // The result is the number of lines left. Deleting the selected line leaves no selection instead
  // of moving it to a neighbour.
  EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);

  HWND sorted = parent.Child(WC_COMBOBOXA, CBS_DROPDOWNLIST | CBS_SORT, 42);
  // Sorting ignores case: the lines end up as a, b, C, where plain byte order would put "C" first.
  // Index 1 is therefore "b".
  for (const char* line : {"b", "C", "a"}) SendMessageA(sorted, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  SendMessageA(sorted, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(Render(sorted), "[ComboBox id=42 \"b\" v]\n    \"a\"\n  * \"b\"\n    \"C\"\n");
}

TEST(UpDownTest, ClicksMoveWithinRangeAndUpdateTheBuddy) {
  TestWindow parent;
  HWND edit = parent.Child(WC_EDITA, ES_NUMBER, 344, "5");
  // UDS_AUTOBUDDY picks the control created just before, so the edit has to exist first.
  HWND updown = parent.Child(UPDOWN_CLASSA, UDS_SETBUDDYINT | UDS_AUTOBUDDY, 345, "", 16, 20);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(updown, UDM_GETBUDDY, 0, 0)), edit);
  SendMessageA(updown, UDM_SETRANGE32, 0, 7);
  EXPECT_EQ(LOWORD(SendMessageA(updown, UDM_GETPOS, 0, 0)), 5);  // read from the buddy
  // The high word is the error flag of UDM_GETPOS; zero means that the buddy's text was read as a
  // number.
  EXPECT_EQ(HIWORD(SendMessageA(updown, UDM_GETPOS, 0, 0)), 0);

  // The control is 20 pixels high, so y = 2 hits the upper arrow and y = 18 the lower one.
  auto click = [&](bool up) { SendMessageA(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, up ? 2 : 18)); };
  Recorded().clear();
  click(true);
  EXPECT_EQ(Text(edit), "6");
  click(true);
  click(true);  // the top of the range holds without UDS_WRAP
  EXPECT_EQ(Text(edit), "7");
  constexpr UINT kThumbPosition = 4, kEndScroll = 8;
  std::vector<Notification> from_updown;  // the buddy's own EN_CHANGE left aside
  for (const Notification& n : Recorded()) {
    if (n.message != WM_COMMAND) from_updown.push_back(n);
  }
  // Three clicks give three messages each: UDN_DELTAPOS, the thumb position and the end of the
  // scroll. The third click still sends them although the value stays at 7.
  ASSERT_EQ(from_updown.size(), 9u);  // each click, even at the limit
  EXPECT_EQ(from_updown[0], (Notification{WM_NOTIFY, 345, UDN_DELTAPOS}));
  EXPECT_EQ(from_updown[1], (Notification{WM_VSCROLL, 0, kThumbPosition}));
  EXPECT_EQ(from_updown[2], (Notification{WM_VSCROLL, 0, kEndScroll}));

  // A parent that answers UDN_DELTAPOS with non-zero refuses the change.
  dlgtest::NotifyAnswer() = 1;
  click(false);
  EXPECT_EQ(Text(edit), "7");
  // The answer is state shared with the recording parent. Left at 1, it would refuse the clicks
  // that follow.
  dlgtest::NotifyAnswer() = 0;
  // The new text is picked up as the position at the next click. The notification therefore
  // carries the old position 2 and the step -1, and the buddy ends at 1.
  SetWindowTextA(edit, "2");
  click(false);
  EXPECT_EQ(Text(edit), "1");
  const auto* delta = reinterpret_cast<const NMUPDOWN*>(dlgtest::LastNotifyBlock().data());
  EXPECT_EQ(delta->iPos, 2);
  EXPECT_EQ(delta->iDelta, -1);
  SetWindowTextA(edit, "abc");
  EXPECT_NE(HIWORD(SendMessageA(updown, UDM_GETPOS, 0, 0)), 0);  // not a number
  // The return value is the previous position, still 1 because "abc" could not be read, and not
  // the requested 99.
  EXPECT_EQ(SendMessageA(updown, UDM_SETPOS32, 0, 99), 1);
  EXPECT_EQ(Text(edit), "7");  // clamped
}

TEST(UpDownTest, WrapAndDefaultRange) {
  TestWindow parent;
  HWND updown = parent.Child(UPDOWN_CLASSA, UDS_WRAP, 9, "", 16, 20);
  // The default range is inverted, with the upper end at 0 and the lower end at 100.
  LRESULT range = SendMessageA(updown, UDM_GETRANGE, 0, 0);
  EXPECT_EQ(LOWORD(range), 0);   // upper
  EXPECT_EQ(HIWORD(range), 100);  // lower
  // The low word is the upper end and the high word the lower end, so the range is 1 to 3.
  // Starting at 3, one click up passes the end and UDS_WRAP brings the value round to 1.
  SendMessageA(updown, UDM_SETRANGE, 0, MAKELPARAM(3, 1));
  SendMessageA(updown, UDM_SETPOS, 0, MAKELPARAM(3, 0));
  SendMessageA(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 2));
  EXPECT_EQ(LOWORD(SendMessageA(updown, UDM_GETPOS, 0, 0)), 1);
}

TEST(SysLinkTest, ClickSendsTheLink) {
  TestWindow parent;
  HWND link = parent.Child(WC_LINK, WS_TABSTOP, 210, "Visit <a href=\"https://example.org/\" id=\"home\">Tavisko</a> now",
                           200, 12);
  EXPECT_EQ(Render(link), "[Link \"Visit Tavisko now\" <Tavisko -> https://example.org/>]\n");
  Recorded().clear();
  // Each character is 6 pixels wide. The plain text before the link fills columns 0 to 5 and the
  // link columns 6 to 12, so column 1 misses it and column 8 hits it.
  SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(1 * 6, 4));  // on "Visit": no link
  SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(8 * 6, 4));  // on "Tavisko"
  // An assertion that stops the test, because the lines below read the recorded notification block
  // as an NMLINK.
  ASSERT_EQ(Recorded(), (std::vector<Notification>{{WM_NOTIFY, 210, NM_CLICK}}));
  const auto* notify = reinterpret_cast<const NMLINK*>(dlgtest::LastNotifyBlock().data());
  EXPECT_STREQ(notify->item.szUrl, "https://example.org/");
  EXPECT_STREQ(notify->item.szID, "home");
  EXPECT_EQ(notify->item.iLink, 0);
  // The keyboard activates the link too, but reports NM_RETURN instead of NM_CLICK.
  SendMessageA(link, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(Recorded().back(), (Notification{WM_NOTIFY, 210, NM_RETURN}));
}

TEST(StaticTest, TextAndPictures) {
  TestWindow parent;
  HWND text = parent.Child(WC_STATICA, SS_LEFT, 225, "A newer version");
  HWND picture = parent.Child(WC_STATICA, SS_BITMAP, 226, "#143");
  EXPECT_EQ(Render(text), "\"A newer version\"\n");
  // The handles are arbitrary distinct numbers, and the test compares them by value only.
  auto* first = reinterpret_cast<HBITMAP>(intptr_t{0x51});
  auto* second = reinterpret_cast<HBITMAP>(intptr_t{0x52});
  // STM_SETIMAGE returns the image it replaces: nothing the first time, then `first`.
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  // The image type must match the control's style, so asking a bitmap control for an icon gives 0.
  EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  EXPECT_EQ(Render(picture), "[Bitmap #143 set]\n");
}

}  // namespace
