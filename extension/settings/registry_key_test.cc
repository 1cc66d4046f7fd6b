/*
 * Exercises RegistryKey against a registry prepared for each test. Raw values go in through
 * RawSet, a RegistryKey opens the key and reads, writes or deletes, and RawQuery and KeyExists
 * look at the outcome without going through the class under test. Tests with many inputs run from
 * a table of cases whose checks print the row's path, name or mode, so that a failure can be
 * traced to its row. ASSERT guards steps such as Open on which later checks depend.
 */
#include "extension/settings/registry_key.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/registry_values.h"
#include "testing/test_home.h"

namespace {

using Kind = RegistryValue::Kind;
using Mode = RegistryKey::Mode;

// The same key in two spellings: the raw helpers get the root as a separate handle and need the
// path below it, while Open needs the root name in front. Change both together, or tests would
// prepare one key and open another.
constexpr const char* kTestSubKey = "Software\\Orvane\\Test";
constexpr const char* kTestKey = "HKEY_CURRENT_USER\\Software\\Orvane\\Test";

// Every test gets its own registry hives, written and inspected with the Reg* functions
// directly so that what the wrapper stores is seen byte for byte.
class RegistryKeyTest : public ::testing::Test {
 protected:
  // Brings the key into being as well as the value: tests call this first and then expect Open to
  // succeed on the same key with `create` false.
  static void RawSet(const char* sub_key, const char* name, DWORD type, const std::string& data) {
    SetRawValue(HKEY_CURRENT_USER, sub_key, name, type, data);
  }
  // An empty optional means that the value is not there, which the tests use to prove that a write
  // was refused or a delete took effect.
  static std::optional<RawRegistryValue> RawQuery(const char* sub_key, const char* name) {
    return RawValueOf(HKEY_CURRENT_USER, sub_key, name);
  }
  // The leading :: is required: without it the name would find this one-argument member instead of
  // the global function, and the call would not compile.
  static bool KeyExists(const char* sub_key) { return ::KeyExists(HKEY_CURRENT_USER, sub_key); }

  // Gives a value of kind Number that can be passed straight to Write.
  static RegistryValue NumberValue(const char* name, DWORD number) {
    RegistryValue value(name);
    value.SetNumber(number);
    return value;
  }

