/*
 * Checks that a remembered path and password survive a save and a read, and that damaged, mistyped
 * or wrongly keyed values read as empty. Values go in through SaveRememberedLogin or straight into
 * the registry through RawSet, and come out through the Read functions or StoredPassword, so the
 * stored form is tested apart from the code that reads it. The fixture tests need the settings key
 * that SettingsTest creates; the last test does without it to see the writers' error box.
 */
#include "extension/dbclient/remembered_login.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "extension/dbclient/session_test_support.h"
#include "extension/settings/settings_table.h"
#include "platform/base/clock.h"
#include "platform/win/automation/modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "shared/cipher/value_cipher.h"

namespace {

using RememberedLoginTest = SettingsTest;

// An absent value gives a text that is not hexadecimal, so a caller can tell a deleted value from
// one stored as empty.
std::string StoredPassword() {
  std::optional<RawValue> value = RawQuery(kDBLastDBPassword);
  return value ? value->data : "<missing>";
}

TEST(RememberedLoginKeyTest, TheBuiltInKeyHas59NonZeroBytesSomeOfThemHigh) {
  EXPECT_EQ(kDefaultRememberedLoginKey.size(), 59u);
  EXPECT_EQ(kDefaultRememberedLoginKey.find('\0'), std::string_view::npos);
  // Where char is signed, a high byte is negative and would never compare as 0x80 or more without
  // the cast.
  EXPECT_TRUE(std::any_of(kDefaultRememberedLoginKey.begin(), kDefaultRememberedLoginKey.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

TEST_F(RememberedLoginTest, PasswordsRoundTripAsBlocksOfHexDigits) {
  const struct {
    std::string password;
    // Each started block of eight bytes becomes 16 digits: the last case has 28 bytes, which take
    // four blocks and so 64 digits.
    size_t digits;
  } cases[] = {
      {"", 0},
      {"12345678", 16},
      {"123456789", 32},  // nine bytes take two blocks
      {"pässwörd", 32},   // UTF-8: ten bytes
      {"correct horse battery staple", 64},
  };
  ScopedManualClock clock(1'700'000'000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // Gives each case its own time, so that a stamp left by the previous case cannot pass the
    // check of kDBLastLoginTime.
    clock->Advance(1);
    SaveRememberedLogin("/home/ann/Tavisko/db.tkdb", c.password);
    const std::string stored = StoredPassword();
    EXPECT_EQ(stored.size(), c.digits);
    // isxdigit also accepts lower-case letters, hence the second condition. The empty password
    // passes trivially, as there are no digits to test.
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](char d) { return std::isxdigit(d) && !std::islower(d); }))
        << stored;
    EXPECT_EQ(stored, EncipherNarrowToHex(kDefaultRememberedLoginKey, c.password)) << "under the built-in key";
    EXPECT_EQ(ReadRememberedPassword(), c.password);
    EXPECT_EQ(ReadRememberedPath(), "/home/ann/Tavisko/db.tkdb");
    EXPECT_EQ(RawNumber(kDBLastLoginTime), static_cast<DWORD>(ClockNow())) << "the save stamps the login time";
  }
  ForgetRememberedPassword();
  // Empty rather than "<missing>": forgetting keeps the value and blanks its text.
  EXPECT_EQ(StoredPassword(), "");
  EXPECT_EQ(ReadRememberedPassword(), "");
  EXPECT_EQ(ReadRememberedPath(), "/home/ann/Tavisko/db.tkdb") << "the path stays";
}

// Values that do not decipher to what was saved read as no password, whatever the
// damage.
TEST_F(RememberedLoginTest, ADamagedPasswordReadsAsEmpty) {
  // Seven bytes fill one block, so this is 16 digits long. The cases below rely on that: cutting
  // to 15 or adding one digit breaks a block, while 16 zeroes add a whole one.
  const std::string good = EncipherNarrowToHex(kDefaultRememberedLoginKey, "secret!");
  std::string flipped = good;
  // The replacement is still a hexadecimal digit, so neither length nor alphabet gives the damage
  // away; it shows only on deciphering.
  flipped[3] = flipped[3] == '0' ? '1' : '0';
  // As long as the built-in key, so that only the key's content differs.
  const std::string other_key = EncipherNarrowToHex(std::string(59, 'k'), "secret!");
  // Saving writes upper-case digits, but reading has to take either case.
  std::string lower = good;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });

  const struct {
    const char* what;
    std::string stored;
    std::string expected;
  } cases[] = {
      {"intact", good, "secret!"},
      {"in lower case", lower, "secret!"},
      {"one digit changed", flipped, ""},
      {"under another key", other_key, ""},
      {"cut short", good.substr(0, 15), ""},
      {"one digit more", good + "0", ""},
      {"not hexadecimal", "ZZ" + good.substr(2), ""},
      {"an extra block of zeroes", good + std::string(16, '0'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSet(kDBLastDBPassword, REG_SZ, c.stored);
    EXPECT_EQ(ReadRememberedPassword(), c.expected);
  }
}

TEST_F(RememberedLoginTest, ValuesOfTheWrongTypeOrSizeReadAsMissing) {
  // The REG_MULTI_SZ case stores these correct digits, so only its type can make it read as empty.
  const std::string password_hex = EncipherNarrowToHex(kDefaultRememberedLoginKey, "secret!");
  const struct {
    const char* what;
    std::string_view name;
    DWORD type;
    // The numbers are built with an explicit length of 4, since the constructor would otherwise
    // stop at the zero byte. Read as text they would give "ABC", so a reader that ignored the type
    // would be caught.
    std::string data;
  } cases[] = {
      {"a path as a number", kDBLastDBPath, REG_DWORD, std::string("\x41\x42\x43\x00", 4)},
      {"a path as expandable text", kDBLastDBPath, REG_EXPAND_SZ, "/home/ann/db.tkdb"},
      {"a path of more than 1024 bytes", kDBLastDBPath, REG_SZ, "/" + std::string(1100, 'a')},
      {"a password as a number", kDBLastDBPassword, REG_DWORD, std::string("\x41\x42\x43\x00", 4)},
      {"a password as several texts", kDBLastDBPassword, REG_MULTI_SZ, password_hex + '\0' + '\0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a good login, which overwrites the previous case's bad value and
    // shows that the empty result comes from the RawSet below.
    SaveRememberedLogin("/home/ann/db.tkdb", "secret!");
    ASSERT_EQ(ReadRememberedPassword(), "secret!");
    RawSet(c.name, c.type, c.data);
    EXPECT_EQ(c.name == kDBLastDBPath ? ReadRememberedPath() : ReadRememberedPassword(), "");
  }
}

// The key is a setting: a value of the right size replaces the built-in key; any
// other value leaves the built-in key in force.
TEST_F(RememberedLoginTest, TheKeySettingIsUsedOnlyWhenItHasTheRightSize) {
  // The case with a zero byte joins 30 + 1 + 28 bytes and so keeps the length of 59: only the zero
  // byte can disqualify it.
  const std::string own_key(59, '\x9C');
  const struct {
    const char* what;
    DWORD type;
    std::string data;
    std::string expected_key;
  } cases[] = {
      {"59 bytes of binary", REG_BINARY, own_key, own_key},
      {"59 bytes of text", REG_SZ, own_key, own_key},
      {"58 bytes", REG_BINARY, own_key.substr(1), std::string(kDefaultRememberedLoginKey)},
      {"60 bytes", REG_BINARY, own_key + "x", std::string(kDefaultRememberedLoginKey)},
      {"a zero byte inside", REG_BINARY, own_key.substr(0, 30) + '\0' + own_key.substr(31),
       std::string(kDefaultRememberedLoginKey)},
      {"a number", REG_DWORD, "\x01\x02\x03\x04", std::string(kDefaultRememberedLoginKey)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSet(kRememberedLoginKey, c.type, c.data);
    EXPECT_EQ(RememberedLoginKey(), c.expected_key);
    SaveRememberedLogin("/home/ann/db.tkdb", "secret!");
    // Comparing the stored digits shows which key the save used; the round trip below would also
    // pass if save and read agreed on a wrong key.
    EXPECT_EQ(StoredPassword(), EncipherNarrowToHex(c.expected_key, "secret!"));
    EXPECT_EQ(ReadRememberedPassword(), "secret!");
  }
}

// Without the settings key the writers tell the user and write nothing.
TEST(RememberedLoginNoKeyTest, WritersReportAKeyThatCannotBeOpened) {
  TestHome home;
  // Declared before the handlers, which hold a reference to it, so that it outlives them.
  std::vector<std::string> messages;
  ModalHandlers handlers;
  // Two handlers, as the save and the forget are each expected to show one box.
  for (int i = 0; i < 2; ++i) {
    handlers.WhenTitled("Tavisko Error", [&](const Automation& automation, HWND box) {
      messages.push_back(automation.Text(automation.FindControl(box, kMessageBoxTextId)) + " / " +
                         automation.Text(automation.FindControl(box, kMessageBoxIconId)));
      // The box is modal, so the writer that opened it does not return until it is answered.
      automation.AnswerDialog(box, IDOK);
    });
  }
  SaveRememberedLogin("/home/ann/db.tkdb", "secret!");
  ForgetRememberedPassword();
  EXPECT_EQ(messages, std::vector<std::string>(2, "Error accessing the Windows Registry. / error"));
  HKEY key = nullptr;
  // The failed writers must not have created the key as a side effect.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadRememberedPath(), "");
}

}  // namespace
