// Runs the real tkreg program as a user would, each test with its own TAVISKO_HOME,
// and checks what it prints and what it leaves in the registry through the settings
// wrapper of this process.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "testing/test_home.h"
#include "testing/test_program.h"

namespace {

using Mode = RegistryKey::Mode;

// The wrapper's own settings key, so the tests work on the place where the extension keeps its
// values.
const std::string kKey(kSettingsKeyPath);

using Result = ProgramOutcome;

// An unreadable file comes back as an empty string, which the comparisons with the garbage bytes
// would then report as a difference.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// GoogleTest builds a new fixture object for each test, so home_ is set up before the test body
// and gone after it. Values left by one test cannot reach the next.
class TkregTest : public ::testing::Test {
 protected:

  // Runs tkreg with `args` to its end.
  Result Run(const std::vector<std::string>& args) { return RunProgram(TKREG_PROGRAM, args); }

  // Runs tkreg and expects it to succeed without a word on stderr.
  std::string Succeed(const std::vector<std::string>& args) {
    // The checks are EXPECT and not ASSERT, because ASSERT cannot be used in a function that
    // returns a value. After a failure the test goes on with whatever was printed.
    Result result = Run(args);
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  TestHome home_;
};

// Reads through the plain registry call instead of RegistryValue, so that a test sees the exact
// stored bytes and type. Values over 4096 bytes do not fit and come back as "<missing>", like
// other failures; test data must stay below that.
std::string RawData(const RegistryKey& key, const char* name, DWORD* type) {
  std::string data(4096, '\0');
  DWORD size = static_cast<DWORD>(data.size());
  if (RegQueryValueExA(key.handle(), name, nullptr, type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    return "<missing>";
  }
  data.resize(size);
  return data;
}

// Opens without creating, so that asking about a key cannot bring it into being. A key that exists
// but cannot be opened also counts as missing.
bool KeyExists(const std::string& path) {
  RegistryKey key;
  return key.Open(path, Mode::ReadOnly, false);
}

TEST_F(TkregTest, SetStoresEachTypeAsTheWrapperDoesAndQueryShowsIt) {
  using namespace std::string_literals;
  // `stored` is a std::string built with the s suffix where the bytes contain zeros; a plain
  // literal would end at the first one. Numbers are stored low byte first: 10 becomes 0a 00 00 00,
  // and 0xFFFFFFFE becomes fe ff ff ff, shown again as 4294967294. In "Multi", the typed \0
  // becomes one zero byte and the doubled backslash a single one.
  struct Case {
    const char* name;
    const char* type;
    const char* data;
    DWORD stored_type;
    std::string stored;
    const char* shown;
  } cases[] = {
      {"Text", "REG_SZ", "C:\\a \"b\"", REG_SZ, "C:\\a \"b\"", "C:\\a \"b\""},
      {"Empty", "REG_SZ", "", REG_SZ, "", ""},
      {"(default)", "REG_SZ", "unnamed", REG_SZ, "unnamed", "unnamed"},
      {"Expand", "REG_EXPAND_SZ", "%HOME%/x", REG_EXPAND_SZ, "%HOME%/x", "%HOME%/x"},
      {"Multi", "REG_MULTI_SZ", "a\\0b\\\\c\\0", REG_MULTI_SZ, "a\0b\\c\0"s, "a\\0b\\\\c\\0"},
      {"Decimal", "REG_DWORD", "10", REG_DWORD, "\x0a\0\0\0"s, "10"},
      {"Hex", "REG_DWORD", "0xFFFFFFFE", REG_DWORD, "\xfe\xff\xff\xff"s, "4294967294"},
      {"Bytes", "REG_BINARY", "00ff10", REG_BINARY, "\x00\xff\x10"s, "00ff10"},
      {"NoBytes", "REG_BINARY", "", REG_BINARY, "", ""},
  };
  for (const Case& c : cases) {
    // All cases write to the same key under different names, so each one also runs with the
    // earlier values present.
    Succeed({"set", kKey, c.name, c.type, c.data});
    EXPECT_EQ(Succeed({"query", kKey, c.name}), std::string(c.name) + "\t" + c.type + "\t" + c.shown + "\n");

    RegistryKey key;
    // Opened in this process after tkreg has ended, which shows that the value reached the store
    // and was not just held in the program's memory.
    ASSERT_TRUE(key.Open(kKey, Mode::ReadOnly, false));
    DWORD type = 0;
    const char* raw_name = std::string(c.name) == "(default)" ? "" : c.name;
    EXPECT_EQ(RawData(key, raw_name, &type), c.stored) << c.name;
    EXPECT_EQ(type, c.stored_type) << c.name;
  }
}

// Covers both directions: tkreg writes and the wrapper reads, then the wrapper writes and tkreg
// lists. The blocks end the life of each key object before the next step begins.
TEST_F(TkregTest, WrapperAndTkregReadWhatTheOtherWrote) {
  Succeed({"set", kKey, std::string(kDBLastDBPath), "REG_SZ", "/home/u/My Data.xml"});
  Succeed({"set", kKey, std::string(kContentWalkDepth), "REG_DWORD", "0x3"});
  {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kKey, Mode::ReadOnly, false));
    RegistryValue text{std::string(kDBLastDBPath)}, number{std::string(kContentWalkDepth)};
    ASSERT_TRUE(key.Read(text));
    // The kind is checked as well as the content, since the wrapper must recognise the type that
    // tkreg stored.
    EXPECT_EQ(text.kind(), RegistryValue::Kind::Text);
    EXPECT_EQ(text.text(), "/home/u/My Data.xml");
    ASSERT_TRUE(key.Read(number));
    EXPECT_EQ(number.kind(), RegistryValue::Kind::Number);
    EXPECT_EQ(number.number(), 3u);
  }
  {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kKey, Mode::ReadWrite, false));
    RegistryValue text("DocSavePath"), number("DBPersistTime"), binary("State");
    text.SetText("/tmp/docs");
    number.SetNumber(1440);
    // The length is passed because the data contains a zero byte; the three bytes appear as 0100fe
    // in the listing.
    binary.SetBinary("\x01\x00\xfe", 3);
    ASSERT_TRUE(key.Write(text));
    ASSERT_TRUE(key.Write(number));
    ASSERT_TRUE(key.Write(binary));
    ASSERT_TRUE(key.CreateSubKey("Toolbar", Mode::ReadWrite));
  }
  // Values are expected in the order they were written, across both writers, and not sorted by
  // name. The sub-key follows them with its closing backslash.
  EXPECT_EQ(Succeed({"query", kKey}),
            "DBLastDBPath\tREG_SZ\t/home/u/My Data.xml\n"
            "ContentWalkDepth\tREG_DWORD\t3\n"
            "DocSavePath\tREG_SZ\t/tmp/docs\n"
            "DBPersistTime\tREG_DWORD\t1440\n"
            "State\tREG_BINARY\t0100fe\n"
            "Toolbar\\\n");
}

