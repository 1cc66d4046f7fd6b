// The reflector windows of the two bands: hidden windows that own a band's content
// window while the band is being set up, and send every notification that a child
// sends them (commands, notify messages, scrolling and colour requests) back to that
// child as a reflected message (its number plus OCM__BASE, 0x2000). Each class is a
// superclass of a common control (the toolbar's of the toolbar class, the side
// panel's of the tree-view class) whose own procedure handles everything else.
#pragma once

#include "platform/win/win_types.h"

inline constexpr char kToolbarReflectorClass[] = "TaviskoToolbarReflectorCtrl";
inline constexpr char kSidebarReflectorClass[] = "TaviskoSidebarReflectorCtrl";

// A reflector of `reflector_class` (one of the two above) as a child of `parent` that
// covers the parent's client area, with the child style alone (it is never shown).
// Registers both classes on first use. Null when the class or the window cannot be
// made.
HWND CreateReflectorWindow(const char* reflector_class, HWND parent);
