// The toolbar's fixed button table and the walk that picks which entries a visibility
// mask shows.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/win/win_types.h"

inline constexpr int kToolbarPositions = 12;

// Command ids of the nine buttons.
inline constexpr int kCmdLogin = 105;
inline constexpr int kCmdFill = 106;
inline constexpr int kCmdSave = 107;
inline constexpr int kCmdDocument = 108;
inline constexpr int kCmdContent = 109;
inline constexpr int kCmdExplorer = 110;
inline constexpr int kCmdWindow = 111;
inline constexpr int kCmdSettings = 112;
inline constexpr int kCmdHelp = 113;

// One position of the row. A separator has command 0 and no pictures or tip.
struct ToolbarEntry {
  int command;
  const char* label;
  BYTE style;
  int picture;            // cell of the image strip
  int alternate_picture;  // cell shown for the button's other state
  const char* tooltip;
};

// The twelve positions in row order; a button's label index is its position.
extern const std::array<ToolbarEntry, kToolbarPositions> kToolbarEntries;

// The tip of command `command`, or null for an id that is not one of the buttons.
const char* ToolbarTooltip(int command);

// The state in words of a button that shows `picture`, for the buttons whose picture
// tells a state: Fill "can fill" or "nothing saved", Save "can save" or "no form",
// Content "downloading" while its walk runs. Null for the others.
const char* ToolbarStateWords(int command, int picture);

// The positions a rebuild adds, in order. Button n (0-based, separators not counted)
// is shown when mask[n] is '1'; a separator is added unless the entry added last was
// a separator, so separators never double.
std::vector<int> VisiblePositions(std::string_view mask);