TEST_F(TkregTest, ExportListsTheTreeDepthFirst) {
  Succeed({"set", kKey, "Path", "REG_SZ", "C:\\dir \"quoted\""});
  Succeed({"set", kKey, "Count", "REG_DWORD", "10"});
  Succeed({"set", kKey, "(default)", "REG_SZ", "top"});
  // The line break would split a quoted line in two, so this text is expected in the hex(1) form,
  // where the break appears as 0a.
  Succeed({"set", kKey, "Lines", "REG_SZ", "two\nlines"});
  Succeed({"set", kKey, "List", "REG_MULTI_SZ", "a\\0b"});
  Succeed({"set", kKey + "\\toolbar", "State", "REG_BINARY", "00ff"});
  Succeed({"set", kKey + "\\toolbar\\Deep", "Empty", "REG_BINARY", ""});
  // Written last but expected before "toolbar" in the export: the sub-keys do not come in order of
  // creation, whereas the values above them do.
  Succeed({"set", kKey + "\\Another", "Home", "REG_EXPAND_SZ", "%H"});
  // The path is typed with a lower-case root while the expected headers show it in upper case,
  // which checks that the header comes from the opened key and not from the argument.
  EXPECT_EQ(Succeed({"export", "hkey_current_user\\Software\\Orvane\\Tavisko"}),
            "[HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko]\n"
            "\"Path\"=\"C:\\\\dir \\\"quoted\\\"\"\n"
            "\"Count\"=dword:0000000a\n"
            "@=\"top\"\n"
            "\"Lines\"=hex(1):74,77,6f,0a,6c,69,6e,65,73\n"
            "\"List\"=hex(7):61,00,62\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko\\Another]\n"
            "\"Home\"=hex(2):25,48\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko\\toolbar]\n"
            "\"State\"=hex:00,ff\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko\\toolbar\\Deep]\n"
            "\"Empty\"=hex:\n");
}

