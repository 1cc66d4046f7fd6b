// The two panes of a browser frame below its bars: the explorer-bar area, which holds an
// explorer bar's window when one is shown, and the document area, which shows the page
// as text (the window system draws nothing; the text form is what the automation reads).
#pragma once

#include <functional>
#include <string>

#include "platform/win/win_types.h"

inline constexpr char kExplorerBarAreaClass[] = "TkExplorerBarArea";
inline constexpr char kDocumentAreaClass[] = "TkDocumentArea";

// Registers both classes in the process (once; later calls do nothing).
void RegisterFramePaneClasses();

// Sets what the document area renders; called on the window's thread. The function is
// asked at each rendering, so the text follows the page (form fields typed into).
void SetDocumentTextSource(HWND document_area, std::function<std::string()> source);
