// The controls of a browser frame that scripts press: toolbar buttons of the bands and
// of the frame's own bars, the explorer bar's tree, and the modal windows open in the
// process. Every call goes through the window system, so it may come from any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/win/automation/automation.h"

struct ToolbarButtonRef {
  HWND toolbar = nullptr;
  int command = 0;
  BYTE style = 0;  // BTNS_*
};

// The shown button labelled `label` (also matching when its "&" marks are left out):
// the bands' toolbars are searched first, then the frame's own bars and any other
// toolbar in the frame. Throws CommandError when there is none.
ToolbarButtonRef FindToolbarButton(const Automation& automation, HWND frame, const std::string& label);
// The tree in the frame's explorer bar. Throws CommandError when no explorer bar with a
// tree is shown.
HWND ExplorerTree(const Automation& automation, HWND frame);
// Its text form: a line per item shown (the items of collapsed ones left out), indented
// by depth, "+ " or "- " before an item with children, the label, its image index as
// "[image=N]" and " *" for the selected item. Throws as ExplorerTree does.
std::string RenderExplorerTree(const Automation& automation, HWND frame);
// The same with every item, those inside collapsed items too.
std::string RenderWholeExplorerTree(const Automation& automation, HWND frame);
// The titles of the shown dialogs, message boxes and menus of the process.
std::vector<std::string> OpenModalWindows();
// The shown dialogs, message boxes and menus over `frame`: those it owns (also through
// another of them) and those that no window owns, topmost first.
std::vector<HWND> ModalWindowsOver(HWND frame);