TEST_F(TkregTest, DeleteRemovesAValueOrAWholeKeyTree) {
  Succeed({"set", kKey, "Keep", "REG_DWORD", "1"});
  Succeed({"set", kKey, "Drop", "REG_DWORD", "2"});
  // One call has to create Toolbar, A and B together. The values at several levels make sure that
  // the deletion below meets keys that are not empty.
  Succeed({"set", kKey + "\\Toolbar\\A\\B", "X", "REG_SZ", "x"});
  Succeed({"set", kKey + "\\Toolbar\\C", "Y", "REG_SZ", "y"});
  Succeed({"set", kKey + "\\Toolbar", "Z", "REG_SZ", "z"});

  // Typed in lower case although the value was stored as "Drop": value names are matched without
  // regard to case.
  Succeed({"delete", kKey, "drop"});
  EXPECT_EQ(Succeed({"query", kKey}), "Keep\tREG_DWORD\t1\nToolbar\\\n");

  Succeed({"delete", kKey + "\\Toolbar"});
  // The deepest key is checked as well as the top one, so a deletion that removed only Toolbar's
  // own entry could not pass unnoticed.
  EXPECT_FALSE(KeyExists(kKey + "\\Toolbar\\A\\B"));
  EXPECT_FALSE(KeyExists(kKey + "\\Toolbar"));
  EXPECT_EQ(Succeed({"query", kKey}), "Keep\tREG_DWORD\t1\n");

  Succeed({"delete", kKey});
  EXPECT_FALSE(KeyExists(kKey));
  // Deleting a key must stop at that key; the parent, which was created along with it, stays even
  // though tkreg made it only on the way.
  EXPECT_TRUE(KeyExists("HKEY_CURRENT_USER\\Software\\Orvane"));
}

// Status 2 stands for a command line that tkreg rejects itself, status 1 for a refusal once the
// key or value is looked up. Among the data cases, 0x100000000 is 2^32, one more than a REG_DWORD
// holds, and "0f0" has an odd number of hex digits.
TEST_F(TkregTest, FailuresGiveAStatusAndOneLineOnStderr) {
  Succeed({"set", kKey, "Present", "REG_DWORD", "1"});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"frob", kKey}, 2, "unknown command 'frob'"},
      {{"query"}, 2, "query needs KEY [NAME]"},
      {{"set", kKey, "N", "REG_SZ"}, 2, "set needs KEY NAME TYPE DATA"},
      {{"export", kKey, "extra"}, 2, "export needs KEY"},
      {{"set", kKey, "N", "REG_QWORD", "1"}, 2, "unknown type 'REG_QWORD'"},
      {{"set", kKey, "N", "REG_DWORD", "0x100000000"}, 2, "bad REG_DWORD data '0x100000000'"},
      {{"set", kKey, "N", "REG_DWORD", "12ab"}, 2, "bad REG_DWORD data"},
      {{"set", kKey, "N", "REG_DWORD", "-1"}, 2, "bad REG_DWORD data"},
      {{"set", kKey, "N", "REG_BINARY", "0f0"}, 2, "bad REG_BINARY data"},
      {{"set", kKey, "N", "REG_BINARY", "0g"}, 2, "bad REG_BINARY data"},
      {{"set", kKey, "N", "REG_MULTI_SZ", "a\\n"}, 2, "bad REG_MULTI_SZ data"},
      {{"query", kKey + "\\Missing"}, 1, "key 'HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko\\Missing': not found"},
      {{"export", kKey + "\\Missing"}, 1, "Missing': not found"},
      {{"delete", kKey + "\\Missing"}, 1, "Missing': not found"},
      {{"query", kKey, "Absent"}, 1, "value 'Absent' of key 'HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko': not found"},
      {{"delete", kKey, "Absent"}, 1, "value 'Absent'"},
      {{"delete", "HKEY_CURRENT_USER"}, 1, "key 'HKEY_CURRENT_USER': access denied"},
      {{"query", "HKEY_CURRENT_USER\\Software\\\\Orvane"}, 1, "bad key path"},
      {{"query", "HKCU\\Software\\Orvane\\Tavisko"}, 1, "unknown root 'HKCU'"},
      {{"set", "HKCU\\Software\\Orvane\\Tavisko", "N", "REG_SZ", "x"}, 1, "unknown root 'HKCU'"},
      {{"query", "Software\\Orvane\\Tavisko"}, 1, "unknown root 'Software'"},
  };
  for (const Case& c : cases) {
    Result result = Run(c.args);
    // The case with "query" alone has no second argument, so the label must not read args[1]
    // unchecked.
    std::string what = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.out, "") << what;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(result.err.rfind("tkreg: ", 0), 0u) << what << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << what << ": " << result.err;
    // The first line break must be the last character, so the message is exactly one line. Empty
    // output would pass this test, as both sides wrap to the same value, but the prefix check
    // above catches it.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << what << ": " << result.err;
  }
  // The refusals changed nothing.
  EXPECT_EQ(Succeed({"query", kKey}), "Present\tREG_DWORD\t1\n");
  // The attempt to delete the root must fail before any sub-key is touched; Software still being
  // there shows that it did.
  EXPECT_TRUE(KeyExists("HKEY_CURRENT_USER\\Software"));
}

