// Menu resources of a module (HINSTANCE): a module registers its menus once, in code,
// and LoadMenuA builds a fresh menu from one each time, as it would from a compiled
// resource. Like a resource script's MENU, a template's top level is a menu bar whose
// items are the pop-ups; callers usually take GetSubMenu(menu, 0).
#pragma once

#include <string>
#include <vector>

#include "platform/win/menus/menu.h"

// One MENUITEM, SEPARATOR or POPUP statement.
struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
  bool popup = false;
  std::vector<MenuTemplateItem> items;  // the pop-up's items

  static MenuTemplateItem Item(std::string text, UINT id, UINT flags = 0);
  static MenuTemplateItem Separator();
  static MenuTemplateItem Popup(std::string text, std::vector<MenuTemplateItem> items,
                                UINT flags = 0);
};

struct MenuTemplate {
  std::vector<MenuTemplateItem> items;
};

// Registers (or replaces) menu `id` of module `instance`. Any thread.
void RegisterMenuTemplate(HINSTANCE instance, int id, MenuTemplate menu);

// A new menu built from the template that `lpMenuName` (an integer id made with
// MAKEINTRESOURCEA) names in `hInstance`; the caller destroys it. NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND (1814) when there is none.
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
