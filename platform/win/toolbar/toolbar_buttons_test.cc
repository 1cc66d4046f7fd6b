/*
 * Sends a toolbar the messages that add, insert, delete, change and query buttons, and checks what
 * the queries give back. Each fixture test starts with a new toolbar; records and label lists go
 * in by message, and GetButton and Text read them out again by index and by command id. Unknown
 * ids and indexes past the end are tried too, since the failure result depends on the message: 0
 * for some, -1 for others. The closing test checks the registration of the control classes
 * instead.
 */
#include <cstring>

#include "platform/win/toolbar/toolbar_test_support.h"

namespace {

class ToolbarButtonsTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    toolbar_ = CreateToolbar();
  }

  // A failed read is recorded as a test failure and still returns a record, which was zeroed
  // before the call.
  TBBUTTON GetButton(int index) {
    TBBUTTON button{};
    EXPECT_TRUE(SendMessageA(toolbar_, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)));
    return button;
  }

  std::string Text(int command) {
    // The message carries no buffer size, so a label must fit in 64 bytes with its terminator.
    // Because the buffer starts empty, a call that writes nothing reads as "".
    char buffer[64] = "";
    SendMessageA(toolbar_, TB_GETBUTTONTEXTA, command, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }

  HWND toolbar_ = nullptr;
};

