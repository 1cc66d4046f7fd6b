// The two panes of a browser frame below its bars: the explorer-bar area, which holds an
// explorer bar's window when one is shown, and the document area, which shows the page:
// as text for the automation to read, and painted in the window's pictures.
#pragma once

#include <functional>
#include <string>

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

inline constexpr char kExplorerBarAreaClass[] = "TkExplorerBarArea";
inline constexpr char kDocumentAreaClass[] = "TkDocumentArea";

// Registers both classes in the process (once; later calls do nothing).
void RegisterFramePaneClasses();

// Sets what the document area renders; called on the window's thread. The function is
// asked at each rendering, so the text follows the page (form fields typed into).
void SetDocumentTextSource(HWND document_area, std::function<std::string()> source);
// Sets what paints the document area: called in each WM_PAINT with the area's DC and
// its client rectangle. Without one the area is the page's white.
void SetDocumentPainter(HWND document_area, std::function<void(HDC, const RECT&)> painter);
