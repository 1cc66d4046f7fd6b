// The Window button's drop-down (menu 208): browser window control on every browser
// window of the process.
#pragma once

#include "platform/win/win_types.h"

inline constexpr int kBrowserMenu = 208;

// Items of the Window menu.
inline constexpr UINT kShowInterfacesItem = 255;
inline constexpr UINT kMinimizeWindowsItem = 256;
inline constexpr UINT kTileWindowsItem = 257;
inline constexpr UINT kCloseWindowsItem = 258;
inline constexpr UINT kBrowserDefaultActionItem = 259;

// Registers menu 208 under `module`. Any thread.
void RegisterWindowMenu(HINSTANCE module);

// Shows the menu below the Window button of `toolbar` and runs the chosen operation on
// behalf of that toolbar control; "Set Default Button Action..." opens the options sheet
// on its Browser Controls page.
void ShowWindowMenu(HWND toolbar, HINSTANCE module);
