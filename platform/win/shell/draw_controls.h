// The parts controls are drawn from, in the system colours (system_info.h): edges,
// the faces of push buttons, check boxes, radio buttons and arrow buttons.
#pragma once

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

// DrawEdge: which lines of an edge, and where.
constexpr UINT BDR_RAISEDOUTER = 0x0001;  // light above and left, darkest below and right
constexpr UINT BDR_SUNKENOUTER = 0x0002;  // shadow above and left, highlight below and right
constexpr UINT BDR_RAISEDINNER = 0x0004;  // highlight above and left, shadow below and right
constexpr UINT BDR_SUNKENINNER = 0x0008;  // darkest above and left, light below and right
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;  // fills the inside with COLOR_BTNFACE
constexpr UINT BF_ADJUST = 0x2000;  // moves *rect inside the edge

// Draws an edge of one pixel per line (outer, then inner) just inside *rect, on the
// sides `flags` names. FALSE with ERROR_INVALID_PARAMETER for a null rect, as FillRect
// fails for a bad `dc`.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

// DrawFrameControl kinds and states.
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;

constexpr UINT DFCS_MENUARROW = 0x0000;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;

// Draws the control into *rect: a push button's raised face (sunken when pushed), a
// check box with its mark when checked, a radio button with its dot when checked, an
// arrow button (up, down, left, right, or a combo box's), or a menu item's check mark or sub-menu
// arrow alone (in the DC's text colour, nothing else drawn). Inactive parts are grey. FALSE with
// ERROR_INVALID_PARAMETER for a null rect or an unknown kind or part, as FillRect fails
// for a bad `dc`.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state);
