// The side panel's dialog templates, "Create a New Item" (a personal item's name and
// value) and "Folder Notes" (a folder's notes), as resources of the extension's
// module. Both show the database banner (database_dialogs.h) across their tops.
#pragma once

#include "platform/win/win_types.h"

// Create a New Item; IDOK accepts, IDCANCEL cancels.
constexpr int kItemDialogId = 142;
constexpr int kItemNameId = 325;
constexpr int kItemValueId = 326;

// Folder Notes; IDOK accepts, IDCANCEL cancels.
constexpr int kNotesDialogId = 218;
constexpr int kNotesTextId = 327;  // multi-line: Enter makes a new line

// Registers both templates and the artwork (the banner with it) under `module`,
// replacing earlier ones.
void RegisterSidePanelDialogResources(HINSTANCE module);
