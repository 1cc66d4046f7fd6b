/*
 * Pins the table of first-run settings to literals: the order, name, kind and default of its
 * entries, and the value FirstRunValue builds from an entry and a data folder. A second test puts
 * the table's names and five names kept outside it into one set, so that a clash between any two
 * of them shows. It also fixes the settings key path and the toolbar names. Both tests work on
 * constants and values in memory and open no registry key themselves.
 */
#include "extension/settings/settings_table.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Every first-run setting in table order with the value it gets for the data folder
// "/home/u/Desktop/Tavisko".
TEST(SettingsTableTest, FirstRunSettingsAndTheirDefaults) {
  const std::string folder = "/home/u/Desktop/Tavisko";
  constexpr auto N = RegistryValue::Kind::Number;
  constexpr auto T = RegistryValue::Kind::Text;
  // A row has both a number and a text; the one its kind does not use is 0 or empty. Both are
  // compared below, so a Text value must also report number 0 and a Number value an empty text.
  struct Case {
    const char* name;
    RegistryValue::Kind kind;
    DWORD number;
    std::string text;
  } expected[] = {
      {"GenDisableUpdateChecks", N, 0, ""},
      {"GenDisplayToolbarLabels", N, 1, ""},
      {"GenDisplayProductLabel", N, 1, ""},
      {"GenVisibleButtonsArray", T, 0, "111111111"},
      {"BrowserDefaultAction", N, 1, ""},
      {"ContentPromptPath", N, 0, ""},
      {"ContentWalkDepth", N, 2, ""},
      {"ContentWalkMax", N, 200, ""},
      {"ContentSizeMin", N, 10000, ""},
      {"ContentPageLoadTimeout", N, 30000, ""},
      {"ContentSaveSubFolders", N, 0, ""},
      {"ContentRestrictToSameDomain", N, 0, ""},
      {"ContentFollowImageLinksOnly", N, 1, ""},
      {"ImageDownloadingEnabled", N, 1, ""},
      {"ImageSavePath", T, 0, folder + "/My Web Content/Images"},
      {"ImageFileTypes", T, 0, "jpg,jpeg,png"},
      {"AudioDownloadingEnabled", N, 1, ""},
      {"AudioSavePath", T, 0, folder + "/My Web Content/Audio"},
      {"AudioFileTypes", T, 0, "mp3,wma,wav"},
      {"VideoDownloadingEnabled", N, 1, ""},
      {"VideoSavePath", T, 0, folder + "/My Web Content/Video"},
      {"VideoFileTypes", T, 0, "mov,mpg,mpeg,avi,wmv"},
      {"DocSavePath", T, 0, folder + "/My Web Docs"},
      {"DocPromptPathFlag", N, 0, ""},
      {"DocEnableFormatting", N, 1, ""},
      {"DocDefaultOption", N, 4, ""},
      {"DBEnableDisplayValues", N, 0, ""},
      {"DBEnableAutoLogin", N, 0, ""},
      {"DBPersistLoginInfo", N, 3, ""},
      {"DBPersistTime", N, 10, ""},
      {"GenUpdateHost", T, 0, "www.orvane.example"},
  };
  // Fatal on purpose: the loop indexes `expected` by the table's index, so a longer table would
  // read past the end of the array.
  ASSERT_EQ(kFirstRunSettings.size(), std::size(expected));
  for (size_t i = 0; i < kFirstRunSettings.size(); ++i) {
    const Case& c = expected[i];
    const FirstRunSetting& setting = kFirstRunSettings[i];
    EXPECT_EQ(setting.name, c.name) << "entry " << i + 1;
    // The table has a kind type of its own, so the expected registry kind is mapped to it here;
    // the kind of the built value is checked separately below.
    EXPECT_EQ(setting.kind, c.kind == N ? SettingKind::Number : SettingKind::Text) << c.name;
    RegistryValue value = FirstRunValue(setting, folder);
    EXPECT_EQ(value.name(), c.name);
    EXPECT_EQ(value.kind(), c.kind) << c.name;
    EXPECT_EQ(value.number(), c.number) << c.name;
    EXPECT_EQ(value.text(), c.text) << c.name;
  }
}

TEST(SettingsTableTest, EveryValueNameIsDistinct) {
  std::set<std::string, std::less<>> names;
  for (const auto& setting : kFirstRunSettings) {
    // emplace reports false for a name already in the set, so a duplicate fails at its second
    // appearance and is printed.
    EXPECT_TRUE(names.emplace(setting.name).second) << setting.name;
  }
  // These names are not in the first-run table. They join the same set, so they may repeat neither
  // a table name nor each other.
  const std::string_view later[] = {kGenLastUpdateCheckTime, kGenPromptForUpdate, kDBLastDBPath,
                                    kDBLastDBPassword, kDBLastLoginTime};
  const std::string_view expected[] = {"GenLastUpdateCheckTime", "GenPromptForUpdate", "DBLastDBPath",
                                       "DBLastDBPassword", "DBLastLoginTime"};
  for (size_t i = 0; i < std::size(later); ++i) {
    EXPECT_EQ(later[i], expected[i]);
    EXPECT_TRUE(names.emplace(later[i]).second) << later[i];
  }
  EXPECT_EQ(kToolbarSubKey, "Toolbar");
  EXPECT_EQ(kToolbarStateValue, "State");
  EXPECT_EQ(kSettingsKeyPath, "HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko");
}

}  // namespace
