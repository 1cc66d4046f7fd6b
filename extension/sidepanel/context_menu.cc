/*
 * Maps a tree node's kind to a PanelMenu and runs that menu modally; the enumerator's number is
 * also the resource id under which the menu is loaded.
 */
#include "extension/sidepanel/context_menu.h"

#include "platform/win/menus/menu.h"
#include "platform/win/menus/menu_template.h"

std::optional<PanelMenu> ContextMenuOfKind(uint32_t kind) {
  switch (kind) {
    case 1:
      return PanelMenu::kLoggedOut;
    case 2:
      return PanelMenu::kDatabase;
    case 4:
      return PanelMenu::kPersonalBranch;
    case 11:
    case 12:
      return PanelMenu::kWebFormEntry;
    case 13:
      return PanelMenu::kWebFormValue;
    case 15:
      return PanelMenu::kPersonalFolder;
    case 16:
      return PanelMenu::kPersonalItem;
    case 17:
      return PanelMenu::kFolderNotes;
    default:
      return std::nullopt;
  }
}

UINT TrackContextMenu(HINSTANCE module, PanelMenu menu, HWND tree, POINT screen) {
  LPCSTR name = MAKEINTRESOURCEA(static_cast<int>(menu));
  HMENU loaded = LoadMenuA(module, name);
  // A failed load is taken to mean that the menus are not registered yet, so it is tried once more
  // after registering them.
  if (loaded == nullptr) {
    RegisterSidePanelMenus(module);
    loaded = LoadMenuA(module, name);
    if (loaded == nullptr) return 0;
  }
  UINT chosen = 0;
  // A loaded menu resource is a menu bar; what can be tracked is its first submenu.
  if (HMENU popup = GetSubMenu(loaded, 0); popup != nullptr) {
    chosen = static_cast<UINT>(
        TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, tree, nullptr));
  }
  // Also destroys the pop-up, so `popup` must not be used afterwards.
  DestroyMenu(loaded);
  return chosen;
}
