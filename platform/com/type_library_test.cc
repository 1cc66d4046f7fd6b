/*
 * Registers a library and a class, reads the resulting keys and values back from the registry,
 * then unregisters them and looks at what is left. Text and Exists do the reading, so the results
 * are judged by the stored data and not only by the HRESULT. Both tests go through register,
 * compare, unregister, compare; the final checks for missing keys mean something because the same
 * keys were seen to exist before.
 */
#include "platform/com/type_library.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/test_thing.h"
#include "platform/registry/registry.h"
#include "testing/registry_values.h"
#include "testing/test_home.h"

namespace {

constexpr GUID kLibid = {0x3F3088EE, 0x83A0, 0x461E, {0xB3, 0x08, 0xC7, 0xD0, 0x36, 0xBB, 0xA4, 0xA2}};
constexpr GUID kAppid = {0x1E7735E1, 0x12EE, 0x418C, {0xB9, 0xFB, 0x09, 0xF4, 0x20, 0xDB, 0xFF, 0x0E}};

// A text value below HKEY_CLASSES_ROOT, without its terminator; "<none>" when the key
// or value is missing.
std::string Text(const std::string& key_name, const char* value = nullptr) {
  // The type and terminator are checked with EXPECT because ASSERT only works in functions that
  // return void.
  std::optional<RawRegistryValue> raw = RawValueOf(HKEY_CLASSES_ROOT, key_name, value);
  if (!raw) return "<none>";
  EXPECT_EQ(raw->type, REG_SZ);
  EXPECT_TRUE(!raw->data.empty() && raw->data.back() == '\0') << key_name;
  // Cuts the terminator: "1.0" is stored as four bytes and comes back as three. Empty data has
  // nothing to cut, and size() - 1 would wrap around.
  return raw->data.substr(0, raw->data.empty() ? 0 : raw->data.size() - 1);
}

bool Exists(const std::string& key_name) { return KeyExists(HKEY_CLASSES_ROOT, key_name); }

class TypeLibraryTest : public testing::Test {
 protected:
  TestHome home_;
};

TEST_F(TypeLibraryTest, LibraryKeysWrittenAndRemoved) {
  // The description keeps only a span over this array, so the array must outlive it.
  static constexpr const InterfaceDescription* kInterfaces[] = {&kTestThingDescription, &kTestEventsDescription};
  TypeLibraryDescription library{"TESTLib", kLibid, 1, 0, kInterfaces};
  std::string lib = "TypeLib\\" + GuidToString(kLibid);
  std::string thing = "Interface\\" + GuidToString(ITestThing::kIid);
  std::string events = "Interface\\" + GuidToString(ITestEvents::kIid);

  ASSERT_EQ(RegisterTypeLibrary(library), S_OK);
  EXPECT_EQ(Text(lib + "\\1.0"), "TESTLib");
  EXPECT_EQ(Text(thing), "ITestThing");
  EXPECT_EQ(Text(events), "ITestEvents");
  EXPECT_EQ(Text(thing + "\\TypeLib"), GuidToString(kLibid));
  EXPECT_EQ(Text(events + "\\TypeLib", "Version"), "1.0");

  // Another version of the library and a foreign interface stay when this one goes.
  CreateKey(HKEY_CLASSES_ROOT, lib + "\\2.0");
  CreateKey(HKEY_CLASSES_ROOT, "Interface\\{00000000-0000-0000-0000-000000000001}");

  // With 2.0 still below it the {LIBID} key cannot go, and the call has to report S_OK all the
  // same.
  ASSERT_EQ(UnregisterTypeLibrary(library), S_OK);
  EXPECT_FALSE(Exists(lib + "\\1.0"));
  EXPECT_FALSE(Exists(thing));
  EXPECT_FALSE(Exists(events));
  EXPECT_TRUE(Exists(lib + "\\2.0"));
  EXPECT_TRUE(Exists("Interface\\{00000000-0000-0000-0000-000000000001}"));
  // Unregistering what is not there is no error.
  EXPECT_EQ(UnregisterTypeLibrary(library), S_OK);
}

TEST_F(TypeLibraryTest, ClassKeysWrittenAndRemoved) {
  // inproc_server and threading_model stay empty, so the entry also covers a key that must be left
  // out.
  ClassRegistration entry{.clsid = CLSID_TestThing,
                          .name = "TestThing Class",
                          .prog_id = "Test.Thing.1",
                          .version_independent_prog_id = "Test.Thing",
                          .version_independent_name = "Thing",
                          .local_server = "/opt/test/bin/server",
                          .libid = &kLibid,
                          .appid = &kAppid,
                          .programmable = true};
  std::string clsid = GuidToString(CLSID_TestThing);
  std::string key = "CLSID\\" + clsid;
  ASSERT_EQ(RegisterClassEntries(entry), S_OK);

  // A null `value` stands for the key's default value.
  struct Expected {
    std::string key;
    const char* value;
    std::string text;
  };
  // Used twice: for the values after registering, and for the absence of their keys after
  // unregistering.
  const Expected expected[] = {
      {key, nullptr, "TestThing Class"},
      {key, "AppID", GuidToString(kAppid)},
      {key + "\\ProgID", nullptr, "Test.Thing.1"},
      {key + "\\VersionIndependentProgID", nullptr, "Test.Thing"},
      {key + "\\LocalServer32", nullptr, "/opt/test/bin/server"},
      {key + "\\TypeLib", nullptr, GuidToString(kLibid)},
      {"Test.Thing.1", nullptr, "TestThing Class"},
      {"Test.Thing.1\\CLSID", nullptr, clsid},
      {"Test.Thing", nullptr, "Thing"},
      {"Test.Thing\\CLSID", nullptr, clsid},
      {"Test.Thing\\CurVer", nullptr, "Test.Thing.1"},
  };
  for (const Expected& e : expected) EXPECT_EQ(Text(e.key, e.value), e.text) << e.key;
  // Checked by existence alone, since this key carries no text to compare.
  EXPECT_TRUE(Exists(key + "\\Programmable"));
  EXPECT_FALSE(Exists(key + "\\InprocServer32"));

  ASSERT_EQ(UnregisterClassEntries(entry), S_OK);
  for (const Expected& e : expected) EXPECT_FALSE(Exists(e.key)) << e.key;
  EXPECT_FALSE(Exists(key + "\\Programmable"));
  // The shared parent has to survive even when the class's own key is gone.
  EXPECT_TRUE(Exists("CLSID"));
}

}  // namespace