  // GoogleTest builds a new fixture object for each test and destroys it after the body has ended,
  // so RegistryKey objects local to the body have closed their handles before this goes away.
  TestHome home_;
};

// The number's bytes as they lie in memory, so 7 becomes 07 00 00 00 on a little-endian machine.
// The explicit length keeps the zero bytes, which would otherwise end the string early.
std::string Dword(DWORD number) { return std::string(reinterpret_cast<const char*>(&number), sizeof number); }

TEST_F(RegistryKeyTest, OpenSplitsThePathAndAcceptsOnlyFullRootNames) {
  // The two markers carry different numbers, 7 in the test key and 8 in the root, so that reading
  // one back tells which key a path really opened.
  RawSet(kTestSubKey, "Marker", REG_DWORD, Dword(7));
  RawSet("", "RootMarker", REG_DWORD, Dword(8));
  using Parts = std::vector<std::string>;
  struct Case {
    const char* path;
    bool opens;
    Parts components;
    const char* marker;  // a value that the opened key holds
  } cases[] = {
      {kTestKey, true, {"HKEY_CURRENT_USER", "Software", "Orvane", "Test"}, "Marker"},
      {"hkey_current_user\\software\\orvane\\test", true, {"HKEY_CURRENT_USER", "software", "orvane", "test"}, "Marker"},
      {"Hkey_Current_User\\Software\\Orvane\\Test", true, {"HKEY_CURRENT_USER", "Software", "Orvane", "Test"}, "Marker"},
      {"\\HKEY_CURRENT_USER\\Software\\Orvane\\Test\\", true, {"HKEY_CURRENT_USER", "Software", "Orvane", "Test"}, "Marker"},
      {"HKEY_CURRENT_USER", true, {"HKEY_CURRENT_USER"}, "RootMarker"},
      {"HKEY_CURRENT_USER\\", true, {"HKEY_CURRENT_USER"}, "RootMarker"},
      {"\\HKEY_CURRENT_USER", true, {"HKEY_CURRENT_USER"}, "RootMarker"},
      // An empty component reaches the registry, which refuses it inside the sub-key
      // path and ignores it as the sub-key path's one trailing backslash.
      {"HKEY_CURRENT_USER\\Software\\\\Orvane\\Test", false, {}, nullptr},
      {"HKEY_CURRENT_USER\\\\Software\\Orvane\\Test", false, {}, nullptr},
      {"HKEY_CURRENT_USER\\Software\\Orvane\\Test\\\\", true, {"HKEY_CURRENT_USER", "Software", "Orvane", "Test", ""}, "Marker"},
      {"HKEY_CURRENT_USER\\Software\\Orvane\\Test\\\\\\", false, {}, nullptr},
      {"\\\\HKEY_CURRENT_USER\\Software\\Orvane\\Test", false, {}, nullptr},
      {"HKCU\\Software\\Orvane\\Test", false, {}, nullptr},
      {"HKLM", false, {}, nullptr},
      {"HKEY_PERFORMANCE_DATA", false, {}, nullptr},
      {"HKEY_CURRENT_USERS\\Software", false, {}, nullptr},
      {"Software\\Orvane\\Test", false, {}, nullptr},
      {"HKEY_CURRENT_USER\\Software\\Orvane\\Missing", false, {}, nullptr},
      {"H", false, {}, nullptr},
      {"\\", false, {}, nullptr},
      {"", false, {}, nullptr},
      {"\\\\", false, {}, nullptr},
  };
  for (const auto& c : cases) {
    // A new object for each row, so that a refused path cannot appear open because of the row
    // before it.
    RegistryKey key;
    EXPECT_EQ(key.Open(c.path, Mode::ReadOnly, false), c.opens) << c.path;
    EXPECT_EQ(key.IsOpen(), c.opens) << c.path;
    // Checked for refused paths too, where the list must be empty instead of holding the parts
    // split off before the failure.
    EXPECT_EQ(key.components(), c.components) << c.path;
    if (c.marker != nullptr) {
      RegistryValue value(c.marker);
      EXPECT_TRUE(key.Read(value)) << c.path;
      // The std::string makes this a comparison of characters; comparing the two pointers would
      // depend on whether the compiler merges equal literals.
      EXPECT_EQ(value.number(), c.marker == std::string("Marker") ? 7u : 8u) << c.path;
    }
  }
}

// Root names without a sub-key path. The lower-case entry shows that case is ignored here as well.
TEST_F(RegistryKeyTest, EveryAcceptedRootOpensAlone) {
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                           "HKEY_LOCAL_MACHINE", "HKEY_USERS", "hkey_users"}) {
    RegistryKey key;
    EXPECT_TRUE(key.Open(root, Mode::ReadOnly, false)) << root;
  }
}

TEST_F(RegistryKeyTest, OpenWithCreateMakesEveryMissingLevel) {
  RegistryKey key;
  // The order matters: the open without `create` has to fail and leave nothing behind before the
  // same path is opened with it. The second call then makes both New and Deeper at once.
  EXPECT_FALSE(key.Open("HKEY_CURRENT_USER\\Software\\Orvane\\New\\Deeper", Mode::ReadWrite, false));
  EXPECT_FALSE(KeyExists("Software\\Orvane\\New"));
  EXPECT_TRUE(key.Open("HKEY_CURRENT_USER\\Software\\Orvane\\New\\Deeper", Mode::ReadWrite, true));
  EXPECT_TRUE(KeyExists("Software\\Orvane\\New\\Deeper"));
  // With `create` set, a path that merely failed to be found would be made, so this shows that the
  // short root name is refused before anything is created.
  EXPECT_FALSE(key.Open("HKCU\\Software\\Orvane\\Other", Mode::ReadWrite, true));
  EXPECT_FALSE(KeyExists("Software\\Orvane\\Other"));
}

