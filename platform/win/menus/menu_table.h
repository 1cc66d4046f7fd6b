// The process's menus: each HMENU names a list of items in a table guarded by one lock.
// Internal to the menu functions.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/menus/menu.h"

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_SEPARATOR, MFT_RADIOCHECK
  UINT state = 0;          // MFS_CHECKED, MF_GRAYED, MF_DISABLED, MFS_HILITE, MFS_DEFAULT
  UINT id = 0;
  HMENU submenu = nullptr;
  ULONG_PTR data = 0;
  std::string text;
};

struct MenuData {
  std::vector<MenuItem> items;
};

// Where an item is: its menu and its index there.
struct ItemPlace {
  MenuData* menu = nullptr;
  size_t index = 0;
  MenuItem& item() const { return menu->items[index]; }
};

class MenuTable {
 public:
  static MenuTable& Instance();

  // Every member below expects the caller to hold mutex().
  std::mutex& mutex() { return mutex_; }
  HMENU Add();
  // Null, with ERROR_INVALID_MENU_HANDLE set, when `menu` is not a live menu.
  MenuData* Find(HMENU menu);
  // Removes `menu` and the sub-menus of its items, recursively.
  void Destroy(HMENU menu);
  // The item `item` names: a position in `menu`, or the first item with that command id
  // in `menu` and its sub-menus, depth first. menu == nullptr when there is none (the
  // last error is set).
  ItemPlace Locate(HMENU menu, UINT item, bool by_position);

 private:
  ItemPlace LocateCommand(MenuData& menu, UINT id, int depth);

  std::mutex mutex_;
  std::unordered_map<uintptr_t, MenuData> menus_;
  uintptr_t next_ = 0x30000;
};
