#include "platform/base/user_state.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/base/path.h"

namespace {

// An environment variable's value, or "" when unset. The XDG rules ignore relative
// paths, so `absolute_only` treats those as unset.
std::string Env(const char* name, bool absolute_only = false) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return "";
  if (absolute_only && value[0] != '/') return "";
  return value;
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

std::string XdgFolder(const char* variable, const char* default_below_home) {
  std::string folder = Env(variable, true);
  return folder.empty() ? JoinPath(HomeFolder(), default_below_home) : folder;
}

// XDG_DESKTOP_DIR from user-dirs.dirs, whose lines read XDG_DESKTOP_DIR="$HOME/Desktop"
// (a path relative to the home folder, or absolute); "" when absent.
std::string DesktopFromUserDirs() {
  std::ifstream in(JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
  const std::string key = "XDG_DESKTOP_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    const std::string home = "$HOME";
    if (value.compare(0, home.size(), home) == 0) {
      return HomeFolder() + value.substr(home.size());
    }
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

}  // namespace

std::string UserStateFolder(UserState which) {
  std::string base = Env("TAVISKO_HOME");
  if (!base.empty()) {
    switch (which) {
      case UserState::kRegistry: return JoinPath(base, "registry");
      case UserState::kRun: return JoinPath(base, "run");
      case UserState::kCache: return JoinPath(base, "cache");
      case UserState::kDesktop: return JoinPath(base, "Desktop");
    }
  }
  switch (which) {
    case UserState::kRegistry:
      return JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), "tavisko/registry");
    case UserState::kRun: {
      std::string runtime = Env("XDG_RUNTIME_DIR", true);
      if (runtime.empty()) return "/tmp/tavisko-" + std::to_string(getuid());
      return JoinPath(runtime, "tavisko");
    }
    case UserState::kCache:
      return JoinPath(XdgFolder("XDG_CACHE_HOME", ".cache"), "tavisko");
    case UserState::kDesktop: {
      std::string desktop = DesktopFromUserDirs();
      return desktop.empty() ? JoinPath(HomeFolder(), "Desktop") : desktop;
    }
  }
  return "";
}
