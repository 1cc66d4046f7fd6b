// TB_SAVERESTOREA: the toolbar's button arrangement as one REG_BINARY registry value.
//
// The value is "TKTB", a version (1) and the button count (32-bit little-endian
// numbers), then per button: image, command id (32-bit), state, style (8-bit), label
// index (32-bit, -1 for none) and the button's own label text (16-bit length, bytes).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/toolbar/toolbar_model.h"

std::string EncodeArrangement(const std::vector<ToolbarButton>& buttons);
// nullopt for a value that is not a whole arrangement.
std::optional<std::vector<ToolbarButton>> DecodeArrangement(const std::string& value);

// The buttons that restoring `saved` over `current` gives: the saved order; a saved
// button whose command id is among the current buttons is that current button as it
// is now (each current button used once); separators and buttons no longer present
// come back as they were saved.
std::vector<ToolbarButton> RestoreArrangement(const std::vector<ToolbarButton>& current,
                                              const std::vector<ToolbarButton>& saved);

// Writes the value (creating the sub-key) / reads it. FALSE when a registry call
// fails, the value is missing or is not an arrangement.
BOOL SaveArrangement(const TBSAVEPARAMSA& where, const std::vector<ToolbarButton>& buttons);
std::optional<std::vector<ToolbarButton>> LoadArrangement(const TBSAVEPARAMSA& where);