// The old handle is closed by a reopen (whether that succeeds or not), by Close and
// when the key object goes away; the registry refuses a closed handle.
TEST_F(RegistryKeyTest, ReopenCloseAndDestructionCloseTheHandle) {
  RawSet(kTestSubKey, "Marker", REG_DWORD, Dword(7));
  RawSet("Software\\Orvane\\Second", "Marker", REG_DWORD, Dword(9));
  // Asks for the size only, with no data buffer. Comparing with ERROR_INVALID_HANDLE, and not just
  // with any failure, keeps a missing value from passing as a closed handle; both keys used here
  // hold a Marker.
  auto handle_is_closed = [](HKEY handle) {
    DWORD size = 0;
    return RegQueryValueExA(handle, "Marker", nullptr, nullptr, nullptr, &size) == ERROR_INVALID_HANDLE;
  };

  RegistryKey key;
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadWrite, false));
  HKEY first = key.handle();
  // Reopens without calling Close first. The marker of this key is 9 and that of the first is 7,
  // so the read below proves that the object has moved on to the new key.
  ASSERT_TRUE(key.Open("HKEY_CURRENT_USER\\Software\\Orvane\\Second", Mode::ReadOnly, false));
  EXPECT_TRUE(handle_is_closed(first));
  RegistryValue marker("Marker");
  EXPECT_TRUE(key.Read(marker));
  EXPECT_EQ(marker.number(), 9u);

  HKEY second = key.handle();
  // A failed Open does not fall back to the key that was open before: the old handle is closed,
  // handle() is null and Read fails.
  EXPECT_FALSE(key.Open("HKEY_CURRENT_USER\\Software\\Orvane\\Missing", Mode::ReadOnly, false));
  EXPECT_TRUE(handle_is_closed(second));
  EXPECT_EQ(key.handle(), nullptr);
  EXPECT_FALSE(key.Read(marker));

  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadOnly, false));
  HKEY third = key.handle();
  EXPECT_TRUE(key.Close());
  EXPECT_TRUE(handle_is_closed(third));
  EXPECT_TRUE(key.components().empty());
  // The first Close left nothing open, so a second one reports false.
  EXPECT_FALSE(key.Close());

  // Declared outside the block so that the handle's number is still at hand after the key object
  // has been destroyed.
  HKEY fourth;
  {
    RegistryKey scoped;
    ASSERT_TRUE(scoped.Open(kTestKey, Mode::ReadOnly, false));
    fourth = scoped.handle();
  }
  EXPECT_TRUE(handle_is_closed(fourth));
}

TEST_F(RegistryKeyTest, ReadOnlyRefusesChangesAndReadWriteAllowsThem) {
  RawSet(kTestSubKey, "Existing", REG_DWORD, Dword(1));
  // Mode is an enum class with int beneath it, so casting 2 or -1 to it is well defined and gives
  // values that match neither enumerator.
  struct Case {
    Mode mode;
    bool changes;
  } cases[] = {
      {Mode::ReadOnly, false},
      {Mode::ReadWrite, true},
      {static_cast<Mode>(2), false},  // not a mode: treated as ReadOnly
      {static_cast<Mode>(-1), false},
  };
  for (const auto& c : cases) {
    const int mode = static_cast<int>(c.mode);
    RegistryKey key;
    ASSERT_TRUE(key.Open(kTestKey, c.mode, false)) << mode;
    // mode() reports the mode in effect: for the casts 2 and -1 it gives ReadOnly, not the number
    // passed in.
    EXPECT_EQ(key.mode(), c.changes ? Mode::ReadWrite : Mode::ReadOnly) << mode;
    RegistryValue value("Existing");
    EXPECT_TRUE(key.Read(value)) << mode;
    // Each change is checked twice, by the result of the call and by the raw state. A ReadOnly row
    // must leave Written absent, Existing present and no Child; the ReadWrite row gives the
    // opposite for all three.
    EXPECT_EQ(key.Write(NumberValue("Written", 5)), c.changes) << mode;
    EXPECT_EQ(RawQuery(kTestSubKey, "Written").has_value(), c.changes) << mode;
    EXPECT_EQ(key.DeleteValue("Existing"), c.changes) << mode;
    EXPECT_EQ(RawQuery(kTestSubKey, "Existing").has_value(), !c.changes) << mode;
    EXPECT_EQ(key.CreateSubKey("Child", c.mode), c.changes) << mode;
    EXPECT_EQ(KeyExists("Software\\Orvane\\Test\\Child"), c.changes) << mode;

    // Put things back for the next mode.
    RegistryKey full;
    // The results of the two deletes are ignored, because after a ReadOnly row there is nothing to
    // delete. Restoring Existing is asserted, since the next row starts by reading it.
    ASSERT_TRUE(full.Open(kTestKey, Mode::ReadWrite, false));
    full.DeleteValue("Written");
    full.DeleteSubKey("Child");
    ASSERT_TRUE(full.Write(NumberValue("Existing", 1)));
  }
}

