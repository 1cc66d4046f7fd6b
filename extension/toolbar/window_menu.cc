/*
 * Defines the Window button's drop-down and carries out the item picked from it. ShowWindowMenu
 * waits in TrackButtonMenu until the menu closes, then either runs an operation on the browser
 * windows or opens the options sheet. The menu must have been registered under the same module
 * before.
 */
#include "extension/toolbar/window_menu.h"

#include "extension/options/options_pages.h"
#include "extension/options/options_sheet.h"
#include "extension/pagetools/browser_window_control.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_menus.h"
#include "platform/win/menus/menu_template.h"

void RegisterWindowMenu(HINSTANCE module) {
  using Item = MenuTemplateItem;
  // The items sit inside one pop-up because TrackButtonMenu shows the first sub-menu of the loaded
  // menu, not its top level.
  RegisterMenuTemplate(module, kBrowserMenu,
                       {{Item::Popup("Browser Dropdown",
                                     {Item::Item("Show Browser User Interfaces", kShowInterfacesItem),
                                      Item::Item("Minimize all Browser Windows", kMinimizeWindowsItem),
                                      Item::Item("Tile all Browser Windows", kTileWindowsItem), Item::Separator(),
                                      Item::Item("Close all Browser Windows", kCloseWindowsItem), Item::Separator(),
                                      Item::Item("Set Default Button Action...", kBrowserDefaultActionItem)})}});
}

void ShowWindowMenu(HWND toolbar, HINSTANCE module) {
  switch (TrackButtonMenu(toolbar, kCmdWindow, module, kBrowserMenu)) {
    case kShowInterfacesItem:
      RunBrowserWindowOperation(toolbar, kShowInterfaces);
      break;
    case kMinimizeWindowsItem:
      RunBrowserWindowOperation(toolbar, kMinimize);
      break;
    case kTileWindowsItem:
      RunBrowserWindowOperation(toolbar, kCascade);
      break;
    case kCloseWindowsItem:
      RunBrowserWindowOperation(toolbar, kCloseAll);
      break;
    case kBrowserDefaultActionItem:
      ShowOptionsSheet(module, kBrowserControlsPage);
      break;
    // Also taken for 0, when the menu was closed without a choice or couldn't be shown.
    default:
      break;
  }
}
