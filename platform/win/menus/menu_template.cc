/*
 * Keeps menu templates in one process-wide registry and turns them into live menus. Loading copies
 * the template out under the lock, then builds the menu from the copy, recursing for pop-ups. As
 * the lock is released before the build, another thread can replace the template meanwhile without
 * disturbing it.
 */
#include "platform/win/menus/menu_template.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/win/window.h"

namespace {


// The mutex guards the map. The key pairs the module with the id, so two modules can use the same
// id.
struct Registry {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, int>, MenuTemplate> menus;
};

// Allocated once and never deleted, so it stays usable while other statics are destroyed at exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Appends the items to `menu`; false (the menu half built) when a call failed.
bool Build(HMENU menu, const std::vector<MenuTemplateItem>& items) {
  for (const MenuTemplateItem& item : items) {
    if (item.popup) {
      HMENU submenu = CreatePopupMenu();
      if (!Build(submenu, item.items) ||
          !AppendMenuA(menu, MF_POPUP | item.flags, reinterpret_cast<UINT_PTR>(submenu),
                       item.text.c_str())) {
        // The sub-menu belongs to its parent only once AppendMenuA succeeds, so until then it is
        // destroyed here. Those attached earlier go with the parent, which the caller destroys.
        DestroyMenu(submenu);
        return false;
      }
    } else if (!AppendMenuA(menu, item.flags, item.id, item.text.c_str())) {
      return false;
    }
  }
  return true;
}

}  // namespace

MenuTemplateItem MenuTemplateItem::Item(std::string text, UINT id, UINT flags) {
  MenuTemplateItem item;
  item.text = std::move(text);
  item.id = id;
  item.flags = flags;
  return item;
}

MenuTemplateItem MenuTemplateItem::Separator() {
  MenuTemplateItem item;
  item.flags = MF_SEPARATOR;
  return item;
}

// The id stays 0, as Build passes the sub-menu's handle to AppendMenuA in its place.
MenuTemplateItem MenuTemplateItem::Popup(std::string text, std::vector<MenuTemplateItem> items,
                                         UINT flags) {
  MenuTemplateItem item;
  item.text = std::move(text);
  item.flags = flags;
  item.popup = true;
  item.items = std::move(items);
  return item;
}

void RegisterMenuTemplate(HINSTANCE instance, int id, MenuTemplate menu) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.menus[{instance, id}] = std::move(menu);
}

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
  // Only integer ids are registered; a string name finds nothing.
  MenuTemplate found;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // IS_INTRESOURCE checks that the pointer value fits in 16 bits: MAKEINTRESOURCEA(201) is
    // looked up as 201, and a real string is not read.
    auto it = IS_INTRESOURCE(lpMenuName)
                  ? registry.menus.find({hInstance, static_cast<int>(reinterpret_cast<uintptr_t>(lpMenuName))})
                  : registry.menus.end();
    if (it == registry.menus.end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    found = it->second;
  }
  HMENU menu = CreateMenu();
  if (!Build(menu, found.items)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}