TEST_F(ToolbarButtonsTest, ButtonsAreAddedInsertedDeletedAndReadBack) {
  SendMessageA(toolbar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Login\0Fill\0"));
  // Passed as an address in iString, where the other buttons pass a string index or -1.
  static char ownLabel[] = "Own";
  AddButtons(toolbar_, {Button(1, 105, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, 0),
                        Button(0, 0, TBSTATE_ENABLED, BTNS_SEP, -1),
                        Button(2, 106, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, 1),
                        Button(3, 107, 0, BTNS_BUTTON, reinterpret_cast<INT_PTR>(ownLabel))});
  TBBUTTON inserted = Button(9, 110, TBSTATE_ENABLED, BTNS_BUTTON, -1);
  // Inserting at 1 pushes the separator from index 1 to 2, where the next call deletes it. Four
  // buttons remain, 0 to 3, so deleting index 4 fails.
  ASSERT_TRUE(SendMessageA(toolbar_, TB_INSERTBUTTONA, 1, reinterpret_cast<LPARAM>(&inserted)));
  ASSERT_TRUE(SendMessageA(toolbar_, TB_DELETEBUTTON, 2, 0));  // the separator
  EXPECT_FALSE(SendMessageA(toolbar_, TB_DELETEBUTTON, 4, 0));

  struct Expected {
    int image, command;
    BYTE state, style;
    const char* label;
  } expected[] = {{1, 105, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, "Login"},
                  {9, 110, TBSTATE_ENABLED, BTNS_BUTTON, ""},
                  {2, 106, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, "Fill"},
                  {3, 107, 0, BTNS_BUTTON, "Own"}};
  ASSERT_EQ(SendMessageA(toolbar_, TB_BUTTONCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TBBUTTON button = GetButton(i);
    EXPECT_EQ(button.iBitmap, expected[i].image);
    EXPECT_EQ(button.idCommand, expected[i].command);
    EXPECT_EQ(button.fsState, expected[i].state);
    EXPECT_EQ(button.fsStyle, expected[i].style);
    // Compared as text because iString can be an index, -1 or a pointer, and for a pointer
    // ButtonToRecord gives the address of the model's copy, not of ownLabel.
    EXPECT_EQ(Text(expected[i].command), expected[i].label);
    EXPECT_EQ(SendMessageA(toolbar_, TB_COMMANDTOINDEX, expected[i].command, 0), i);
  }
  EXPECT_EQ(SendMessageA(toolbar_, TB_COMMANDTOINDEX, 999, 0), -1);
  TBBUTTON untouched{};
  EXPECT_FALSE(SendMessageA(toolbar_, TB_GETBUTTON, 4, reinterpret_cast<LPARAM>(&untouched)));
}

TEST_F(ToolbarButtonsTest, TwentyByteRecordsAfterButtonStructSize20) {
  SendMessageA(toolbar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Login\0 \0Fill\0"));
  // Has to come before the records are added, so that the toolbar steps through them 20 bytes at a
  // time and not by sizeof(TBBUTTON).
  SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON32), 0);
  TBBUTTON32 records[3] = {{1, 105, TBSTATE_ENABLED, 0x18 | BTNS_SHOWTEXT, {0, 0}, 0, 0},
                           {0, 0, TBSTATE_ENABLED, BTNS_SEP, {0, 0}, 0, 1},
                           {2, 106, TBSTATE_ENABLED, 0x10 | BTNS_SHOWTEXT, {0, 0}, 0, 2}};
  ASSERT_TRUE(SendMessageA(toolbar_, TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(records)));
  ASSERT_EQ(SendMessageA(toolbar_, TB_BUTTONCOUNT, 0, 0), 3);

  // Read back in the same layout, byte for byte, with nothing written past 20 bytes.
  BYTE buffer[sizeof(TBBUTTON32) + 4];
  // The fill value shows whether the byte just after the record was written.
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_TRUE(SendMessageA(toolbar_, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(buffer)));
  // Covers the reserved bytes too, which are zero in the records and must come back as zero.
  EXPECT_EQ(std::memcmp(buffer, &records[2], sizeof(TBBUTTON32)), 0);
  EXPECT_EQ(buffer[sizeof(TBBUTTON32)], 0xEE);
  EXPECT_EQ(Text(105), "Login");
  EXPECT_EQ(Text(106), "Fill");
}

// Set-button-info by command id changes exactly the fields its mask names.
TEST_F(ToolbarButtonsTest, SetButtonInfoChangesOnlyTheNamedFields) {
  // Each case gives the mask to send and the values expected afterwards. A field that the mask
  // leaves out is expected to keep its starting value, such as picture 11, command 109 or label
  // "Content".
  struct Case {
    DWORD mask;
    int image, command;
    BYTE state, style;
    const char* text;
  } cases[] = {
      {TBIF_IMAGE, 13, 109, TBSTATE_ENABLED, 0x1A, "Content"},
      {TBIF_STATE, 11, 109, TBSTATE_ENABLED | TBSTATE_PRESSED, 0x1A, "Content"},
      {TBIF_TEXT, 11, 109, TBSTATE_ENABLED, 0x1A, "Logout"},
      {TBIF_STYLE, 11, 109, TBSTATE_ENABLED, BTNS_CHECK, "Content"},
      {TBIF_COMMAND, 11, 120, TBSTATE_ENABLED, 0x1A, "Content"},
      {TBIF_IMAGE | TBIF_STATE | TBIF_TEXT, 13, 109, TBSTATE_ENABLED | TBSTATE_PRESSED, 0x1A,
       "Logout"},
  };
  SendMessageA(toolbar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Other\0Content\0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Deleting index 0 until the message returns FALSE empties the toolbar, so each case starts
    // from the same two buttons.
    while (SendMessageA(toolbar_, TB_DELETEBUTTON, 0, 0)) {
    }
    AddButtons(toolbar_, {Button(6, 112, TBSTATE_ENABLED, 0x10, 0),
                          Button(11, 109, TBSTATE_ENABLED, 0x1A, 1)});
    char newText[] = "Logout";
    TBBUTTONINFOA change{};
    change.cbSize = sizeof change;
    change.dwMask = c.mask;
    // All five fields get new values whatever the mask is, so one applied without its mask bit
    // would show up below.
    change.iImage = 13;
    change.idCommand = 120;
    change.fsState = TBSTATE_ENABLED | TBSTATE_PRESSED;
    change.fsStyle = BTNS_CHECK;
    change.pszText = newText;
    ASSERT_TRUE(SendMessageA(toolbar_, TB_SETBUTTONINFOA, 109, reinterpret_cast<LPARAM>(&change)));

    char text[32] = "";
    TBBUTTONINFOA read{};
    read.cbSize = sizeof read;
    // Reads by index because the TBIF_COMMAND case has changed the id from 109 to 120.
    read.dwMask = TBIF_BYINDEX | TBIF_IMAGE | TBIF_COMMAND | TBIF_STATE | TBIF_STYLE | TBIF_TEXT;
    read.pszText = text;
    read.cchText = sizeof text;
    ASSERT_EQ(SendMessageA(toolbar_, TB_GETBUTTONINFOA, 1, reinterpret_cast<LPARAM>(&read)), 1);
    EXPECT_EQ(read.iImage, c.image);
    EXPECT_EQ(read.idCommand, c.command);
    EXPECT_EQ(read.fsState, c.state);
    // A new style replaces the old one and is not merged with it: 0x1A becomes BTNS_CHECK alone.
    EXPECT_EQ(read.fsStyle, c.style);
    EXPECT_STREQ(text, c.text);
    // The other button is never touched.
    TBBUTTON other = GetButton(0);
    EXPECT_EQ(other.iBitmap, 6);
    EXPECT_EQ(other.idCommand, 112);
    EXPECT_EQ(Text(112), "Other");
  }
  TBBUTTONINFOA missing{};
  missing.cbSize = sizeof missing;
  missing.dwMask = TBIF_IMAGE;
  EXPECT_FALSE(SendMessageA(toolbar_, TB_SETBUTTONINFOA, 999, reinterpret_cast<LPARAM>(&missing)));
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETBUTTONINFOA, 999, reinterpret_cast<LPARAM>(&missing)), -1);
  // Command 112 exists and the mask is unchanged, so the size 8 alone causes the refusal.
  missing.cbSize = 8;
  EXPECT_FALSE(SendMessageA(toolbar_, TB_SETBUTTONINFOA, 112, reinterpret_cast<LPARAM>(&missing)));
}

