/*
 * Runs small tables through registration and removal on a registry that already holds other
 * programs' entries, then checks what is left. The fixture plants the foreign entries and supplies
 * one table covering the four roles; the separate failure test damages the user's hive to see how
 * each mode treats an error.
 */
#include "extension/module/registry_script.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "extension/module/registry_snapshot.h"
#include "testing/registry_values.h"
#include "testing/test_home.h"

namespace {

// One key of each role, each with something of somebody else's beside or below it.
class RegistryScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTextValue(HKEY_CLASSES_ROOT, "Replaced\\Stale", nullptr, "from an older registration");
    SetTextValue(HKEY_CURRENT_USER, "Owned\\BrowserState", "Size", "120");
    SetTextValue(HKEY_CLASSES_ROOT, "Written\\Foreign", nullptr, "another program's");
    SetTextValue(HKEY_LOCAL_MACHINE, "Shared", "Foreign", "another program's");
  }

  // "Replaced\Child" follows its parent, so registration writes it after the parent's tree has
  // been cleared, and removal reaches it first.
  const std::vector<ScriptKey> script_ = {
      {HKEY_CLASSES_ROOT, "Replaced", KeyRole::kReplaced, {TextValue("", "ours")}},
      {HKEY_CLASSES_ROOT, "Replaced\\Child", KeyRole::kWritten, {TextValue("Name", "child")}},
      {HKEY_CURRENT_USER, "Owned", KeyRole::kOwned, {}},
      {HKEY_CLASSES_ROOT, "Written", KeyRole::kWritten, {TextValue("", "ours")}},
      {HKEY_LOCAL_MACHINE, "Shared", KeyRole::kShared, {EmptyBinaryValue("{Ours}")}},
  };
  // Members are constructed before SetUp runs, so the planted entries already go into this test's
  // own registry.
  TestHome home_;
};

TEST_F(RegistryScriptTest, RegisteringReplacesOnlyTheReplacedKeys) {
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kRegister), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Replaced\\Stale"));
  EXPECT_TRUE(ValueExists(HKEY_CLASSES_ROOT, "Replaced\\Child", "Name"));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, "Owned\\BrowserState", "Size"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Written\\Foreign"));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, "Shared", "Foreign"));

  // Text is stored with its terminator, the binary value with no data.
  EXPECT_TRUE(RegistrySnapshot().contains("HKCR\\Replaced\\Child | Name = 1:child\\0"));
  EXPECT_TRUE(RegistrySnapshot().contains("HKLM\\Shared | {Ours} = 3:"));

  // The second run deletes the "Replaced" tree, child included, and has to build it up again to
  // the same lines.
  std::set<std::string> once = RegistrySnapshot();
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kRegister), S_OK);
  EXPECT_EQ(RegistrySnapshot(), once);
}

TEST_F(RegistryScriptTest, UnregisteringRemovesByRoleAndKeepsWhatIsNotOurs) {
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kRegister), S_OK);
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kUnregister), S_OK);

  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Replaced"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Owned"));  // with the browser's state below it
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Written\\Foreign"));
  // The key itself survives because of "Foreign" below it, but our default value in it must be
  // gone.
  EXPECT_FALSE(ValueExists(HKEY_CLASSES_ROOT, "Written", nullptr));
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, "Shared", "{Ours}"));
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, "Shared", "Foreign"));

  // Nothing left to remove is not an error.
  EXPECT_EQ(RunRegistryScript(script_, ScriptMode::kUnregister), S_OK);
}

TEST(RegistryScriptFailureTest, AFailingWriteStopsRegistrationWithItsStatus) {
  TestHome home;
  // A user hive that is not a database: the second key cannot be written.
  std::filesystem::create_directories(home.path() + "/registry");
  std::ofstream(home.path() + "/registry/user.db") << "this is not a database";
  const std::vector<ScriptKey> script = {
      {HKEY_CLASSES_ROOT, "First", KeyRole::kReplaced, {TextValue("", "first")}},
      {HKEY_CURRENT_USER, "Second", KeyRole::kWritten, {}},
      {HKEY_CLASSES_ROOT, "Third", KeyRole::kWritten, {}},
  };

  // The entries are written in table order: "First" succeeds, "Second" fails in the user's hive,
  // and "Third" is never reached. What was written before the failure is not rolled back.
  EXPECT_EQ(RunRegistryScript(script, ScriptMode::kRegister), HRESULT_FROM_WIN32(ERROR_BADDB));
  EXPECT_TRUE(ValueExists(HKEY_CLASSES_ROOT, "First", nullptr));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Third"));

  // Registration never created this key, so it is planted to give the removal something on either
  // side of the failing entry.
  SetTextValue(HKEY_CLASSES_ROOT, "Third", nullptr, "written by hand");
  // Removal runs "Third", "Second", "First", so "First" can only disappear if the loop continues
  // after the error, which is still the result returned.
  EXPECT_EQ(RunRegistryScript(script, ScriptMode::kUnregister), HRESULT_FROM_WIN32(ERROR_BADDB));
  // The removal went on past the failure.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "First"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Third"));
}

}  // namespace
