#include "platform/base/user_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace {

const char* const kVariables[] = {"TAVISKO_HOME", "HOME", "XDG_CONFIG_HOME",
                                  "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};

// Clears the variables UserStateFolder reads and restores them afterwards; HOME
// points at a fresh temporary folder.
class UserStateTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      if (value != nullptr) saved_[name] = value;
      unsetenv(name);
    }
    char pattern[] = "/tmp/user_state_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : kVariables) {
      auto it = saved_.find(name);
      if (it == saved_.end()) {
        unsetenv(name);
      } else {
        setenv(name, it->second.c_str(), 1);
      }
    }
    std::filesystem::remove_all(home_);
  }

  std::map<std::string, std::string> saved_;
  std::string home_;
};

TEST_F(UserStateTest, TaviskoHomeHoldsEverything) {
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
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), home_ + "/Desktop");
  std::filesystem::create_directories(home_ + "/.config");
  {
    std::ofstream out(home_ + "/.config/user-dirs.dirs");
    out << "# written by a test\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  }
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), home_ + "/Schreibtisch");
  {
    std::ofstream out(home_ + "/.config/user-dirs.dirs");
    out << "XDG_DESKTOP_DIR=\"/srv/desk\"\n";
  }
  EXPECT_EQ(UserStateFolder(UserState::kDesktop), "/srv/desk");
}

}  // namespace
