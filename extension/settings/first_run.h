// The first run of the extension for a user: the settings key, the data folders on the
// desktop and the thirty settings with their defaults. The hub runs it about a second
// after attaching to a browser when the settings key could not be opened.
#pragma once

#include <optional>
#include <string>

// Creates the settings key (a message box tells the user when that fails, and nothing
// is written), then, when the desktop folder exists, the data folder "Tavisko" on it
// with its sub-folders, and writes every first-run setting in order (a write that
// fails is passed over). Gives the data folder (no trailing separator), which the
// create-database wizard starts in, or nothing when the key or the desktop was
// missing.
std::optional<std::string> WriteFirstRunDefaults();
