// Where per-user state lives. With TAVISKO_HOME set, everything is below it (tests and
// scripts each run with their own); otherwise the XDG base directories are used. The
// environment is read at every call. The folders are named, not created.
#pragma once

#include <string>

enum class UserState {
  kRegistry,  // registry hives
  kRun,       // server sockets and lock files
  kCache,     // the browser cache
  kDesktop,   // the user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
};

std::string UserStateFolder(UserState which);