TEST_F(RegistryKeyTest, ValuesReadBackAsWritten) {
  std::vector<RegistryValue> values;
  // The texts cover the empty string, characters outside ASCII, and 1024 bytes, the longest data
  // that Read accepts.
  for (std::string text : {std::string(), std::string("plain"), std::string("Grüße, 日本語"),
                           std::string(1024, 'x')}) {
    // The current size becomes part of the name, which gives Text0 to Text3 and then Number4 to
    // Number7, so no two values share a name. emplace_back returns the new element, on which the
    // setter is called.
    values.emplace_back("Text" + std::to_string(values.size())).SetText(text);
  }
  for (DWORD number : {0u, 1u, 30000u, 0xFFFFFFFFu}) {
    values.emplace_back("Number" + std::to_string(values.size())).SetNumber(number);
  }
  RegistryKey key;
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadWrite, true));
  // Everything is written before anything is read, so a write that disturbed an earlier value
  // would show up below.
  for (const auto& value : values) EXPECT_TRUE(key.Write(value)) << value.name();

  // Reads through a second key object, so the results come from the registry and not from anything
  // the writing object might hold.
  RegistryKey reader;
  ASSERT_TRUE(reader.Open(kTestKey, Mode::ReadOnly, false));
  for (const auto& written : values) {
    RegistryValue read(written.name());
    ASSERT_TRUE(reader.Read(read)) << written.name();
    // The field that does not belong to the kind is compared too: a text value must read back with
    // number 0, and a number with empty text.
    EXPECT_EQ(read.kind(), written.kind()) << written.name();
    EXPECT_EQ(read.text(), written.text()) << written.name();
    EXPECT_EQ(read.number(), written.number()) << written.name();
  }
}

TEST_F(RegistryKeyTest, WriteStoresTheseBytes) {
  auto text = [](const char* name, std::string data) {
    RegistryValue v(name);
    v.SetText(std::move(data));
    return v;
  };
  // Passes the size explicitly so that zero bytes inside the data are stored: "a\0b" counts as
  // three bytes.
  auto binary = [](const char* name, const std::string& data) {
    RegistryValue v(name);
    v.SetBinary(data.data(), data.size());
    return v;
  };
  // The stored bytes and the value read back are listed apart because they can differ. The number
  // 0x01020304 is stored low byte first as 04 03 02 01, and the binary data "a\0b" keeps its three
  // bytes but reads back as "a".
  struct Case {
    RegistryValue value;
    DWORD type;
    std::string data;
    const char* read_as_text;  // what Read gives back, or null for the number
  } cases[] = {
      {text("Text", "abc"), REG_SZ, "abc", "abc"},  // no terminating zero
      {text("Empty", ""), REG_SZ, "", ""},
      {NumberValue("Number", 0x01020304), REG_DWORD, "\x04\x03\x02\x01", nullptr},
      {binary("Binary", std::string("a\0b", 3)), REG_BINARY, std::string("a\0b", 3), "a"},
      {binary("NoData", ""), REG_BINARY, "", ""},
  };
  RegistryKey key;
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadWrite, true));
  for (const auto& c : cases) {
    const std::string& name = c.value.name();
    ASSERT_TRUE(key.Write(c.value)) << name;
    // Looks at the raw bytes before Read is involved, so an error in Write cannot be hidden by a
    // matching one in Read.
    std::optional<RawRegistryValue> raw = RawQuery(kTestSubKey, name.c_str());
    ASSERT_TRUE(raw.has_value()) << name;
    EXPECT_EQ(raw->type, c.type) << name;
    EXPECT_EQ(raw->data, c.data) << name;

    RegistryValue read(name);
    ASSERT_TRUE(key.Read(read)) << name;
    if (c.read_as_text != nullptr) {
      // Holds for the REG_BINARY rows as well: data written as Binary comes back as Text, so a
      // round trip does not keep that kind.
      EXPECT_EQ(read.kind(), Kind::Text) << name;
      EXPECT_EQ(read.text(), c.read_as_text) << name;
    } else {
      EXPECT_EQ(read.kind(), Kind::Number) << name;
      EXPECT_EQ(read.number(), 0x01020304u) << name;
    }
  }
}

