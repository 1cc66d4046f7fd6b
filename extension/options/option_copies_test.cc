// The sheet's reading and writing rules against the real registry of a fresh home.
#include "extension/options/option_copies.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "testing/test_home.h"

namespace {

// The helpers open the settings key anew on every call, so what a test reads has gone through the
// registry and not through a key object left over from the writing.
class OptionCopiesTest : public ::testing::Test {
 protected:
  static OptionCopies Read() {
    RegistryKey key;
    // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that returns
    // void.
    EXPECT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
    return ReadOptionCopies(key);
  }
  static void Delete(std::string_view name) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
    key.DeleteValue(name);
  }
  static void Write(const OptionCopies& copies) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true));
    WriteOptionCopies(key, copies);
  }

  TestHome home_;
};

// "0x0 2-000" has one character for each button: the "0" at places 1, 3, 7, 8 and 9 hides, while
// "x", the space, "2" and "-" show, which gives "010111000". "101" is too short, so the six
// buttons without a character stay visible; of thirteen characters the last four count for
// nothing.
TEST_F(OptionCopiesTest, ButtonCharactersHideOnlyWithZero) {
  struct Case {
    std::optional<std::string> stored;  // nothing: the value is missing
    const char* visible;                // as the nine copies read
  } const cases[] = {
      {std::nullopt, "111111111"}, {"111111111", "111111111"}, {"101", "101111111"},
      {"", "111111111"},           {"0x0 2-000", "010111000"}, {"1111111110000", "111111111"},
  };
  // All cases share one home. Each writes the same value again, so none needs a clean start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(missing)"));
    if (c.stored) {
      WriteTextSetting(kGenVisibleButtonsArray, *c.stored);
    } else {
      WriteNumberSetting(kGenVisibleButtonsArray, 1);  // of the other kind: unreadable
    }
    std::string read;
    for (bool visible : Read().general.button_visible) read += visible ? '1' : '0';
    EXPECT_EQ(read, c.visible);
  }
}

TEST_F(OptionCopiesTest, LoginChoiceAndMinutesAndTheirWritingBack) {
  struct Case {
    std::optional<DWORD> persist;  // nothing: missing
    std::optional<DWORD> minutes;
    int radio;  // 1, 2 or 3
    DWORD read_minutes;
    DWORD written_persist;
  } const cases[] = {
      {1, 45, 1, 10, 1},  {2, 45, 2, 45, 2},           {2, std::nullopt, 2, 0, 2},
      {3, 45, 3, 10, 3},  {7, 45, 3, 10, 3},           {std::nullopt, 45, 3, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "DBPersistLoginInfo " << c.persist.value_or(0xDEAD));
    // Without the deletions a row with a missing value would find the one from the row before: {2,
    // nothing} would read 45 minutes and not 0.
    Delete(kDBPersistLoginInfo);
    Delete(kDBPersistTime);
    if (c.persist) WriteNumberSetting(kDBPersistLoginInfo, *c.persist);
    if (c.minutes) WriteNumberSetting(kDBPersistTime, *c.minutes);
    OptionCopies copies = Read();
    const DatabaseCopies& d = copies.database;
    EXPECT_EQ(d.stay_logged_in, c.radio == 1 ? 1u : 0u);
    EXPECT_EQ(d.log_out_after, c.radio == 2 ? 1u : 0u);
    EXPECT_EQ(d.login_each_session, c.radio == 3 ? 1u : 0u);
    EXPECT_EQ(d.minutes, c.read_minutes);
    Write(copies);
    // A stored 7 or a missing value comes back as 3, because the writing goes by the radio button
    // and not by the number once read.
    EXPECT_EQ(ReadSetting(kDBPersistLoginInfo).number(), c.written_persist);
    // The minutes are written only with "Log out after".
    RegistryValue time = ReadSetting(kDBPersistTime);
    if (c.radio == 2) {
      // For {2, nothing} this is 0: the writing creates a value that was not there.
      EXPECT_EQ(time.number(), c.read_minutes);
    } else if (c.minutes) {
      // The stored 45 survives although the copy holds 10.
      EXPECT_EQ(time.number(), *c.minutes);
    } else {
      EXPECT_EQ(time.kind(), RegistryValue::Kind::None);
    }
  }
}

// Unreadable settings give 0 and empty text, but BrowserDefaultAction 1; after OK
// they are written from the copies, the buttons as nine characters.
TEST_F(OptionCopiesTest, UnreadableSettingsStartAtTheirFallbacks) {
  // The text "200" is not converted: the copy reads 0.
  WriteTextSetting(kContentWalkMax, "200");   // text where a number belongs
  WriteNumberSetting(kDocSavePath, 4);        // a number where text belongs
  OptionCopies copies = Read();
  EXPECT_EQ(copies.browser.default_action, 1u);
  EXPECT_EQ(copies.content.walk_max, 0u);
  EXPECT_EQ(copies.document.save_path, "");
  EXPECT_EQ(copies.general.display_labels, 0u);
  Write(copies);
  EXPECT_EQ(ReadSetting(kBrowserDefaultAction).number(), 1u);
  // Writing replaces the value together with its kind, so the text becomes a number here and the
  // number becomes text below.
  EXPECT_EQ(ReadSetting(kContentWalkMax).kind(), RegistryValue::Kind::Number);
  EXPECT_EQ(ReadSetting(kDocSavePath).kind(), RegistryValue::Kind::Text);
  EXPECT_EQ(ReadSetting(kGenVisibleButtonsArray).text(), "111111111");
}

}  // namespace
