// Registration of the common control classes that this library provides: the toolbar
// ("ToolbarWindow32") and the tool tip ("tooltips_class32"). The other common controls
// (tree view, up-down, link) are registered by their own libraries.
#pragma once

#include "platform/win/win_types.h"

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
  DWORD dwICC;   // ICC_* bits: which classes to register
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;  // toolbar, status bar, track bar, tool tips
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;  // tab control, tool tips
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
constexpr DWORD ICC_COOL_CLASSES = 0x00000400;
constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;
constexpr DWORD ICC_PAGESCROLLER_CLASS = 0x00001000;
constexpr DWORD ICC_NATIVEFNTCTL_CLASS = 0x00002000;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
constexpr DWORD ICC_LINK_CLASS = 0x00008000;

// Registers the toolbar and tool tip classes when ICC_BAR_CLASSES or ICC_TAB_CLASSES
// is asked for (other bits are accepted; their classes come from other libraries).
// FALSE for a null pointer or a wrong dwSize. Registering again is harmless.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
// Registers the toolbar and tool tip classes.
void InitCommonControls();
// The same, under the name this system's own code uses.
void RegisterToolbarClasses();
