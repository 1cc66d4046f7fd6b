// The side panel's context menus, one menu resource per kind of tree node, each
// holding one pop-up with the node's commands. Menu 140 is the same menu as the
// toolbar's Login arrow while logged out, with the same items; registering either
// gives the same resource.
#pragma once

#include "platform/win/win_types.h"

// Menu resources of the module.
enum class PanelMenu : int {
  kLoggedOut = 140,        // the logged-out line
  kDatabase = 137,         // the database node
  kPersonalBranch = 138,   // "My Personal Data"
  kPersonalItem = 203,     // a personal item
  kPersonalFolder = 204,   // a personal folder
  kWebFormEntry = 205,     // a web-form entry or folder
  kWebFormValue = 206,     // a web-form value
  kFolderNotes = 148,      // "Folder Notes"
};

// The commands of the menus' items.
enum class PanelCommand : UINT {
  kCreateNewDatabase = 231,
  kCloseDatabase = 232,
  kRenameDatabase = 233,
  kNewFolder = 234,
  kNewItem = 235,
  kDelete = 236,  // "Delete Folder" and "Delete"
  kOpenDefaultDatabase = 238,
  kCopyName = 239,
  kCopyValue = 240,
  kDeleteItem = 242,
  kChangeDatabasePassword = 243,
  kOpenDatabase = 245,
  kNavigateToSite = 248,
  kOpenDifferentDatabase = 249,
  kEditFolderNotes = 251,
  kEditNotes = 252,
  kDeleteNotes = 253,
  kEditItem = 254,
};

// Registers the eight menus under `module`; registering again replaces them. Any
// thread.
void RegisterSidePanelMenus(HINSTANCE module);

// Registers menu 140 alone, for the toolbar's Login arrow.
void RegisterLoggedOutMenu(HINSTANCE module);
