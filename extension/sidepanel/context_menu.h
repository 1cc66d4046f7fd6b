// The side panel's context menus: which menu a tree node's kind opens, and showing one
// at the mouse.
#pragma once

#include <cstdint>
#include <optional>

#include "extension/resources/side_panel_menus.h"
#include "platform/win/win_types.h"

// The menu that a right click on a node of `kind` (the tree's NodeKind) opens; none
// for the kinds that are only selected (3, 5, 7 to 10) and for numbers that are no
// kind.
std::optional<PanelMenu> ContextMenuOfKind(uint32_t kind);

// Shows the first pop-up of menu `menu` of `module` with its top-left corner at
// `screen` (screen coordinates), owned by `tree`, and waits until the user chooses an
// item or dismisses it (a modal wait on the calling thread, which must be `tree`'s).
// The menus are registered in `module` on first use. Returns the chosen command, 0
// when none was chosen or the menu could not be shown.
UINT TrackContextMenu(HINSTANCE module, PanelMenu menu, HWND tree, POINT screen);
