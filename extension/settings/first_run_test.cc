// The first run in a fresh home: the settings key, the data folders and the thirty
// defaults; a home without a desktop folder; a registry that cannot be written.
#include "extension/settings/first_run.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/base/test_home.h"
#include "platform/base/user_state.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"

namespace {

namespace fs = std::filesystem;

TEST(FirstRunTest, WritesTheFoldersAndEveryDefaultBelowTheDesktop) {
  TestHome home;
  const std::string desktop = UserStateFolder(UserState::kDesktop);
  fs::create_directories(desktop);

  std::optional<std::string> data_folder = WriteFirstRunDefaults();
  ASSERT_EQ(data_folder, desktop + "/Tavisko");
  for (const char* folder : {"", "/My Web Docs", "/My Web Content", "/My Web Content/Images",
                             "/My Web Content/Audio", "/My Web Content/Video"}) {
    EXPECT_TRUE(fs::is_directory(*data_folder + folder)) << folder;
  }
  RegistryKey key;
  ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false));
  for (const FirstRunSetting& setting : kFirstRunSettings) {
    RegistryValue expected = FirstRunValue(setting, *data_folder);
    RegistryValue read{std::string(setting.name)};
    ASSERT_TRUE(key.Read(read)) << setting.name;
    EXPECT_EQ(read.kind(), expected.kind()) << setting.name;
    EXPECT_EQ(read.number(), expected.number()) << setting.name;
    EXPECT_EQ(read.text(), expected.text()) << setting.name;
  }
  // A second run finds the folders there and writes the same values again.
  EXPECT_EQ(WriteFirstRunDefaults(), data_folder);
}

TEST(FirstRunTest, WithoutADesktopFolderOnlyTheKeyIsMade) {
  TestHome home;
  ASSERT_FALSE(fs::exists(UserStateFolder(UserState::kDesktop)));
  EXPECT_EQ(WriteFirstRunDefaults(), std::nullopt);
  RegistryKey key;
  ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false));
  RegistryValue first{std::string(kFirstRunSettings.front().name)};
  EXPECT_FALSE(key.Read(first)) << "no value is written";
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
