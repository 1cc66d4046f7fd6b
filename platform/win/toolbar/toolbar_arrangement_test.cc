/*
 * Saves a toolbar's arrangement to a registry value, changes the toolbar or the value, restores,
 * and compares the result. Before each window test the fixture opens a registry key and builds a
 * toolbar of four items; SaveRestore then sends TB_SAVERESTOREA for that key. The last test needs
 * no window and calls EncodeArrangement and DecodeArrangement directly. A value that is missing,
 * cut short or of the wrong type has to make the restore fail and leave the buttons as they were.
 */
#include "platform/win/toolbar/toolbar_arrangement.h"

#include "platform/registry/registry.h"
#include "platform/win/toolbar/toolbar_test_support.h"
#include "testing/test_home.h"

namespace {

class ToolbarArrangementTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tavisko", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    toolbar_ = CreateToolbar();
    // The literal's own terminator after the last written null makes the double null that ends the
    // list. The labels get indexes 0, 1 and 2, which the buttons below use.
    SendMessageA(toolbar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Login\0Fill\0Save\0"));
    // For the separator the first number, 12, is a width and not a picture index.
    AddButtons(toolbar_, {Button(1, 105, TBSTATE_ENABLED, BTNS_DROPDOWN, 0),
                          Button(2, 106, TBSTATE_ENABLED, 0, 1),
                          Button(12, 0, TBSTATE_ENABLED, BTNS_SEP, -1),
                          Button(3, 107, TBSTATE_ENABLED, 0, 2)});
  }
  void TearDown() override {
    RegCloseKey(key_);
    ToolbarTest::TearDown();
  }

  LRESULT SaveRestore(BOOL save, LPCSTR value = "State") {
    TBSAVEPARAMSA where{key_, "Toolbar", value};
    return SendMessageA(toolbar_, TB_SAVERESTOREA, save, reinterpret_cast<LPARAM>(&where));
  }

  // Constructed before SetUp runs and destroyed after TearDown, so it outlives the open key_.
  TestHome home_;
  HKEY key_ = nullptr;
  HWND toolbar_ = nullptr;
};

TEST_F(ToolbarArrangementTest, RestoreBringsBackOrderAndPresence) {
  ASSERT_TRUE(SaveRestore(TRUE));
  HKEY sub = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key_, "Toolbar", 0, KEY_QUERY_VALUE, &sub), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(sub, "State", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  RegCloseKey(sub);

  // Rearrange: Save first, Fill deleted, a new button added; Login's state changed.
  SendMessageA(toolbar_, TB_DELETEBUTTON, 3, 0);
  // Index 3 was deleted first, so Fill is still at index 1.
  SendMessageA(toolbar_, TB_DELETEBUTTON, 1, 0);
  TBBUTTON save = Button(3, 107, TBSTATE_ENABLED, 0, 2);
  SendMessageA(toolbar_, TB_INSERTBUTTONA, 0, reinterpret_cast<LPARAM>(&save));
  TBBUTTON extra = Button(7, 113, TBSTATE_ENABLED, 0, -1);
  // Index 99 is past the end; the toolbar holds three items at this point.
  SendMessageA(toolbar_, TB_INSERTBUTTONA, 99, reinterpret_cast<LPARAM>(&extra));
  SendMessageA(toolbar_, TB_SETSTATE, 105, TBSTATE_ENABLED | TBSTATE_PRESSED);

  ASSERT_TRUE(SaveRestore(FALSE));
  // The saved order and buttons; Login keeps the state it has now; Fill comes back as
  // saved; the separator keeps its width; the new button is gone.
  EXPECT_EQ(Render(toolbar_), "[Login v] image=1 pressed\n"
                              "[Fill] image=2\n"
                              "|\n"
                              "[Save] image=3\n");
  TBBUTTON separator{};
  SendMessageA(toolbar_, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&separator));
  EXPECT_EQ(separator.iBitmap, 12);
  EXPECT_EQ(SendMessageA(toolbar_, TB_COMMANDTOINDEX, 113, 0), -1);
}

TEST_F(ToolbarArrangementTest, MissingOrDamagedValueChangesNothing) {
  const std::string before = Render(toolbar_);
  EXPECT_FALSE(SaveRestore(FALSE));  // no "Toolbar" key yet
  ASSERT_TRUE(SaveRestore(TRUE));
  EXPECT_FALSE(SaveRestore(FALSE, "Other"));

  HKEY sub = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key_, "Toolbar", 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
  // A well-formed value with no buttons is the base for the damaged copies. If one were accepted,
  // the toolbar would lose its buttons and the comparison with `before` would show it.
  std::string value = EncodeArrangement({});
  for (const std::string& damaged : {value.substr(0, 10), value + "x", std::string("TKTB"),
                                     std::string("XXXX") + value.substr(4)}) {
    RegSetValueExA(sub, "State", 0, REG_BINARY, reinterpret_cast<const BYTE*>(damaged.data()),
                   static_cast<DWORD>(damaged.size()));
    EXPECT_FALSE(SaveRestore(FALSE));
  }
  // The undamaged bytes again, so the type REG_SZ is the only reason left to refuse them.
  RegSetValueExA(sub, "State", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                 static_cast<DWORD>(value.size()));
  EXPECT_FALSE(SaveRestore(FALSE));
  RegCloseKey(sub);
  EXPECT_EQ(Render(toolbar_), before);
  EXPECT_FALSE(SendMessageA(toolbar_, TB_SAVERESTOREA, FALSE, 0));
}

TEST(ArrangementFormatTest, EveryTruncationIsRejected) {
  // One button has a label of its own and the other an index into the string list, so both label
  // forms make the round trip.
  ToolbarButton own{4, 108, TBSTATE_ENABLED, BTNS_DROPDOWN, 0, -1, true, "Logout", 0};
  ToolbarButton indexed{5, 109, TBSTATE_HIDDEN, 0, 0, 3, false, "", 0};
  std::string value = EncodeArrangement({own, indexed});
  auto decoded = DecodeArrangement(value);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->size(), 2u);
  EXPECT_EQ((*decoded)[0].text, "Logout");
  EXPECT_TRUE((*decoded)[0].hasText);
  EXPECT_EQ((*decoded)[1].stringIndex, 3);
  EXPECT_EQ((*decoded)[1].state, TBSTATE_HIDDEN);
  // Starts at the empty string and stops one byte short of the full value, which was decoded
  // above.
  for (size_t length = 0; length < value.size(); ++length) {
    EXPECT_FALSE(DecodeArrangement(value.substr(0, length)).has_value()) << length;
  }
}

}  // namespace
