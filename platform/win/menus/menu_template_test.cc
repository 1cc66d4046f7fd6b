/*
 * Tests loading menus from templates registered in code: each load must give a complete menu tree
 * of its own, and a wrong id, module or kind of name must fail with the last error set. The
 * registry lives as long as the process, so the tests register under different module values.
 */
#include "platform/win/menus/menu_template.h"

#include <gtest/gtest.h>

#include "platform/win/window.h"

namespace {

using Item = MenuTemplateItem;

// The handle serves only as a key in the registry, so it need not belong to a loaded module.
HINSTANCE Module(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

// Nests one pop-up in another, so that the build has to recurse, and mixes in checked and disabled
// items to show that flags are carried over.
MenuTemplate ContentMenu() {
  return MenuTemplate{{Item::Popup(
      "Image Dropdown",
      {Item::Item("Search This Page", 228), Item::Separator(),
       Item::Popup("Set Default Button Search Depth",
                   {Item::Item("One Page", 202), Item::Item("Two Pages", 203, MF_CHECKED)}),
       Item::Separator(), Item::Item("Create Sub Directories", 206, MF_CHECKED),
       Item::Item("Advanced Settings...", 204, MF_GRAYED)})}};
}

TEST(MenuTemplateTest, LoadBuildsAFreshMenuEachTime) {
  RegisterMenuTemplate(Module(0x7100), 201, ContentMenu());
  HMENU first = LoadMenuA(Module(0x7100), MAKEINTRESOURCEA(201));
  HMENU second = LoadMenuA(Module(0x7100), MAKEINTRESOURCEA(201));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  ASSERT_EQ(GetMenuItemCount(first), 1);
  char title[32];
  GetMenuStringA(first, 0, title, sizeof(title), MF_BYPOSITION);
  EXPECT_STREQ(title, "Image Dropdown");
  HMENU popup = GetSubMenu(first, 0);
  EXPECT_EQ(MenuText(popup),
            "Search This Page\n"
            "---\n"
            "Set Default Button Search Depth >\n"
            "  One Page\n"
            "  [x] Two Pages\n"
            "---\n"
            "[x] Create Sub Directories\n"
            "Advanced Settings... (disabled)\n");

  // Changing one copy leaves the other and the template alone.
  CheckMenuItem(popup, 206, MF_BYCOMMAND | MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(second, 206, MF_BYCOMMAND), MF_CHECKED);
  // Fetched before the destroy, because it cannot be reached through its parent afterwards.
  HMENU sub = GetSubMenu(popup, 2);
  ASSERT_TRUE(DestroyMenu(first));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_TRUE(IsMenu(GetSubMenu(second, 0)));
  DestroyMenu(second);
}

TEST(MenuTemplateTest, MissingResourcesAreNotFound) {
  // Each case below differs from this registration in just one respect.
  RegisterMenuTemplate(Module(0x7200), 140, MenuTemplate{{Item::Popup("Logged Out", {})}});
  struct Case {
    HINSTANCE module;
    LPCSTR name;
  };
  const Case cases[] = {
      {Module(0x7200), MAKEINTRESOURCEA(141)},  // another id
      {Module(0x7300), MAKEINTRESOURCEA(140)},  // another module
      {Module(0x7200), "140"},                  // a string name
  };
  for (const Case& c : cases) {
    // Cleared so that the error read below comes from this call and not from the previous case.
    SetLastError(0);
    EXPECT_EQ(LoadMenuA(c.module, c.name), nullptr);
    EXPECT_EQ(GetLastError(), 1814u);  // ERROR_RESOURCE_NAME_NOT_FOUND
  }
  // The right module and id do load, so the failures above come from the arguments. A pop-up
  // without items is still built, and is empty.
  HMENU found = LoadMenuA(Module(0x7200), MAKEINTRESOURCEA(140));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(found, 0)), 0);
  DestroyMenu(found);
}

}  // namespace
