/*
 * Checks which folder UserStateFolder names for a given environment and, for the desktop, for
 * given contents of user-dirs.dirs. The tests set variables or write the file below a fresh home
 * and then call the function, which works because nothing is remembered between calls. Expected
 * defaults are built from home_ and the real user id, so they hold on any machine.
 */
#include "platform/base/user_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "testing/test_home.h"

namespace {

// HOME points at a fresh folder, and no other variable that UserStateFolder reads is
// set.
class UserStateTest : public testing::Test {
 protected:
  // Declared before home_, whose initializer reads its path; swapping the two would read an object
  // not yet constructed.
  TestUserHome user_home_;
  const std::string home_ = user_home_.path();
};

TEST_F(UserStateTest, TaviskoHomeHoldsEverything) {
  // Set so that the registry check below also proves that TAVISKO_HOME wins over an XDG variable.
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  setenv("TAVISKO_HOME", "/t/home", 1);
  EXPECT_EQ(UserStateFolder(UserState::kRegistry), "/t/home/registry");
  EXPECT_EQ(UserStateFolder(UserState::kRun), "/t/home/run");
  EXPECT_EQ(UserStateFolder(UserState::kCache), "/t/home/cache");
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), "/t/home/Desktop");
  // Read at every call.
  setenv("TAVISKO_HOME", "/other", 1);
  EXPECT_EQ(UserStateFolder(UserState::kRegistry), "/other/registry");
}

TEST_F(UserStateTest, XdgLocationsAndTheirDefaults) {
  const std::string uid = std::to_string(getuid());
  // An empty optional means the variable is unset for that case, so the expected folder is the
  // default below the home, or below /tmp for the run folder.
  struct Case {
    std::optional<std::string> config, runtime, cache;
    std::string registry, run, cache_folder;
  } cases[] = {
      {"/c", "/r", "/k", "/c/tavisko/registry", "/r/tavisko", "/k/tavisko"},
      {std::nullopt, std::nullopt, std::nullopt, home_ + "/.config/tavisko/registry",
       "/tmp/tavisko-" + uid, home_ + "/.cache/tavisko"},
      // Relative XDG paths are ignored.
      {"rel", "rel", "rel", home_ + "/.config/tavisko/registry", "/tmp/tavisko-" + uid,
       home_ + "/.cache/tavisko"},
  };
  for (const auto& c : cases) {
    // Unsetting matters as much as setting: otherwise "/c" from the first case would still be in
    // place for the second, which expects the defaults.
    auto set = [](const char* name, const std::optional<std::string>& value) {
      if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    };
    set("XDG_CONFIG_HOME", c.config);
    set("XDG_RUNTIME_DIR", c.runtime);
    set("XDG_CACHE_HOME", c.cache);
    EXPECT_EQ(UserStateFolder(UserState::kRegistry), c.registry);
    EXPECT_EQ(UserStateFolder(UserState::kRun), c.run);
    EXPECT_EQ(UserStateFolder(UserState::kCache), c.cache_folder);
  }
}

TEST_F(UserStateTest, DesktopFromUserDirsOrDefault) {
  // No user-dirs.dirs exists yet, so this is the plain default.
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), home_ + "/Desktop");
  std::filesystem::create_directories(home_ + "/.config");
  {
    // The inner block closes the stream, so the text is on disk before UserStateFolder opens the
    // file.
    std::ofstream out(home_ + "/.config/user-dirs.dirs");
    out << "# written by a test\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  }
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), home_ + "/Schreibtisch");
  {
    // Opening the file again truncates it, so the earlier Schreibtisch line is gone and only the
    // absolute path counts.
    std::ofstream out(home_ + "/.config/user-dirs.dirs");
    out << "XDG_DESKTOP_DIR=\"/srv/desk\"\n";
  }
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), "/srv/desk");
}

// What a desktop session makes of the lines of user-dirs.dirs: "$HOME" itself, a path
// below it or an absolute path; a relative or odd value is passed over for the desktop
// below the home.
TEST_F(UserStateTest, DesktopFromUserDirsTakesOnlyHomeOrAbsoluteValues) {
  const std::string fallback = home_ + "/Desktop";
  // Each case is the whole file. "$HOMEWORK" starts with "$HOME" but the next character is "W",
  // not "/", so it is refused; "$HOME/" is accepted and loses its trailing slash. In the last case
  // the odd line is skipped without clearing the valid one before it.
  struct Case {
    std::string lines;
    std::string desktop;
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", home_},
      {"XDG_DESKTOP_DIR=\"$HOME/\"\n", home_},
      {"XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
      {"  XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", home_ + "/Bureau"},
      {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\" \\\\ $1\"\n", home_ + "/My \"Desk\" \\ $1"},
      {"XDG_DESKTOP_DIR=\"Desktop\"\n", fallback},
      {"XDG_DESKTOP_DIR=\"$HOMEWORK\"\n", fallback},
      {"XDG_DESKTOP_DIR=\"~/Desktop\"\n", fallback},
      {"XDG_DESKTOP_DIR=\"\"\n", fallback},
      {"XDG_DESKTOP_DIR=\"$HOME/unclosed\n", fallback},
      {"# XDG_DESKTOP_DIR=\"$HOME/commented\"\n", fallback},
      {"XDG_DESKTOP_DIR=\"$HOME/first\"\nXDG_DESKTOP_DIR=\"$HOME/last\"\n", home_ + "/last"},
      {"XDG_DESKTOP_DIR=\"$HOME/valid\"\nXDG_DESKTOP_DIR=\"odd\"\n", home_ + "/valid"},
  };
  std::filesystem::create_directories(home_ + "/.config");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(home_ + "/.config/user-dirs.dirs") << c.lines;
    EXPECT_EQ(UserStateFolder(UserState::kDesktop), c.desktop);
  }
}

}  // namespace
