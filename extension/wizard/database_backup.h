// Moving a database file that a new one replaces out of the way, into the "Backups"
// folder beside it (the folder a password change keeps its backups in).
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/hresult.h"

// Moves the file at `path` to "Backups/" + its name without extension + "-" + the local
// time `now` ("2026-12-19-00-41-07") + its extension, in the file's folder, making the
// folder when it is missing; a name taken already gets "-2", "-3", ... before the
// extension. Nothing there is replaced. ERROR_SUCCESS with the new path in `moved_to`,
// else the system's error (the file stays where it was).
DWORD MoveToBackups(const std::string& path, int64_t now, std::string* moved_to);
