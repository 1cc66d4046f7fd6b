/*
 * Tests the menu functions through their handles alone, reading results back as ids, texts,
 * states, error codes and the text form. The fixture gives each test a fresh popup of five items,
 * the third holding a sub-menu of two. Within a test the steps build on each other: insertions and
 * removals shift the positions that later calls use.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/menus/menu.h"
#include "platform/win/window.h"

namespace {

// Reads an item's text by the returned length rather than up to the NUL, so a failed lookup, which
// returns 0, gives an empty string and not the buffer's first contents. Texts over 63 bytes would
// come back cut.
std::string StringAt(HMENU menu, UINT item, UINT flags) {
  char buffer[64] = "unchanged";
  int n = GetMenuStringA(menu, item, buffer, sizeof(buffer), flags);
  return std::string(buffer, n);
}

// A popup with every kind of item: the document menu's shape in small.
class MenuItemsTest : public ::testing::Test {
 protected:
  // The sub-menu is made first, because an item with MF_POPUP is accepted only for a live menu.
  void SetUp() override {
    sub_ = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(sub_, MF_STRING, 202, "One Page"));
    ASSERT_TRUE(AppendMenuA(sub_, MF_STRING | MF_CHECKED, 203, "Two Pages"));
    menu_ = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(menu_, MF_STRING, 228, "Search This Page"));
    ASSERT_TRUE(AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "Depth"));
    ASSERT_TRUE(AppendMenuA(menu_, MF_STRING | MF_CHECKED, 206, "Create Sub Directories"));
    ASSERT_TRUE(AppendMenuA(menu_, MF_STRING | MF_GRAYED, 204, "Advanced Settings..."));
  }
  // Destroying the outer menu takes the sub-menu with it while an item still holds it, so sub_
  // needs no call of its own.
  void TearDown() override { DestroyMenu(menu_); }

  HMENU menu_ = nullptr;
  HMENU sub_ = nullptr;
};

TEST_F(MenuItemsTest, ItemsReadBackByPosition) {
  struct Expected {
    UINT id;
    const char* text;
    UINT state;
  };
  // What each position should answer. The sub-menu item reports -1 for its id, and its state
  // carries the count 2 in the high byte, 0x210 in all.
  const Expected expected[] = {
      {228, "Search This Page", 0},
      {0, "", MF_SEPARATOR},
      {static_cast<UINT>(-1), "Depth", MF_POPUP | (2 << 8)},
      {206, "Create Sub Directories", MF_CHECKED},
      {204, "Advanced Settings...", MF_GRAYED},
  };
  ASSERT_EQ(GetMenuItemCount(menu_), 5);
  for (UINT i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GetMenuItemID(menu_, i), expected[i].id);
    EXPECT_EQ(StringAt(menu_, i, MF_BYPOSITION), expected[i].text);
    EXPECT_EQ(GetMenuState(menu_, i, MF_BYPOSITION), expected[i].state);
    EXPECT_EQ(GetSubMenu(menu_, i), i == 2 ? sub_ : nullptr);
  }
  // Five items end at position 4, so 5 is the first that must fail.
  EXPECT_EQ(GetMenuItemID(menu_, 5), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(menu_, 5, MF_BYPOSITION), static_cast<UINT>(-1));
}

TEST_F(MenuItemsTest, ByCommandSearchesSubMenus) {
  // 203 exists only in the sub-menu, so finding it through menu_ proves that the search goes down.
  EXPECT_EQ(StringAt(menu_, 203, MF_BYCOMMAND), "Two Pages");
  // CheckMenuItem answers the previous check state.
  EXPECT_EQ(CheckMenuItem(menu_, 203, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu_, 202, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  // Read through sub_ by position to show that the two calls above changed the sub-menu's own
  // items: 202 is at 0 and 203 at 1.
  EXPECT_EQ(GetMenuState(sub_, 0, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(GetMenuState(sub_, 1, MF_BYPOSITION), 0u);
  EXPECT_EQ(EnableMenuItem(menu_, 204, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu_, 202, MF_BYCOMMAND | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(menu_, 204, MF_BYCOMMAND), 0u);
  // The check set earlier survives the disabling, as each function changes only its own bits: 0x8
  // and 0x2 give 0xA.
  EXPECT_EQ(GetMenuState(menu_, 202, MF_BYCOMMAND), MF_CHECKED | MF_DISABLED);

  // Cleared so that the error read below must come from the failed call.
  SetLastError(0);
  EXPECT_EQ(CheckMenuItem(menu_, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
  EXPECT_EQ(EnableMenuItem(menu_, 9, MF_BYPOSITION | MF_GRAYED), -1);
  // By position addresses the given menu only.
  EXPECT_EQ(CheckMenuItem(menu_, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(menu_, 228, MF_BYCOMMAND), MF_CHECKED);
}

TEST_F(MenuItemsTest, InsertModifyDeleteAndRemove) {
  ASSERT_TRUE(InsertMenuA(menu_, 0, MF_BYPOSITION, 1, "First"));
  // The first insertion has moved 206 from position 3 to 4; this one takes 4 and pushes 206 to 5.
  ASSERT_TRUE(InsertMenuA(menu_, 206, MF_BYCOMMAND, 2, "Before 206"));
  ASSERT_TRUE(InsertMenuA(menu_, 99, MF_BYPOSITION, 3, "Past the end appends"));
  EXPECT_FALSE(InsertMenuA(menu_, 999, MF_BYCOMMAND, 4, "No such command"));
  EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
  EXPECT_EQ(MenuText(menu_),
            "First\n"
            "Search This Page\n"
            "---\n"
            "Depth >\n"
            "  One Page\n"
            "  [x] Two Pages\n"
            "Before 206\n"
            "[x] Create Sub Directories\n"
            "Advanced Settings... (disabled)\n"
            "Past the end appends\n");

  ASSERT_TRUE(ModifyMenuA(menu_, 228, MF_BYCOMMAND | MF_CHECKED, 229, "Search Two Pages"));
  // Position 1, because "First" was inserted ahead of the item that was 228.
  EXPECT_EQ(GetMenuItemID(menu_, 1), 229u);
  EXPECT_EQ(GetMenuState(menu_, 1, MF_BYPOSITION), MF_CHECKED);

  // RemoveMenu hands the sub-menu back; DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(menu_, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub_));
  // Putting the returned sub-menu back at 3 restores the eight items and gives DeleteMenu
  // something to destroy.
  ASSERT_TRUE(InsertMenuA(menu_, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "Depth"));
  ASSERT_TRUE(DeleteMenu(menu_, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub_));
  // Here 3 is a command id, that of "Past the end appends", and no longer a position. The repeat
  // fails because no other item has that id.
  EXPECT_TRUE(DeleteMenu(menu_, 3, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(menu_, 3, MF_BYCOMMAND));
  // Eight items after the three insertions, less the sub-menu item and the one with id 3.
  EXPECT_EQ(GetMenuItemCount(menu_), 6);
}

TEST_F(MenuItemsTest, ItemInfoReadsAndWritesOnlyMaskedFields) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
  info.wID = 220;
  info.dwTypeData = const_cast<char*>("Always Prompt For Location");
  info.fState = MFS_CHECKED;
  info.dwItemData = 0xBEEF;
  // Goes in at position 1, where the by-position calls below expect it.
  ASSERT_TRUE(InsertMenuItemA(menu_, 1, TRUE, &info));

  MENUITEMINFOA read{};
  read.cbSize = sizeof(read);
  read.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfoA(menu_, 220, FALSE, &read));  // no buffer: the length
  EXPECT_EQ(read.cch, 26u);
  EXPECT_EQ(read.wID, 220u);
  EXPECT_EQ(read.fState, MFS_CHECKED);
  EXPECT_EQ(read.fType, MFT_STRING);
  EXPECT_EQ(read.dwItemData, 0xBEEFu);
  EXPECT_EQ(read.hSubMenu, nullptr);
  // Room for six letters and the NUL, so the text is cut right after its first word.
  char small[7];
  read.dwTypeData = small;
  read.cch = sizeof(small);
  ASSERT_TRUE(GetMenuItemInfoA(menu_, 1, TRUE, &read));
  EXPECT_EQ(read.cch, 6u);
  EXPECT_STREQ(small, "Always");

  MENUITEMINFOA change{};
  change.cbSize = sizeof(change);
  // Only the state is named, so the text must survive although dwTypeData is null in this
  // structure.
  change.fMask = MIIM_STATE;
  change.fState = MFS_GRAYED;
  ASSERT_TRUE(SetMenuItemInfoA(menu_, 220, FALSE, &change));
  EXPECT_EQ(GetMenuState(menu_, 220, MF_BYCOMMAND), static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(StringAt(menu_, 220, MF_BYCOMMAND), "Always Prompt For Location");

  change.fMask = MIIM_FTYPE;
  change.fType = MFT_SEPARATOR;
  ASSERT_TRUE(SetMenuItemInfoA(menu_, 1, TRUE, &change));
  EXPECT_TRUE(GetMenuState(menu_, 1, MF_BYPOSITION) & MF_SEPARATOR);

  // A size other than that of the structure is refused before the table is consulted.
  change.cbSize = 12;
  EXPECT_FALSE(SetMenuItemInfoA(menu_, 1, TRUE, &change));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetMenuItemInfoA(menu_, 0, TRUE, nullptr));
}

TEST_F(MenuItemsTest, DestroyedAndMadeUpHandlesFail) {
  ASSERT_TRUE(DestroyMenu(menu_));
  // sub_ is stale too, since destroying menu_ destroyed the sub-menu it held.
  const HMENU stale[] = {menu_, sub_, reinterpret_cast<HMENU>(uintptr_t{0x1234}), nullptr};
  for (HMENU menu : stale) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(menu));
    // Cleared on each pass, or the error left by the previous handle would satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(AppendMenuA(menu, MF_STRING, 1, "x"));
    EXPECT_FALSE(DestroyMenu(menu));
    // The handle is checked before the length query, so a null buffer still gives 0.
    EXPECT_EQ(GetMenuStringA(menu, 0, nullptr, 0, MF_BYPOSITION), 0);
    EXPECT_EQ(MenuText(menu), "");
  }
  // A sub-menu item needs a live sub-menu.
  HMENU live = CreatePopupMenu();
  EXPECT_FALSE(AppendMenuA(live, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "Gone"));
  // The refused item must not have been added.
  EXPECT_EQ(GetMenuItemCount(live), 0);
  DestroyMenu(live);
  // TearDown still runs and passes this null to DestroyMenu, which just answers FALSE.
  menu_ = nullptr;
}

}  // namespace
