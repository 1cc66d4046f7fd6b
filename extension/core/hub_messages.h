// The command hub's messages: what the toolbar control and the page tools post (or
// send) to a browser window's hub window. Each handler answers 0.
#pragma once

#include "platform/win/win_types.h"

inline constexpr UINT HUB_LOGIN_TOGGLE = WM_APP + 0x02;
inline constexpr UINT HUB_SHOW_SIDE_PANEL = WM_APP + 0x03;  // sent; wParam: SidePanelRequest
inline constexpr UINT HUB_FILL_FORMS = WM_APP + 0x04;
inline constexpr UINT HUB_SAVE_FORMS = WM_APP + 0x05;
inline constexpr UINT HUB_DOCUMENT_DEFAULT = WM_APP + 0x08;
inline constexpr UINT HUB_CONTENT_START = WM_APP + 0x09;    // wParam: depth code
inline constexpr UINT HUB_CONTENT_PAGE_READY = WM_APP + 0x0E;
inline constexpr UINT HUB_CONTENT_NEXT = WM_APP + 0x0F;
inline constexpr UINT HUB_DOCUMENT_COMMAND = WM_APP + 0x10; // wParam: menu item code
// Posted by the content download thread: a status text waits for the browser's status
// bar, which only the window's thread may set.
inline constexpr UINT HUB_CONTENT_STATUS = WM_APP + 0x21;

// HUB_SHOW_SIDE_PANEL: only exactly kShow shows the panel; any other value hides it.
enum class SidePanelRequest : WPARAM { kHide = 0, kShow = 1 };
