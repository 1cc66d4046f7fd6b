// The per-user run folder (UserStateFolder(UserState::kRun)), where each server's
// socket and lock files live. Whoever can write there can stand in for a server, so it
// must be private: a directory, not a link, owned by this user, with no permission
// bits for group or others. A folder that fails the check is refused and nothing in it
// is used.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/base/hresult.h"

// True when `st` (as lstat fills it) is a directory owned by `uid` with no group or
// other permissions.
bool IsPrivateFolder(const struct stat& st, uid_t uid);

// Creates the run folder when it is missing (mode 0700 whatever the umask, missing
// parent folders too) and checks it. S_OK with its path in *folder; E_ACCESSDENIED when
// it exists but is not private; the creation's error otherwise.
HRESULT OpenRunFolder(std::string* folder);

// The files of one server in the run folder.
enum class ServerFile {
  kSocket,      // "<name>.sock": the socket the server listens on
  kStartLock,   // "<name>.lock": held by a client while it starts the server
  kListenLock,  // "<name>.listen": held by a server while it claims or gives up the socket
  kLog,         // "<name>.log": the standard error of a server started on demand
};

// True for 1 to 64 letters, digits, '_' and '-'. With no '.' in names, one server's
// files never coincide with another's.
bool IsValidServerName(std::string_view name);

// The path of one of `name`'s files, after OpenRunFolder has checked the folder.
// E_INVALIDARG for an invalid name.
HRESULT ServerFilePath(std::string_view name, ServerFile file, std::string* path);
