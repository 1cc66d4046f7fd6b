// The menu functions over the menu table.
#include <algorithm>
#include <cstring>

#include "platform/win/menus/menu.h"
#include "platform/win/menus/menu_table.h"
#include "platform/win/window.h"

namespace {

// The bits of a flags word that an item stores as its state. The others say how to find or build
// the item and are dropped.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE;

// An item as AppendMenuA, InsertMenuA and ModifyMenuA describe it. False when
// MF_POPUP names no live menu.
bool ItemFromFlags(MenuTable& table, UINT flags, UINT_PTR id, LPCSTR text, MenuItem* item) {
  *item = MenuItem{};
  item->state = flags & kStateBits;
  // A separator leaves early, so its id, text and sub-menu stay as the reset above made them,
  // whatever the caller passed. MF_POPUP has no effect together with MF_SEPARATOR.
  if (flags & MF_SEPARATOR) {
    item->type = MFT_SEPARATOR;
    return true;
  }
  if (flags & MF_POPUP) {
    HMENU submenu = reinterpret_cast<HMENU>(id);
    if (!table.Find(submenu)) return false;
    item->submenu = submenu;
  }
  // For a sub-menu item this is the handle's value cut to a UINT, not a command id; GetMenuItemID
  // answers -1 for such items instead of showing it.
  item->id = static_cast<UINT>(id);
  if (text) item->text = text;
  return true;
}

// Applies the fields of `info` that its mask names. False when a sub-menu it names is
// not a live menu.
bool ApplyInfo(MenuTable& table, const MENUITEMINFOA& info, MenuItem* item) {
  // Tested before the first write, so a refused call leaves the item as it was; that matters to
  // SetMenuItemInfoA, which passes the stored item itself. A null hSubMenu passes the test and
  // clears the sub-menu below.
  if ((info.fMask & MIIM_SUBMENU) && info.hSubMenu && !table.Find(info.hSubMenu)) return false;
  // Must come before the text: the next test reads the type just stored, so that MIIM_TYPE with a
  // separator ignores dwTypeData.
  if (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) item->type = info.fType & (MFT_SEPARATOR | MFT_RADIOCHECK);
  if ((info.fMask & MIIM_TYPE) && item->type != MFT_SEPARATOR)
    item->text = info.dwTypeData ? info.dwTypeData : "";
  if (info.fMask & MIIM_STRING) item->text = info.dwTypeData ? info.dwTypeData : "";
  if (info.fMask & MIIM_STATE) item->state = info.fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (info.fMask & MIIM_ID) item->id = info.wID;
  if (info.fMask & MIIM_SUBMENU) item->submenu = info.hSubMenu;
  if (info.fMask & MIIM_DATA) item->data = info.dwItemData;
  return true;
}

// Checks the caller's structure before the table is locked. The size must match exactly, since the
// other fields are read or written on the strength of it.
bool ValidInfo(const MENUITEMINFOA* info) {
  if (info && info->cbSize == sizeof(MENUITEMINFOA)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Inserts `item` before the one named by `position`; by position, one past the end (or
// -1) appends.
BOOL InsertItem(HMENU menu, UINT position, bool by_position, MenuItem item) {
  // Takes no lock itself, unlike RemoveItem: the caller must already hold the table's mutex.
  MenuTable& table = MenuTable::Instance();
  MenuData* data = table.Find(menu);
  if (!data) return FALSE;
  if (by_position) {
    // A position of -1 arrives as 4294967295, so in a menu of 5 items the smaller value is 5,
    // which is the end.
    size_t at = std::min<size_t>(position, data->items.size());
    data->items.insert(data->items.begin() + at, std::move(item));
    return TRUE;
  }
  // By command the match may lie in a sub-menu, and the new item then goes into that sub-menu, not
  // into `menu`.
  ItemPlace place = table.Locate(menu, position, false);
  if (!place.menu) return FALSE;
  place.menu->items.insert(place.menu->items.begin() + place.index, std::move(item));
  return TRUE;
}

// Copies `text` into `buffer` of `size` bytes, NUL-terminated; the bytes copied.
size_t CopyText(const std::string& text, char* buffer, size_t size) {
  // Leaving on size 0 also keeps the `size - 1` below from wrapping around to a huge count.
  if (!buffer || size == 0) return 0;
  // One byte is kept for the NUL: a text of 26 bytes and a buffer of 7 give 6 bytes copied and the
  // NUL at index 6.
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// The common part of DeleteMenu and RemoveMenu, which differ only in whether a sub-menu is
// destroyed along with its item.
BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroy_submenu) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(menu, position, flags & MF_BYPOSITION);
  if (!place.menu) return FALSE;
  // Read before the erase, after which the item is gone and its sub-menu could no longer be named.
  HMENU submenu = place.item().submenu;
  place.menu->items.erase(place.menu->items.begin() + place.index);
  if (destroy_submenu && submenu) table.Destroy(submenu);
  return TRUE;
}

}  // namespace

HMENU CreateMenu() {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  return table.Add();
}

// A popup is the same kind of table entry as any other menu here; nothing records which function
// made it.
HMENU CreatePopupMenu() { return CreateMenu(); }

BOOL DestroyMenu(HMENU hMenu) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  // A handle already destroyed ends here, so a second call on it answers FALSE.
  if (!table.Find(hMenu)) return FALSE;
  table.Destroy(hMenu);
  return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  return table.Find(hMenu) != nullptr;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  // The position -1 becomes the end in InsertItem. The lock is left to InsertMenuA, which takes it
  // for the whole operation.
  return InsertMenuA(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  MenuItem item;
  // The sub-menu is looked up under the same lock as the insertion, so no other thread can destroy
  // it through these functions before the item holds it.
  if (!table.Find(hMenu) || !ItemFromFlags(table, uFlags, uIDNewItem, lpNewItem, &item)) return FALSE;
  return InsertItem(hMenu, uPosition, uFlags & MF_BYPOSITION, std::move(item));
}

BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMnu, uPosition, uFlags & MF_BYPOSITION);
  MenuItem item;
  // Both failures are ruled out before the stored item is touched, so a failed call changes
  // nothing.
  if (!place.menu || !ItemFromFlags(table, uFlags, uIDNewItem, lpNewItem, &item)) return FALSE;
  HMENU old_submenu = place.item().submenu;
  // The arguments carry no item data, so the old value is kept. Everything else is replaced: a
  // checked item loses its check unless uFlags has MF_CHECKED.
  item.data = place.item().data;
  place.item() = std::move(item);
  // The replaced item's sub-menu goes with it, unless the new item holds it again.
  if (old_submenu && old_submenu != place.item().submenu) table.Destroy(old_submenu);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return RemoveItem(hMenu, uPosition, uFlags, true);
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return RemoveItem(hMenu, uPosition, uFlags, false);
}

BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi) {
  if (!ValidInfo(lpmi)) return FALSE;
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  MenuItem new_item;
  // Starts from a fresh item, so fields that the mask leaves out keep their defaults.
  if (!table.Find(hmenu) || !ApplyInfo(table, *lpmi, &new_item)) return FALSE;
  return InsertItem(hmenu, item, fByPosition, std::move(new_item));
}

BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii) {
  if (!ValidInfo(lpmii)) return FALSE;
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hmenu, item, fByPositon);
  if (!place.menu) return FALSE;
  // Works on the stored item in place, so fields outside the mask keep their values.
  return ApplyInfo(table, *lpmii, &place.item());
}

BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii) {
  if (!ValidInfo(lpmii)) return FALSE;
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hmenu, item, fByPosition);
  if (!place.menu) return FALSE;
  const MenuItem& found = place.item();
  MENUITEMINFOA& info = *lpmii;
  if (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) info.fType = found.type;
  if (info.fMask & MIIM_STATE) info.fState = found.state;
  if (info.fMask & MIIM_ID) info.wID = found.id;
  if (info.fMask & MIIM_SUBMENU) info.hSubMenu = found.submenu;
  if (info.fMask & MIIM_DATA) info.dwItemData = found.data;
  // MIIM_TYPE asks for the text as well, except on a separator, where cch and the buffer are left
  // alone.
  bool wants_text = (info.fMask & MIIM_STRING) || ((info.fMask & MIIM_TYPE) && found.type != MFT_SEPARATOR);
  if (wants_text) {
    // Without a buffer the caller asks for the length; with one it gets the copied length.
    if (!info.dwTypeData || info.cch == 0) {
      info.cch = static_cast<UINT>(found.text.size());
    } else {
      info.cch = static_cast<UINT>(CopyText(found.text, info.dwTypeData, info.cch));
    }
  }
  return TRUE;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMenu, uIDCheckItem, uCheck & MF_BYPOSITION);
  if (!place.menu) return static_cast<DWORD>(-1);
  UINT& state = place.item().state;
  DWORD previous = state & MF_CHECKED;
  // Only the check bit changes, so a grayed item stays grayed. State 0x9 with MF_UNCHECKED returns
  // 0x8 and leaves 0x1.
  state = (state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMenu, uIDEnableItem, uEnable & MF_BYPOSITION);
  // Cannot be mistaken for a previous state, which lies between 0 and 3.
  if (!place.menu) return -1;
  UINT& state = place.item().state;
  BOOL previous = state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together: MF_GRAYED on an item that was MF_DISABLED returns 2 and
  // leaves 1. MF_ENABLED is 0 and so clears both.
  state = (state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

int GetMenuItemCount(HMENU hMenu) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  MenuData* data = table.Find(hMenu);
  return data ? static_cast<int>(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMenu, static_cast<UINT>(nPos), true);
  // A sub-menu item and a missing one give the same answer here; GetSubMenu tells them apart.
  if (!place.menu || place.item().submenu) return static_cast<UINT>(-1);
  return place.item().id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMenu, static_cast<UINT>(nPos), true);
  return place.menu ? place.item().submenu : nullptr;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMenu, uIDItem, flags & MF_BYPOSITION);
  if (!place.menu) return 0;
  const std::string& text = place.item().text;
  // A length query ignores cchMax and does not count the NUL.
  if (!lpString) return static_cast<int>(text.size());
  // A negative cchMax would turn into a huge size_t, so it is passed as 0 and nothing is written,
  // not even the NUL.
  return static_cast<int>(CopyText(text, lpString, cchMax > 0 ? cchMax : 0));
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuTable& table = MenuTable::Instance();
  std::lock_guard lock(table.mutex());
  ItemPlace place = table.Locate(hMenu, uId, uFlags & MF_BYPOSITION);
  if (!place.menu) return static_cast<UINT>(-1);
  const MenuItem& item = place.item();
  // The mask matters because an item can also hold MFS_DEFAULT, 0x1000, which would fall into the
  // byte used for the sub-menu's count.
  UINT state = item.state & kStateBits;
  if (item.type == MFT_SEPARATOR) state |= MF_SEPARATOR;
  if (item.submenu) {
    MenuData* submenu = table.Find(item.submenu);
    size_t count = submenu ? submenu->items.size() : 0;
    // The count is capped at 255 to fit its byte. Two items give 0x200, and with MF_POPUP the
    // result is 0x210.
    state |= MF_POPUP | static_cast<UINT>(std::min<size_t>(count, 0xFF) << 8);
  }
  return state;
}