TEST_F(ToolbarButtonsTest, LabelListsGiveConsecutiveIndexes) {
  // The result is the index of the first label added. This list takes 0 to 2, the blank label
  // included, so the next list begins at 3.
  EXPECT_EQ(SendMessageA(toolbar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Login\0 \0Fill\0")), 0);
  EXPECT_EQ(SendMessageA(toolbar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Logout\0")), 3);
  EXPECT_EQ(SendMessageA(toolbar_, TB_ADDSTRINGA, 0, 0), -1);
  EXPECT_EQ(SendMessageA(toolbar_, TB_ADDSTRINGA, 1, 200), -1);  // string tables: none here
  AddButtons(toolbar_, {Button(1, 105, TBSTATE_ENABLED, 0, 3), Button(2, 106, TBSTATE_ENABLED, 0, 2),
                        Button(3, 107, TBSTATE_ENABLED, 0, 4), Button(4, 108, TBSTATE_ENABLED, 0, -1)});
  EXPECT_EQ(Text(105), "Logout");
  EXPECT_EQ(Text(106), "Fill");
  EXPECT_EQ(Text(107), "");  // an index past the list
  EXPECT_EQ(Text(108), "");
  // Without a buffer the message just returns the label's length, 6 for "Logout".
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETBUTTONTEXTA, 105, 0), 6);
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETBUTTONTEXTA, 999, 0), -1);
}

TEST_F(ToolbarButtonsTest, StateMessagesAddressButtonsByCommandId) {
  AddButtons(toolbar_, {Button(1, 105, TBSTATE_ENABLED, BTNS_CHECK, -1),
                        Button(2, 106, TBSTATE_ENABLED, 0, -1)});
  EXPECT_TRUE(SendMessageA(toolbar_, TB_SETSTATE, 105, MAKELONG(TBSTATE_ENABLED | TBSTATE_PRESSED, 0)));
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 105, 0), TBSTATE_ENABLED | TBSTATE_PRESSED);
  EXPECT_TRUE(SendMessageA(toolbar_, TB_CHECKBUTTON, 105, MAKELONG(TRUE, 0)));
  EXPECT_TRUE(SendMessageA(toolbar_, TB_ISBUTTONCHECKED, 105, 0));
  EXPECT_TRUE(SendMessageA(toolbar_, TB_PRESSBUTTON, 105, MAKELONG(FALSE, 0)));
  EXPECT_FALSE(SendMessageA(toolbar_, TB_ISBUTTONPRESSED, 105, 0));
  EXPECT_TRUE(SendMessageA(toolbar_, TB_ENABLEBUTTON, 106, MAKELONG(FALSE, 0)));
  EXPECT_FALSE(SendMessageA(toolbar_, TB_ISBUTTONENABLED, 106, 0));
  // Button 105 was set to enabled and pressed, then checked, then unpressed; the last two messages
  // each changed one bit and left the others.
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 105, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 106, 0), 0);
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 999, 0), -1);
  EXPECT_FALSE(SendMessageA(toolbar_, TB_SETSTATE, 999, TBSTATE_ENABLED));
  EXPECT_FALSE(SendMessageA(toolbar_, TB_CHECKBUTTON, 999, TRUE));
}

}  // namespace

namespace {

TEST(CommonControlsTest, RegisteringTwiceIsHarmlessAndSizeIsChecked) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  EXPECT_TRUE(InitCommonControlsEx(&init));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  EXPECT_TRUE(GetClassInfoExA(nullptr, TOOLBARCLASSNAMEA, &wc));
  EXPECT_TRUE(GetClassInfoExA(nullptr, TOOLTIPS_CLASSA, &wc));
  // The structure is two DWORDs, 8 bytes, so 4 is refused as a size.
  init.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