// The key is created through an all lower-case path, then read by the wrapper and by tkreg under
// two other spellings. All components, not only the root name, have to match regardless of case.
TEST_F(TkregTest, RootNamesInAnyCaseOpenTheSameKey) {
  Succeed({"set", "hkey_current_user\\software\\orvane\\tavisko", "Flag", "REG_DWORD", "7"});
  RegistryKey key;
  ASSERT_TRUE(key.Open(kKey, Mode::ReadOnly, false));
  RegistryValue flag("Flag");
  ASSERT_TRUE(key.Read(flag));
  EXPECT_EQ(flag.number(), 7u);
  EXPECT_EQ(Succeed({"query", "Hkey_Current_User\\SOFTWARE\\orvane\\TAVISKO", "Flag"}), "Flag\tREG_DWORD\t7\n");
}

TEST_F(TkregTest, DamagedHiveIsNamedAndLeftAsItWas) {
  std::string folder = home_.path() + "/registry", file = folder + "/user.db";
  // The folder is made by hand because no program has run in this home yet; the garbage must be in
  // place before anything opens the file.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string garbage(8192, 'G');
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the first command starts.
  std::ofstream(file, std::ios::binary) << garbage;

  // Reading and writing commands are both listed, since set and delete are the ones that could
  // overwrite the file. The last entry names the root alone, with no sub-key to blame, and must
  // still report the damage and not an unknown root.
  const std::vector<std::vector<std::string>> commands = {
      {"query", kKey},         {"query", kKey, "Name"},   {"set", kKey, "Name", "REG_SZ", "x"},
      {"delete", kKey, "Name"}, {"delete", kKey},         {"export", kKey},
      {"query", "HKEY_CURRENT_USER"},
  };
  for (const auto& args : commands) {
    Result result = Run(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_NE(result.err.find("'" + file + "' is damaged"), std::string::npos) << args[0] << ": " << result.err;
    EXPECT_NE(result.err.find("nothing was changed"), std::string::npos) << args[0] << ": " << result.err;
    // Compared after each command and not just once at the end, so a failure names the command
    // that changed the file.
    EXPECT_EQ(ReadFile(file), garbage) << args[0];
  }
  // The other hive is intact and still usable.
  Succeed({"set", "HKEY_LOCAL_MACHINE\\Software\\Orvane", "Ok", "REG_DWORD", "1"});
  // Writing to HKEY_LOCAL_MACHINE must work without touching the damaged file of the other root.
  EXPECT_EQ(ReadFile(file), garbage);
}

TEST_F(TkregTest, HelpDescribesTheCommandsAndHowTextIsStored) {
  Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Each phrase is searched for as one piece, so it must stand on a single line of the help text;
  // a new line break inside "without a terminating zero" would fail this test.
  for (const char* part : {"usage: tkreg", "query KEY [NAME]", "set KEY NAME TYPE DATA", "delete KEY [NAME]",
                           "export KEY", "without a terminating zero"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // Without arguments the help goes to stderr and stdout stays empty, so a script that captures
  // the output does not take the help for data.
  Result bare = Run({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("usage: tkreg"), std::string::npos);
}

}  // namespace
