// The Content button's drop-down: walks of one, two or three pages, the button's own
// depth, and the downloader's sub-folder and prompt switches, all stored in the
// settings.
#pragma once

#include "platform/win/win_types.h"

inline constexpr int kContentMenu = 201;

// Items of the Content menu.
inline constexpr UINT kSearchThisPageItem = 228;
inline constexpr UINT kSearchTwoPagesItem = 229;
inline constexpr UINT kSearchThreePagesItem = 230;
inline constexpr UINT kDefaultDepthOneItem = 202;
inline constexpr UINT kDefaultDepthTwoItem = 203;
inline constexpr UINT kDefaultDepthThreeItem = 208;
inline constexpr UINT kCreateSubDirectoriesItem = 206;
inline constexpr UINT kContentPromptItem = 207;
inline constexpr UINT kContentAdvancedSettingsItem = 204;

// Registers menu kContentMenu under `module`. Any thread.
void RegisterContentMenu(HINSTANCE module);

// Shows the menu below the Content button of `toolbar` with the stored settings
// checked (storing 1 for each that is missing) and runs the chosen item; a search
// item posts HUB_CONTENT_START to `hub` with its depth code, "Advanced Settings..." opens
// the options sheet at its General Content page. Nothing is shown when the settings key
// cannot be opened. True when a walk was asked for.
bool ShowContentMenu(HWND toolbar, HWND hub, HINSTANCE module);
