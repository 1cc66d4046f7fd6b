// The first run in a fresh home: the settings key, the desktop, the data folders and the
// first-run defaults; a home without a desktop folder, or with one that user-dirs.dirs puts
// elsewhere; a key that someone else made or a first run cut short; several processes
// at once; a registry that cannot be written.
#include "extension/settings/first_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "platform/base/user_state.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"
#include "testing/test_home.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolders[] = {"", "/My Web Docs", "/My Web Content", "/My Web Content/Images",
                                        "/My Web Content/Audio", "/My Web Content/Video"};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FirstRunTest, WritesTheFoldersAndEveryDefaultBelowTheDesktop) {
  TestHome home;
  const std::string desktop = UserStateFolder(UserState::kDesktop);
  fs::create_directories(desktop);
  EXPECT_FALSE(FirstRunFinished());

  std::optional<std::string> data_folder = WriteFirstRunDefaults();
  ASSERT_EQ(data_folder, desktop + "/Tavisko");
  for (const char* folder : kDataFolders) EXPECT_TRUE(fs::is_directory(*data_folder + folder)) << folder;
  ExpectFirstRunSettings(*data_folder);
  EXPECT_TRUE(FirstRunFinished());

  // Another window's first run afterwards finds it finished and writes nothing.
  WriteNumberSetting(kContentWalkDepth, 7);
  EXPECT_EQ(WriteFirstRunDefaults(), std::nullopt);
  ExpectFirstRunSettings(*data_folder, kContentWalkDepth, 7);
}

// The desktop is made as a desktop session makes it; the data folders, where the
// database and saved pages go, are the user's alone.
TEST(FirstRunTest, AHomeWithoutADesktopFolderGetsOne) {
  TestHome home;
  const std::string desktop = UserStateFolder(UserState::kDesktop);
  ASSERT_FALSE(fs::exists(desktop));
  const mode_t umask_was = ::umask(0);
  std::optional<std::string> data_folder = WriteFirstRunDefaults();
  ::umask(umask_was);
  ASSERT_EQ(data_folder, desktop + "/Tavisko");
  EXPECT_EQ(ModeOf(desktop), 0755u);
  for (const char* folder : kDataFolders) EXPECT_EQ(ModeOf(*data_folder + folder), 0700u) << folder;
  ExpectFirstRunSettings(*data_folder);
}