// Data as other writers may store it. Every read starts from a value holding a number,
// so a failed read shows that it cleared the value.
TEST_F(RegistryKeyTest, ReadOfStoredData) {
  // The rows sit on both sides of the limits. 1024 bytes are read whole and 1025 are refused, for
  // text and binary alike. Data that begins with a zero byte is a successful read of empty text,
  // not a failure. A REG_DWORD of only two bytes, 34 12, gives 0x1234 with the upper half zero.
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
    Kind kind;  // None: the read fails
    std::string text;
    DWORD number;
  } cases[] = {
      {"Terminated", REG_SZ, std::string("abc\0", 4), Kind::Text, "abc", 0},
      {"Embedded", REG_SZ, std::string("ab\0cd", 5), Kind::Text, "ab", 0},
      {"Full", REG_SZ, std::string(1024, 'y'), Kind::Text, std::string(1024, 'y'), 0},
      {"TooLong", REG_SZ, std::string(1025, 'y'), Kind::None, "", 0},
      {"Expand", REG_EXPAND_SZ, std::string("%HOME%\0", 7), Kind::None, "", 0},
      {"Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5), Kind::None, "", 0},
      {"Other", 11, Dword(5) + Dword(0), Kind::None, "", 0},
      {"BinaryText", REG_BINARY, std::string("ab\0cd", 5), Kind::Text, "ab", 0},
      {"BinaryZero", REG_BINARY, std::string("\0ab", 3), Kind::Text, "", 0},
      {"BinaryTooLong", REG_BINARY, std::string(1025, 'b'), Kind::None, "", 0},
      {"Dword", REG_DWORD, Dword(0xDEADBEEF), Kind::Number, "", 0xDEADBEEF},
      {"ShortDword", REG_DWORD, std::string("\x34\x12", 2), Kind::Number, "", 0x1234},
  };
  for (const auto& c : cases) RawSet(kTestSubKey, c.name, c.type, c.data);

  RegistryKey key;
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadOnly, false));
  for (const auto& c : cases) {
    RegistryValue value(c.name);
    value.SetNumber(99);
    EXPECT_EQ(key.Read(value), c.kind != Kind::None) << c.name;
    EXPECT_EQ(value.kind(), c.kind) << c.name;
    // After a successful read only the field that belongs to the kind is compared; after a failed
    // one both number and text must be back to their empty state.
    if (c.kind == Kind::Text) {
      EXPECT_EQ(value.text(), c.text) << c.name;
    } else if (c.kind == Kind::Number) {
      EXPECT_EQ(value.number(), c.number) << c.name;
    } else {
      EXPECT_EQ(value.number(), 0u) << c.name;
      EXPECT_EQ(value.text(), "") << c.name;
    }
  }
  // Starts from text where the rows above start from a number, so that clearing of the text is
  // shown as well.
  RegistryValue missing("Missing");
  missing.SetText("left over");
  EXPECT_FALSE(key.Read(missing));
  EXPECT_EQ(missing.kind(), Kind::None);
  EXPECT_EQ(missing.text(), "");
}

TEST_F(RegistryKeyTest, ReadWithoutANameOrAKeyFailsAndClears) {
  // The key's default value exists, so a registry query with the empty name would find it.
  RawSet(kTestSubKey, "", REG_SZ, "default");
  RegistryKey key;
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadOnly, false));
  RegistryValue unnamed("");
  unnamed.SetNumber(5);
  // The wrapper refuses the empty name itself instead of returning "default", and clears the value
  // as for other failures.
  EXPECT_FALSE(key.Read(unnamed));
  EXPECT_EQ(unnamed.kind(), Kind::None);
  EXPECT_EQ(unnamed.number(), 0u);

  // Never opened, so Read has no handle to use; it must still clear the value before reporting
  // failure.
  RegistryKey closed;
  RegistryValue named("Anything");
  named.SetText("x");
  EXPECT_FALSE(closed.Read(named));
  EXPECT_EQ(named.kind(), Kind::None);
  EXPECT_EQ(named.text(), "");
}

TEST_F(RegistryKeyTest, WriteOfNoKindOrWithoutAKeyStoresNothing) {
  RegistryKey closed;
  EXPECT_FALSE(closed.Write(NumberValue("Value", 1)));

  RegistryKey key;
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadWrite, true));
  // Has a name but no data. The next value did hold 3, but Clear set its kind back to None while
  // keeping the name, so both target "Value" and the one raw query at the end covers both.
  RegistryValue none("Value");
  EXPECT_FALSE(key.Write(none));
  RegistryValue cleared = NumberValue("Value", 3);
  cleared.Clear();
  EXPECT_FALSE(key.Write(cleared));
  EXPECT_FALSE(RawQuery(kTestSubKey, "Value").has_value());
}

