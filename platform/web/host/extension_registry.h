// What extensions have registered for the browser, read from the registry: helper
// objects, toolbar bands, explorer bars and Tools-menu items. Machine-wide entries
// (HKEY_LOCAL_MACHINE) come first, then the current user's; a class listed in both
// places appears once.
#pragma once

#include <string>
#include <vector>

#include "platform/com/guid.h"

// Key paths below HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
inline constexpr char kHelperObjectsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
inline constexpr char kToolbarKey[] = "Software\\Microsoft\\Internet Explorer\\Toolbar";
inline constexpr char kExplorerBarsKey[] = "Software\\Microsoft\\Internet Explorer\\Explorer Bars";
inline constexpr char kExtensionsKey[] = "Software\\Microsoft\\Internet Explorer\\Extensions";

// A registered explorer bar, for the browser's menu of bars.
struct ExplorerBarEntry {
  CLSID clsid;
  std::string name;  // the class's friendly name (its CLSID key's default value)
};

// A Tools-menu item: a command object that the browser runs when the user picks it.
struct ToolsMenuItem {
  GUID id;                  // the item's key name under Extensions
  std::string text;         // MenuText, or ButtonText when there is no MenuText
  std::string status_text;  // MenuStatusBar
  CLSID command_class;      // ClsidExtension, which answers IOleCommandTarget
};

struct RegisteredExtensions {
  // Sub-keys of the Browser Helper Objects key.
  std::vector<CLSID> helper_objects;
  // Value names of the Toolbar key.
  std::vector<CLSID> toolbar_bands;
  // Classes in the explorer-bar categories (vertical and horizontal) and sub-keys of
  // the Explorer Bars key.
  std::vector<ExplorerBarEntry> explorer_bars;
  // Sub-keys of the Extensions key that run a COM object with a menu text.
  std::vector<ToolsMenuItem> tools_menu_items;
};

RegisteredExtensions ReadRegisteredExtensions();
