#include "platform/base/user_state.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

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

// The value of a user-dirs.dirs line after its "=": inside double quotes a backslash
// takes the next character as it is; without quotes, the rest of the line. nullopt for
// a quote that is not closed.
std::optional<std::string> UserDirsValue(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::string(text);
  std::string value;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') return value;
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return std::nullopt;
}

// XDG_DESKTOP_DIR from user-dirs.dirs, read as a desktop session reads it: lines such as
// XDG_DESKTOP_DIR="$HOME/Desktop", whose value is "$HOME", "$HOME/..." or an absolute
// path; any other value is ignored, and of several valid lines the last counts. "" when
// there is none.
std::string DesktopFromUserDirs() {
  std::ifstream in(JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
  constexpr std::string_view kHome = "$HOME";
  std::string desktop;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text(line);
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    if (!text.starts_with(kKey)) continue;
    std::optional<std::string> value = UserDirsValue(text.substr(kKey.size()));
    if (!value) continue;
    std::string folder;
    if (value->starts_with(kHome) && (value->size() == kHome.size() || (*value)[kHome.size()] == '/')) {
      folder = HomeFolder() + value->substr(kHome.size());
    } else if (value->starts_with('/')) {
      folder = *value;
    } else {
      continue;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    desktop = folder;
  }
  return desktop;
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
