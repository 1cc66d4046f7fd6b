// The toolbar's drop-down menus: their resources, and how a button shows one below
// itself and gives back the item the user picked.
#pragma once

#include <functional>

#include "platform/win/menus/menu.h"
#include "platform/win/win_types.h"

// Menu resources of the module.
inline constexpr int kLoggedOutMenu = 140;  // the Login arrow while no database is open
inline constexpr int kDatabaseMenu = 207;   // the Login arrow while a database is open

// Items of the two login menus.
inline constexpr UINT kOpenDefaultDatabaseItem = 238;
inline constexpr UINT kOpenDatabaseItem = 245;
inline constexpr UINT kCreateNewDatabaseItem = 231;
inline constexpr UINT kCloseDatabaseItem = 232;
inline constexpr UINT kOpenDifferentDatabaseItem = 249;
inline constexpr UINT kDatabaseAdvancedSettingsItem = 250;

// Registers the menus under `module`; registering again replaces them. Any thread.
void RegisterToolbarMenus(HINSTANCE module);

// Loads menu `menu_id` of `module`, lets `prepare` set its check marks, and tracks its
// first pop-up below the button `command` of `toolbar` (at its left and bottom edges,
// never covering it), owned by the toolbar. Returns the chosen item, 0 when the menu
// was closed without a choice or could not be shown.
UINT TrackButtonMenu(HWND toolbar, int command, HINSTANCE module, int menu_id,
                     const std::function<void(HMENU)>& prepare = {});
