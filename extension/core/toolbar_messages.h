// The toolbar control's messages: what the hub, the form manager and the side panel
// post (or send) to a browser window's toolbar control, and how they find it. Each
// handler answers 0 and runs on the control's own thread.
#pragma once

#include "platform/win/win_types.h"

// The window text the toolbar control carries; the other components find it by it.
inline constexpr char kToolbarCtrlWindowText[] = "TaviskoToolbarCtrl";
// Its window class, by which browser window control finds it.
inline constexpr char kToolbarCtrlClass[] = "TaviskoToolbarCtrl";

inline constexpr UINT TOOLBAR_SET_HUB = WM_APP + 0x01;           // wParam: hub window
inline constexpr UINT TOOLBAR_SIDE_PANEL_STATE = WM_APP + 0x03;  // wParam: SidePanelState
inline constexpr UINT TOOLBAR_CONTENT_DONE = WM_APP + 0x0C;
inline constexpr UINT TOOLBAR_FORM_STATE = WM_APP + 0x11;        // wParam: FormState
inline constexpr UINT TOOLBAR_WINDOW_COMMAND = WM_APP + 0x14;  // sent; wParam: BrowserWindowRequest*
inline constexpr UINT TOOLBAR_REBUILD = WM_APP + 0x15;

// TOOLBAR_SIDE_PANEL_STATE: only exactly kShown counts as shown; any other value is
// taken as hidden.
enum class SidePanelState : WPARAM { kHidden = 0, kShown = 1 };

// TOOLBAR_FORM_STATE: what the Fill and Save buttons show for the page.
enum class FormState : WPARAM {
  kNothing = 0,        // nothing to fill or save: both buttons show their empty picture
  kCanFill = 1,        // something to fill
  kCanSave = 2,        // something to save
  kNothingToFill = 3,  // Fill shows its empty picture; Save stays as it is
};

// The toolbar control of the browser window `top`: the first of its descendants, in
// the system's order, whose window text is exactly kToolbarCtrlWindowText. Null when
// there is none, or when `top` is null (the search would walk every top-level window
// of the process instead).
HWND FindToolbarWindow(HWND top);
