#include "extension/module/registry_script.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "extension/module/registry_snapshot.h"
#include "testing/test_home.h"

namespace {

void SetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

bool HasKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool HasValue(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

// One key of each role, each with something of somebody else's beside or below it.
class RegistryScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetText(HKEY_CLASSES_ROOT, "Replaced\\Stale", nullptr, "from an older registration");
    SetText(HKEY_CURRENT_USER, "Owned\\BrowserState", "Size", "120");
    SetText(HKEY_CLASSES_ROOT, "Written\\Foreign", nullptr, "another program's");
    SetText(HKEY_LOCAL_MACHINE, "Shared", "Foreign", "another program's");
  }

  const std::vector<ScriptKey> script_ = {
      {HKEY_CLASSES_ROOT, "Replaced", KeyRole::kReplaced, {TextValue("", "ours")}},
      {HKEY_CLASSES_ROOT, "Replaced\\Child", KeyRole::kWritten, {TextValue("Name", "child")}},
      {HKEY_CURRENT_USER, "Owned", KeyRole::kOwned, {}},
      {HKEY_CLASSES_ROOT, "Written", KeyRole::kWritten, {TextValue("", "ours")}},
      {HKEY_LOCAL_MACHINE, "Shared", KeyRole::kShared, {EmptyBinaryValue("{Ours}")}},
  };
  TestHome home_;
};

TEST_F(RegistryScriptTest, RegisteringReplacesOnlyTheReplacedKeys) {
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kRegister), S_OK);
  EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, "Replaced\\Stale"));
  EXPECT_TRUE(HasValue(HKEY_CLASSES_ROOT, "Replaced\\Child", "Name"));
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, "Owned\\BrowserState", "Size"));
  EXPECT_TRUE(HasKey(HKEY_CLASSES_ROOT, "Written\\Foreign"));
  EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, "Shared", "Foreign"));

  // Text is stored with its terminator, the binary value with no data.
  EXPECT_TRUE(RegistrySnapshot().contains("HKCR\\Replaced\\Child | Name = 1:child\\0"));
  EXPECT_TRUE(RegistrySnapshot().contains("HKLM\\Shared | {Ours} = 3:"));

  std::set<std::string> once = RegistrySnapshot();
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kRegister), S_OK);
  EXPECT_EQ(RegistrySnapshot(), once);
}

TEST_F(RegistryScriptTest, UnregisteringRemovesByRoleAndKeepsWhatIsNotOurs) {
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kRegister), S_OK);
  ASSERT_EQ(RunRegistryScript(script_, ScriptMode::kUnregister), S_OK);

  EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, "Replaced"));
  EXPECT_FALSE(HasKey(HKEY_CURRENT_USER, "Owned"));  // with the browser's state below it
  EXPECT_TRUE(HasKey(HKEY_CLASSES_ROOT, "Written\\Foreign"));
  EXPECT_FALSE(HasValue(HKEY_CLASSES_ROOT, "Written", nullptr));
  EXPECT_FALSE(HasValue(HKEY_LOCAL_MACHINE, "Shared", "{Ours}"));
  EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, "Shared", "Foreign"));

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

  EXPECT_EQ(RunRegistryScript(script, ScriptMode::kRegister), HRESULT_FROM_WIN32(ERROR_BADDB));
  EXPECT_TRUE(HasValue(HKEY_CLASSES_ROOT, "First", nullptr));
  EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, "Third"));

  SetText(HKEY_CLASSES_ROOT, "Third", nullptr, "written by hand");
  EXPECT_EQ(RunRegistryScript(script, ScriptMode::kUnregister), HRESULT_FROM_WIN32(ERROR_BADDB));
  // The removal went on past the failure.
  EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, "First"));
  EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, "Third"));
}

}  // namespace