// Without TAVISKO_HOME the desktop is the one user-dirs.dirs names, below the home or
// the home itself, and a value that is not a valid place leaves it at ~/Desktop.
TEST(FirstRunTest, TheDesktopIsWhereUserDirsPutsIt) {
  struct Case {
    const char* name;
    const char* user_dirs;  // nullptr: no such file
    const char* desktop;    // below the home
  } cases[] = {
      {"no user-dirs file", nullptr, "/Desktop"},
      {"a desktop elsewhere", "XDG_DESKTOP_DIR=\"$HOME/Work/Bureau\"\n", "/Work/Bureau"},
      {"a relative value", "XDG_DESKTOP_DIR=\"Bureau\"\n", "/Desktop"},
      {"an odd value", "XDG_DESKTOP_DIR=\"$HOMEWORK\"\n", "/Desktop"},
      {"the home itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestUserHome user;
    ::setenv("XDG_RUNTIME_DIR", (user.path() + "/run").c_str(), 1);
    if (c.user_dirs != nullptr) {
      fs::create_directories(user.path() + "/.config");
      std::ofstream(user.path() + "/.config/user-dirs.dirs") << c.user_dirs;
    }
    const std::string data_folder = user.path() + c.desktop + "/Tavisko";
    EXPECT_EQ(WriteFirstRunDefaults(), data_folder);
    for (const char* folder : kDataFolders) EXPECT_TRUE(fs::is_directory(data_folder + folder)) << folder;
    EXPECT_EQ(ReadSetting(kDocSavePath).text(), data_folder + "/My Web Docs");
    EXPECT_TRUE(FirstRunFinished());
  }
}

// A desktop that cannot be made (a file has its name) still gets every setting, the
// folder settings empty, as they read when missing.
TEST(FirstRunTest, ADesktopThatCannotBeMadeStillGetsEverySetting) {
  TestHome home;
  const std::string desktop = UserStateFolder(UserState::kDesktop);
  std::ofstream(desktop) << "not a folder";
  EXPECT_EQ(WriteFirstRunDefaults(), "");
  ExpectFirstRunSettings("");
  EXPECT_EQ(ReadSetting(kDocSavePath).kind(), RegistryValue::Kind::Text);
  EXPECT_TRUE(FirstRunFinished());
}

// A key that holds fewer than every setting has not seen a finished first run: the next
// first run completes it and keeps what is there (here a choice of the user's), and the
// toolbar's own sub-key stays.
TEST(FirstRunTest, AKeyMadeElsewhereOrAFirstRunCutShortIsCompleted) {
  struct Case {
    const char* name;
    size_t written;     // the first settings in order, with their defaults
    bool last_wrong;    // and the last one of the other kind
  } cases[] = {
      {"a key the toolbar band made", 0, false},
      {"a first run cut short", 15, false},
      {"every setting but the last", kFirstRunSettings.size() - 1, false},
      {"the last setting of the wrong kind", kFirstRunSettings.size() - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHome home;
    const std::string data_folder = UserStateFolder(UserState::kDesktop) + "/Tavisko";
    {
      RegistryKey key;
      ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
      ASSERT_TRUE(key.CreateSubKey(kToolbarSubKey, RegistryKey::Mode::ReadWrite));
      for (size_t i = 0; i < c.written; ++i) ASSERT_TRUE(key.Write(FirstRunValue(kFirstRunSettings[i], data_folder)));
      if (c.last_wrong) {
        RegistryValue wrong{std::string(kFirstRunSettings.back().name)};
        if (kFirstRunSettings.back().kind == SettingKind::Number) {
          wrong.SetText("10");
        } else {
          wrong.SetNumber(10);
        }
        ASSERT_TRUE(key.Write(wrong));
      }
    }
    const DWORD user_choice = 1;  // GenDisableUpdateChecks: never check, where the default is 0
    if (c.written > 0) {
      WriteNumberSetting(kGenDisableUpdateChecks, user_choice);
    }
    EXPECT_FALSE(FirstRunFinished());

    EXPECT_EQ(WriteFirstRunDefaults(), data_folder);
    if (c.written > 0) {
      ExpectFirstRunSettings(data_folder, kGenDisableUpdateChecks, user_choice);
    } else {
      ExpectFirstRunSettings(data_folder);
    }
    EXPECT_TRUE(FirstRunFinished());
    EXPECT_TRUE(SettingsKeyExists(kToolbarSubKey));
  }
}

// Processes that start their first run at the same moment: one runs it, the others wait
// for it and find it finished.
TEST(FirstRunTest, OfProcessesStartingAtOnceOneRunsTheFirstRun) {
  TestHome home;
  constexpr int kProcesses = 4;
  constexpr int kFoundFinished = 3;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char byte;
      (void)!::read(go[0], &byte, 1);  // returns when the parent closes the pipe
      ::_exit(WriteFirstRunDefaults() ? 0 : kFoundFinished);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  int ran = 0, found_finished = 0;
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ran += WEXITSTATUS(status) == 0 ? 1 : 0;
    found_finished += WEXITSTATUS(status) == kFoundFinished ? 1 : 0;
  }
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(found_finished, kProcesses - 1);
  ExpectFirstRunSettings(UserStateFolder(UserState::kDesktop) + "/Tavisko");
}

TEST(FirstRunTest, ARegistryThatCannotBeWrittenIsReportedAndNothingIsWritten) {
  TestHome home;
  fs::create_directories(UserStateFolder(UserState::kDesktop));
  fs::create_directories(home.path() + "/registry");
  std::ofstream(home.path() + "/registry/user.db") << "this is not a database";
  TestModalHandlers handlers;
  std::string text;
  handlers.WhenTitled("Tavisko Error", [&](const Automation& automation, HWND box) {
    text = automation.Text(GetDlgItem(box, 0xFFFF));
    automation.AnswerDialog(box, IDOK);
  });
  EXPECT_EQ(WriteFirstRunDefaults(), std::nullopt);
  EXPECT_EQ(text, "Error accessing the Windows Registry. Please contact support.");
  EXPECT_FALSE(fs::exists(UserStateFolder(UserState::kDesktop) + "/Tavisko"));
}

}  // namespace
