// The Document button's drop-down (menu 202): the six document actions, posted to the
// hub; the "Always Prompt For Location" toggle and the save folder, kept in the settings.
#pragma once

#include "platform/win/win_types.h"

inline constexpr int kDocumentMenu = 202;

// Items of the Document menu.
inline constexpr UINT kSavePageAsTextItem = 209;
inline constexpr UINT kSavePageAsHtmlItem = 210;
inline constexpr UINT kCopyPageAsTextItem = 215;
inline constexpr UINT kCopyPageAsHtmlItem = 212;
inline constexpr UINT kCopySelectionAsTextItem = 211;
inline constexpr UINT kCopySelectionAsHtmlItem = 214;
inline constexpr UINT kDocumentPromptItem = 220;
inline constexpr UINT kDocumentDefaultActionItem = 227;
inline constexpr UINT kDocumentSaveLocationItem = 221;
inline constexpr UINT kDocumentAdvancedSettingsItem = 222;

// Registers menu 202 under `module`. Any thread.
void RegisterDocumentMenu(HINSTANCE module);

// Shows the menu below the Document button of `toolbar`, checked as the settings stand
// (DocPromptPathFlag and DocDefaultOption; a missing one is stored as 1 and 5 first),
// and runs the chosen item: an action is posted to `hub` as HUB_DOCUMENT_COMMAND with its
// code; the default action and the advanced settings open the options sheet on its
// Document page. No menu when the settings key cannot be opened.
void ShowDocumentMenu(HWND toolbar, HWND hub, HINSTANCE module);
