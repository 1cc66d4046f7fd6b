// The state a toolbar window keeps: its buttons, its label strings and the sizes that
// its layout is made from. Lives in the window's extra bytes, used only on the
// window's thread.
#pragma once

#include <string>
#include <vector>

#include "platform/win/toolbar/toolbar.h"

struct ToolbarButton {
  int image;
  int command;
  BYTE state;
  BYTE style;
  DWORD_PTR data;
  INT_PTR stringIndex;  // as given in TBBUTTON::iString when it was an index, else -1
  bool hasText;         // a label of its own (a string pointer or TBIF_TEXT) ...
  std::string text;     // ... which is this
  WORD width;           // fixed width from TBIF_SIZE, 0 for the laid-out one

  bool IsSeparator() const { return (style & BTNS_SEP) != 0; }
  bool IsHidden() const { return (state & TBSTATE_HIDDEN) != 0; }
};

struct ToolbarModel {
  std::vector<ToolbarButton> buttons;
  std::vector<std::string> strings;  // TB_ADDSTRINGA's list; a label index points here
  DWORD extendedStyle = 0;
  SIZE bitmapSize{16, 15};
  SIZE buttonSize{24, 22};
  SIZE padding{7, 6};
  UINT structSize = sizeof(TBBUTTON);
  HIMAGELIST imageList = nullptr;
  HFONT font = nullptr;
  HWND tooltip = nullptr;
  bool ownsTooltip = false;   // created for TBSTYLE_TOOLTIPS, destroyed with the toolbar
  HWND notifyWindow = nullptr;  // from TB_SETPARENT; null: the parent
  int pressedCommand = 0;     // the button under a press that has not been released
  int pressedIndex = -1;

  // The index of the first button with this command id, or -1.
  int IndexOf(int command) const;
  // The label of a button: its own text, else its string, else "".
  std::string Label(const ToolbarButton& button) const;
  // Whether the label takes room and shows: a label that is not empty, and under
  // TBSTYLE_EX_MIXEDBUTTONS only for BTNS_SHOWTEXT buttons.
  bool LabelShown(const ToolbarButton& button) const;
};

// The item rectangles of all buttons in one row from (0, 0), for window style
// `style`. A hidden button gets an empty rectangle at the place where it would stand.
std::vector<RECT> LayOutButtons(const ToolbarModel& model, DWORD style);
// The width of the arrow part that TBSTYLE_EX_DRAWDDARROWS adds to a drop-down button.
constexpr LONG kDropDownArrowWidth = 14;
// The gap between a button's picture and its label: beside it with TBSTYLE_LIST, else below.
constexpr LONG kListTextGap = 4;
constexpr LONG kTextGap = 2;
// Whether a press at x inside `rect` of `button` is on its drop-down part (which is the
// whole button for BTNS_WHOLEDROPDOWN, or for BTNS_DROPDOWN without separate arrows).
bool OnDropDownPart(const ToolbarModel& model, const ToolbarButton& button, const RECT& rect,
                    LONG x);

// Converts between button records in the layout of TB_BUTTONSTRUCTSIZE and the model.
ToolbarButton ButtonFromRecord(const BYTE* record, UINT structSize);
void ButtonToRecord(const ToolbarButton& button, UINT structSize, BYTE* record);
