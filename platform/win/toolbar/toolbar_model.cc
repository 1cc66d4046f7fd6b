/*
 * Looks up buttons and labels in a toolbar's model, and turns button records into model entries
 * and back. The structure size chooses between two record layouts, the 20-byte TBBUTTON32 and the
 * full TBBUTTON. ButtonFromRecord sorts a record's iString into a string index or a text of the
 * button's own, and Label later picks between the two.
 */
#include "platform/win/toolbar/toolbar_model.h"

#include <cstring>

int ToolbarModel::IndexOf(int command) const {
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].command == command) return static_cast<int>(i);
  }
  return -1;
}

std::string ToolbarModel::Label(const ToolbarButton& button) const {
  if (button.hasText) return button.text;
  // The range is checked here on each use and not in ButtonFromRecord, so an index past the list
  // gives "" until enough strings have been added.
  if (button.stringIndex >= 0 && static_cast<size_t>(button.stringIndex) < strings.size()) {
    return strings[button.stringIndex];
  }
  return "";
}

bool ToolbarModel::LabelShown(const ToolbarButton& button) const {
  if ((extendedStyle & TBSTYLE_EX_MIXEDBUTTONS) != 0 && (button.style & BTNS_SHOWTEXT) == 0) {
    return false;
  }
  return !Label(button).empty();
}

namespace {

// Fills the label of a record's iString: an index into the string list, -1 for none,
// or (in the 64-bit layout) a pointer to the text.
void SetLabelFromRecord(INT_PTR iString, ToolbarButton& button) {
  // A number up to 65535 is an index; a larger one is an address, whose text is copied. Any
  // negative number becomes -1.
  if (iString >= 0 && !IS_INTRESOURCE(reinterpret_cast<const void*>(iString))) {
    button.hasText = true;
    button.text = reinterpret_cast<const char*>(iString);
  } else {
    button.stringIndex = iString >= 0 ? iString : -1;
  }
}

}  // namespace

ToolbarButton ButtonFromRecord(const BYTE* record, UINT structSize) {
  // Records have no field for a fixed width, so it starts at 0 and the layout decides.
  ToolbarButton button{0, 0, 0, 0, 0, -1, false, "", 0};
  if (structSize == sizeof(TBBUTTON32)) {
    TBBUTTON32 small;
    std::memcpy(&small, record, sizeof small);
    button.image = small.iBitmap;
    button.command = small.idCommand;
    button.state = small.fsState;
    button.style = small.fsStyle;
    button.data = small.dwData;
    button.stringIndex = small.iString >= 0 ? small.iString : -1;
  } else {
    TBBUTTON full;
    std::memcpy(&full, record, sizeof full);
    button.image = full.iBitmap;
    button.command = full.idCommand;
    button.state = full.fsState;
    button.style = full.fsStyle;
    button.data = full.dwData;
    SetLabelFromRecord(full.iString, button);
  }
  return button;
}

void ButtonToRecord(const ToolbarButton& button, UINT structSize, BYTE* record) {
  if (structSize == sizeof(TBBUTTON32)) {
    // Zeroed first, so the reserved bytes go out as zeros.
    TBBUTTON32 small{};
    small.iBitmap = button.image;
    small.idCommand = button.command;
    small.fsState = button.state;
    small.fsStyle = button.style;
    small.dwData = static_cast<DWORD>(button.data);
    // This layout has no room for a 64-bit text pointer, so only the index goes out, and the data
    // above is cut to its low 32 bits.
    small.iString = static_cast<int>(button.stringIndex);
    std::memcpy(record, &small, sizeof small);
  } else {
    TBBUTTON full{};
    full.iBitmap = button.image;
    full.idCommand = button.command;
    full.fsState = button.state;
    full.fsStyle = button.style;
    full.dwData = button.data;
    // The address points into `button` itself, so it holds only until that text changes or the
    // button is moved or removed.
    full.iString = button.hasText ? reinterpret_cast<INT_PTR>(button.text.c_str())
                                  : button.stringIndex;
    std::memcpy(record, &full, sizeof full);
  }
}
