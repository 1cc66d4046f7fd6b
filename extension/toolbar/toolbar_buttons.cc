/*
 * Holds the toolbar's row as one constant table and answers questions about it: a command's tip,
 * the words for the picture it shows, and the positions a mask leaves visible. The control builds
 * its buttons from the table, and uses a position also as the button's label index.
 */
#include "extension/toolbar/toolbar_buttons.h"

#include "platform/win/toolbar/toolbar.h"

namespace {
constexpr BYTE kPlain = BTNS_AUTOSIZE;
constexpr BYTE kDropDown = BTNS_AUTOSIZE | BTNS_DROPDOWN;
constexpr BYTE kCheck = BTNS_AUTOSIZE | BTNS_CHECK;
// The label is a space because the control joins the labels into a list that an empty string would
// end early.
constexpr ToolbarEntry kSeparator{0, " ", BTNS_SEP, 0, 0, nullptr};
}  // namespace

// The order is relied on elsewhere: the control finds Login, Fill, Save, Content and Explorer by
// fixed positions 0, 1, 2, 5 and 7.
const std::array<ToolbarEntry, kToolbarPositions> kToolbarEntries = {{
    {kCmdLogin, "Login", kDropDown, 1, 1, "Login or logout of a personal information database"},
    {kCmdFill, "Fill", kPlain, 2, 4, "Fill in this form"},
    {kCmdSave, "Save", kPlain, 3, 5, "Save the information filled into this form"},
    kSeparator,
    {kCmdDocument, "Document", kDropDown, 10, 12, "Save or copy text selections and pages"},
    {kCmdContent, "Content", kDropDown | BTNS_CHECK, 11, 13, "Download web page content"},
    kSeparator,
    {kCmdExplorer, "Explorer", kCheck, 9, 9, "Open the database side panel"},
    {kCmdWindow, "Window", kDropDown, 8, 8, "Modify browser window characteristics"},
    kSeparator,
    {kCmdSettings, "Settings", kPlain, 6, 6, "Advanced settings"},
    {kCmdHelp, "Help", kPlain, 7, 7, "Tavisko online help"},
}};

const char* ToolbarTooltip(int command) {
  for (const ToolbarEntry& entry : kToolbarEntries) {
    if (entry.command != 0 && entry.command == command) return entry.tooltip;
  }
  return nullptr;
}

const char* ToolbarStateWords(int command, int picture) {
  struct Words {
    int command;
    const char* normal;     // while the button shows its picture
    const char* alternate;  // while it shows its alternate picture
  };
  static constexpr Words kWords[] = {
      {kCmdFill, "can fill", "nothing saved"},
      {kCmdSave, "can save", "no form"},
      {kCmdContent, nullptr, "downloading"},
  };
  for (const Words& words : kWords) {
    if (words.command != command) continue;
    for (const ToolbarEntry& entry : kToolbarEntries) {
      if (entry.command != command) continue;
      // For Fill, picture 2 gives "can fill" and 4 "nothing saved"; any other picture falls
      // through to null.
      if (picture == entry.picture) return words.normal;
      if (picture == entry.alternate_picture) return words.alternate;
    }
  }
  return nullptr;
}

std::vector<int> VisiblePositions(std::string_view mask) {
  std::vector<int> positions;
  int mask_index = -1;
  bool last_was_separator = false;
  for (int position = 0; position < kToolbarPositions; ++position) {
    const ToolbarEntry& entry = kToolbarEntries[position];
    if (entry.style & BTNS_SEP) {
      if (last_was_separator) continue;
      last_was_separator = true;
      positions.push_back(position);
      continue;
    }
    // Separators use up no mask digit. Mask "100010000" shows Login and Content and returns 0, 3,
    // 5, 6.
    ++mask_index;
    // Buttons past the end of a short mask are hidden; an empty mask returns just the separator at
    // position 3.
    if (static_cast<size_t>(mask_index) >= mask.size() || mask[mask_index] != '1') continue;
    last_was_separator = false;
    positions.push_back(position);
  }
  return positions;
}
