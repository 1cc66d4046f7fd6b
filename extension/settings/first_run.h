// The first run of the extension for a user: the settings key, the data folders on the
// desktop and the first-run settings with their defaults. The hub runs it about a second
// after attaching to a browser while the first run has not finished.
#pragma once

#include <optional>
#include <string>

// Whether the first run has finished for this user: the settings key holds every
// first-run setting with its kind. A key that holds fewer was made by someone else (the
// toolbar band makes it when it restores its buttons) or by a first run that was cut
// short; either way the first run is still to come.
bool FirstRunFinished();

// Creates the settings key (a message box tells the user when that fails, and nothing
// is written). Then, unless the first run has finished meanwhile, the desktop folder
// when it is missing, the data folder "Tavisko" on it with its sub-folders, and every
// first-run setting that the key does not hold yet, in order (a write that fails is
// passed over; a setting someone wrote already is kept). When the desktop cannot be
// made, the folder settings are written empty.
//
// One first run at a time for the user, in any window of any process: a call waits
// (at most 10 seconds) while another writes, and then finds the first run finished.
// Gives the data folder (no trailing separator; empty without a desktop), which the
// create-database wizard starts in, when this call ran the first run; nothing when the
// key could not be made or the first run had finished already.
std::optional<std::string> WriteFirstRunDefaults();
