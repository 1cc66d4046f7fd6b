/*
 * Registers the toolbar's menu templates and runs a button's drop-down from start to finish.
 * Registration has to come first, because TrackButtonMenu loads the menu by its id from the same
 * module. It tracks the menu synchronously and returns the choice, so callers act on it after the
 * menu is gone.
 */
#include "extension/toolbar/toolbar_menus.h"

#include "extension/resources/side_panel_menus.h"
#include "extension/toolbar/content_menu.h"
#include "extension/toolbar/document_menu.h"
#include "extension/toolbar/window_menu.h"

#include "platform/win/menus/menu_template.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"

void RegisterToolbarMenus(HINSTANCE module) {
  using Item = MenuTemplateItem;
  // The side panel's logged-out line offers the same menu.
  RegisterLoggedOutMenu(module);
  RegisterMenuTemplate(
      module, kDatabaseMenu,
      {{Item::Popup("Database Popup", {Item::Item("Close Database", kCloseDatabaseItem),
                                       Item::Item("Open Different Database", kOpenDifferentDatabaseItem),
                                       Item::Item("Create New Database", kCreateNewDatabaseItem), Item::Separator(),
                                       Item::Item("Advanced Settings...", kDatabaseAdvancedSettingsItem)})}});
  RegisterDocumentMenu(module);
  RegisterWindowMenu(module);
  RegisterContentMenu(module);
}

UINT TrackButtonMenu(HWND toolbar, int command, HINSTANCE module, int menu_id,
                     const std::function<void(HMENU)>& prepare) {
  RECT button{};
  if (!SendMessageA(toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&button))) return 0;
  // TB_GETRECT answers in the toolbar's client coordinates, but menus are placed in screen
  // coordinates; the rectangle is converted as two points.
  MapWindowPoints(toolbar, nullptr, reinterpret_cast<LPPOINT>(&button), 2);
  HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(menu_id));
  if (menu == nullptr) return 0;
  HMENU popup = GetSubMenu(menu, 0);
  UINT chosen = 0;
  if (popup != nullptr) {
    if (prepare) prepare(popup);
    TPMPARAMS exclude{sizeof(TPMPARAMS), button};
    chosen = static_cast<UINT>(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_VERTICAL, button.left, button.bottom,
                                                toolbar, &exclude));
  }
  // Destroys the pop-up along with its parent menu, so `prepare` must not keep the handle it was
  // given.
  DestroyMenu(menu);
  return chosen;
}