TEST_F(RegistryKeyTest, DeleteValueRemovesOneValue) {
  RawSet(kTestSubKey, "Gone", REG_DWORD, Dword(1));
  RawSet(kTestSubKey, "Kept", REG_DWORD, Dword(2));
  RegistryKey key;
  // The value exists, but the key object has not been opened yet, so nothing may be deleted.
  EXPECT_FALSE(key.DeleteValue("Gone"));
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadWrite, false));
  EXPECT_FALSE(key.DeleteValue(""));
  // Registry names ignore case, so "gone" removes the value stored as "Gone". The second delete
  // below fails because nothing is left.
  EXPECT_TRUE(key.DeleteValue("gone"));
  EXPECT_FALSE(RawQuery(kTestSubKey, "Gone").has_value());
  EXPECT_TRUE(RawQuery(kTestSubKey, "Kept").has_value());
  EXPECT_FALSE(key.DeleteValue("Gone"));
}

TEST_F(RegistryKeyTest, CreateSubKeyCreatesAndTakesTheModeGiven) {
  RegistryKey key;
  EXPECT_FALSE(key.CreateSubKey("Toolbar", Mode::ReadWrite));
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadWrite, true));
  EXPECT_FALSE(key.CreateSubKey("", Mode::ReadWrite));
  EXPECT_TRUE(key.CreateSubKey("Toolbar", Mode::ReadWrite));
  EXPECT_TRUE(key.CreateSubKey("Toolbar", Mode::ReadWrite));  // opens the existing one
  // A name may hold several levels: this makes A and then B below it in one call.
  EXPECT_TRUE(key.CreateSubKey("A\\B", Mode::ReadWrite));
  EXPECT_TRUE(KeyExists("Software\\Orvane\\Test\\Toolbar"));
  EXPECT_TRUE(KeyExists("Software\\Orvane\\Test\\A\\B"));

  // The mode is the object's from now on; the open handle keeps the access it has.
  EXPECT_TRUE(key.CreateSubKey("Toolbar", Mode::ReadOnly));
  // From here mode() says ReadOnly although the handle was opened for writing, so mode() does not
  // tell whether Write will succeed.
  EXPECT_EQ(key.mode(), Mode::ReadOnly);
  EXPECT_TRUE(key.Write(NumberValue("StillWritable", 1)));
}

TEST_F(RegistryKeyTest, DeleteSubKeyRemovesAWholeTree) {
  // Several levels and siblings, each holding a value, so the delete has to work through keys that
  // are not empty. The last entry gives Tree itself a value.
  const char* tree[] = {
      "Software\\Orvane\\Test\\Tree\\A\\B\\C\\D",
      "Software\\Orvane\\Test\\Tree\\A\\B2",
      "Software\\Orvane\\Test\\Tree\\E",
      "Software\\Orvane\\Test\\Tree",
  };
  for (const char* sub_key : tree) RawSet(sub_key, "Value", REG_SZ, "data");
  // Shares its first letters with Tree but is a sibling, so it must survive; a delete that matched
  // by prefix would take it along.
  RawSet("Software\\Orvane\\Test\\Treetop", "Value", REG_SZ, "kept");

  RegistryKey key;
  EXPECT_FALSE(key.DeleteSubKey("Tree"));
  // Deleting opens the sub-keys with full access of their own, so a ReadOnly parent will do.
  ASSERT_TRUE(key.Open(kTestKey, Mode::ReadOnly, false));
  EXPECT_FALSE(key.DeleteSubKey(""));
  EXPECT_FALSE(key.DeleteSubKey("Missing"));
  // A path in another case and of several levels. Only B goes, with C and D below it, while its
  // neighbour B2 stays.
  EXPECT_TRUE(key.DeleteSubKey("TREE\\A\\B"));
  EXPECT_FALSE(KeyExists("Software\\Orvane\\Test\\Tree\\A\\B"));
  EXPECT_TRUE(KeyExists("Software\\Orvane\\Test\\Tree\\A\\B2"));

  EXPECT_TRUE(key.DeleteSubKey("Tree"));
  for (const char* sub_key : tree) EXPECT_FALSE(KeyExists(sub_key)) << sub_key;
  EXPECT_TRUE(KeyExists("Software\\Orvane\\Test\\Treetop"));
  // The open key itself must remain after its sub-tree is gone.
  EXPECT_TRUE(KeyExists(kTestSubKey));
  EXPECT_FALSE(key.DeleteSubKey("Tree"));
}

}  // namespace
