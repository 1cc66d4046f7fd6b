/*
 * Loads each side panel menu back from the test module and compares it with a table of titles and
 * items. ItemLine() turns every item into one line of text, so that a whole menu is compared as a
 * list of strings and a failure shows readable lines.
 */
#include "extension/resources/side_panel_menus.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/menus/menu.h"
#include "platform/win/menus/menu_template.h"

namespace {

struct ExpectedMenu {
  // Written as a literal in the table, so that a renumbered PanelMenu value is noticed.
  int id;  // the resource's number
  PanelMenu menu;
  std::string title;
  // One line per item: its text and command, or "---" for a separator.
  std::vector<std::string> items;
};

// Gives "Delete (236)" for a plain item with that text and command. Anything out of the ordinary
// adds a mark, which makes the line differ from the table.
std::string ItemLine(HMENU popup, int position) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_ID;
  // TRUE makes the second argument a position; otherwise it would be taken for a command id.
  if (!GetMenuItemInfoA(popup, static_cast<UINT>(position), TRUE, &info)) return "no item";
  // Tested before the text is read, as a separator has neither text nor command to show.
  if (info.fType & MFT_SEPARATOR) return "---";
  char text[128] = {};
  GetMenuStringA(popup, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  std::string line = std::string(text) + " (" + std::to_string(info.wID) + ")";
  // No entry of the table ends in " >", so a nested pop-up fails the comparison.
  if (GetSubMenu(popup, position) != nullptr) line += " >";
  if (GetMenuState(popup, static_cast<UINT>(position), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) {
    line += " (not plain)";
  }
  return line;
}

// Each menu is one pop-up with its title and its items, in order, with their texts
// and commands, every item enabled and unchecked.
TEST(SidePanelMenusTest, EachMenuHoldsItsItems) {
  RegisterSidePanelMenus(TestResourceModule());
  const ExpectedMenu menus[] = {
      {140, PanelMenu::kLoggedOut, "Logged Out",
       {"Open Default Database (238)", "---", "Open Database (245)", "Create New Database (231)"}},
      {137, PanelMenu::kDatabase, "Database Popup",
       {"Rename Database (233)", "Change Database Password (243)", "---", "Close Database (232)",
        "Open Different Database (249)", "Create New Database (231)"}},
      {138, PanelMenu::kPersonalBranch, "Userdata", {"New Folder (234)", "New Item (235)"}},
      {204, PanelMenu::kPersonalFolder, "Userdata",
       {"Edit Folder Notes (251)", "Delete Folder (236)", "---", "New Folder (234)", "New Item (235)"}},
      {203, PanelMenu::kPersonalItem, "Userdata",
       {"Copy Item's Name to Clipboard (239)", "Copy Item's Value to Clipboard (240)", "---", "Edit Item (254)",
        "Delete Item (242)"}},
      {205, PanelMenu::kWebFormEntry, "Userdata", {"Navigate To Site (248)", "---", "Delete (236)"}},
      {206, PanelMenu::kWebFormValue, "Userdata", {"Delete (236)", "Copy Value (240)"}},
      {148, PanelMenu::kFolderNotes, "Notes", {"Edit Notes (252)", "Delete Notes (253)"}},
  };
  for (const ExpectedMenu& expected : menus) {
    SCOPED_TRACE(expected.id);
    // Ties the enum to the number; the load below uses the number alone.
    EXPECT_EQ(static_cast<int>(expected.menu), expected.id);
    HMENU menu = LoadMenuA(TestResourceModule(), MAKEINTRESOURCEA(expected.id));
    ASSERT_NE(menu, nullptr);
    // One entry at the top: the pop-up that holds the items.
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    char title[64] = {};
    GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
    EXPECT_EQ(title, expected.title);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> lines;
    for (int position = 0; position < GetMenuItemCount(popup); ++position) lines.push_back(ItemLine(popup, position));
    // Comparing the whole lists catches missing, extra and reordered items alike.
    EXPECT_EQ(lines, expected.items);
    // Destroys the pop-up too, since it belongs to the loaded menu.
    DestroyMenu(menu);
  }
}

}  // namespace
