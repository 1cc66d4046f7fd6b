#include "platform/win/menus/menu_table.h"

#include "platform/win/window.h"

namespace {

// Sub-menus nest only a few levels deep; the limit stops a menu that was made to hold
// itself from recursing without end.
constexpr int kMaxDepth = 32;

}  // namespace

MenuTable& MenuTable::Instance() {
  static MenuTable* table = new MenuTable;  // never destroyed: menus may outlive statics
  return *table;
}

HMENU MenuTable::Add() {
  uintptr_t value = next_;
  next_ += 4;  // handle values are never reused, so a destroyed one stays invalid
  menus_.emplace(value, MenuData{});
  return reinterpret_cast<HMENU>(value);
}

MenuData* MenuTable::Find(HMENU menu) {
  auto it = menus_.find(reinterpret_cast<uintptr_t>(menu));
  if (it == menus_.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return &it->second;
}

void MenuTable::Destroy(HMENU menu) {
  auto it = menus_.find(reinterpret_cast<uintptr_t>(menu));
  if (it == menus_.end()) return;
  std::vector<MenuItem> items = std::move(it->second.items);
  menus_.erase(it);
  for (const MenuItem& item : items) {
    if (item.submenu) Destroy(item.submenu);
  }
}

ItemPlace MenuTable::Locate(HMENU menu, UINT item, bool by_position) {
  MenuData* data = Find(menu);
  if (!data) return {};
  if (by_position) {
    if (item < data->items.size()) return {data, item};
  } else {
    ItemPlace place = LocateCommand(*data, item, 0);
    if (place.menu) return place;
  }
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return {};
}

ItemPlace MenuTable::LocateCommand(MenuData& menu, UINT id, int depth) {
  for (size_t i = 0; i < menu.items.size(); ++i) {
    MenuItem& item = menu.items[i];
    if (item.id == id && item.type != MFT_SEPARATOR) return {&menu, i};
    if (item.submenu && depth < kMaxDepth) {
      auto sub = menus_.find(reinterpret_cast<uintptr_t>(item.submenu));
      if (sub == menus_.end()) continue;
      ItemPlace place = LocateCommand(sub->second, id, depth + 1);
      if (place.menu) return place;
    }
  }
  return {};
}
