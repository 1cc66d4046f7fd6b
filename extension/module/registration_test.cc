// Registration as an installer runs it (tkregsvr) and as the browser then reads it.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/module_ids.h"
#include "extension/module/registry_snapshot.h"
#include "platform/com/class_factory.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/web/host/extension_registry.h"
#include "testing/registry_values.h"
#include "testing/server_registration.h"
#include "testing/test_home.h"

namespace {

// The build supplies this path, and it serves twice: as the file to load and as the text expected
// in the registry. The comparison keeps the case of value data, so the spelling here must equal
// the one registration writes.
const std::string kModule = TAVISKO_MODULE;

void Register() { RegisterServer(TKREGSVR_PROGRAM, kModule); }

void Unregister() { UnregisterServer(TKREGSVR_PROGRAM, kModule); }

// The module's own DllRegisterServer, called in this process.
HRESULT RegisterInProcess() {
  // RTLD_NOW resolves the symbols at load time, so an unresolved one ends here as E_FAIL rather
  // than in the middle of registration.
  void* module = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return E_FAIL;
  // An absent export gives a null pointer, which becomes E_FAIL instead of a call through null.
  // The module is closed only after the call has returned its plain HRESULT.
  auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  HRESULT hr = entry ? entry() : E_FAIL;
  dlclose(module);
  return hr;
}

// Key names and value names compare without case, as the registry does.
std::string Normalized(const std::string& line) {
  // A snapshot line is either a bare key, which is lowered whole, or "key | name = type:data",
  // which is lowered only up to the first " = ". So "HKCR\A | Name = 1:Text" becomes "hkcr\a |
  // name = 1:Text", and a difference in the data's case still counts.
  size_t names_end = line.find(" = ");
  std::string result = line;
  std::transform(result.begin(), result.begin() + (names_end == std::string::npos ? result.size() : names_end),
                 result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

// Lines that differ only in the case of their names fall together into one element here.
std::set<std::string> NormalizedSnapshot() {
  std::set<std::string> lines;
  for (const std::string& line : RegistrySnapshot()) lines.insert(Normalized(line));
  return lines;
}

// What registration is expected to write, as snapshot lines.
class ExpectedRegistry {
 public:
  // The snapshot has a line of its own for each key on the way down, so the parents are expected
  // too. For "HKCR\CLSID\{x}\ProgID" the search starts after the first backslash and adds
  // "HKCR\CLSID" and "HKCR\CLSID\{x}", then the full path. Shared parents may be added repeatedly
  // because the set keeps one of each.
  void Key(const std::string& key) {
    // The root itself is there before anything is written.
    for (size_t at = key.find('\\', key.find('\\') + 1); at != std::string::npos; at = key.find('\\', at + 1))
      lines_.insert(Normalized(key.substr(0, at)));
    lines_.insert(Normalized(key));
  }
  // Builds the line as the snapshot spells it: type 1 is REG_SZ, and the stored terminating zero
  // appears as a backslash and a 0. An empty name stands for the key's default value and leaves
  // two spaces before the equals sign.
  void Text(const std::string& key, const std::string& name, const std::string& text) {
    Key(key);
    lines_.insert(Normalized(key + " | " + name + " = 1:" + text + "\\0"));
  }
  // Type 3 is REG_BINARY; nothing follows the colon because the value has a length of zero.
  void EmptyBinary(const std::string& key, const std::string& name) {
    Key(key);
    lines_.insert(Normalized(key + " | " + name + " = 3:"));
  }
  // The ProgIDs and CLSID key of one class.
  void Class(const std::string& clsid, const std::string& prog_id, const std::string& independent,
             const std::string& name, const std::string& independent_name) {
    Text("HKCR\\" + prog_id, "", name);
    Text("HKCR\\" + prog_id + "\\CLSID", "", clsid);
    Text("HKCR\\" + independent, "", independent_name);
    Text("HKCR\\" + independent + "\\CLSID", "", clsid);
    // The version-independent ProgID leads to the versioned one through CurVer, while both name
    // the same CLSID.
    Text("HKCR\\" + independent + "\\CurVer", "", prog_id);
    const std::string key = "HKCR\\CLSID\\" + clsid;
    Text(key, "", name);
    Text(key + "\\ProgID", "", prog_id);
    Text(key + "\\VersionIndependentProgID", "", independent);
    // This key is expected without a default value, so it must not go through Text, which would
    // add a value line.
    Key(key + "\\Programmable");
    Text(key + "\\InprocServer32", "", kModule);
    Text(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    // The same library id is spelled out again in Expected(), so the two literals have to change
    // together.
    Text(key + "\\TypeLib", "", "{91D5A0E2-3F68-4B07-8E4C-C2B7F5190A63}");
  }
  const std::set<std::string>& lines() const { return lines_; }

 private:
  std::set<std::string> lines_;
};

// The ids are written out here instead of being taken from module_ids.h, so a constant changed
// there shows up as a difference in the snapshot.
ExpectedRegistry Expected() {
  const std::string helper = "{6A0E4F92-B17D-4C35-9E28-57D3A1C0B840}";
  const std::string options = "{6A0E4F92-B17D-4C35-9E28-57D3A1C0B841}";
  const std::string toolbar = "{D82B7C05-6E41-4A9F-A3D6-1F05E8B72C94}";
  const std::string side_panel = "{3B97E6A1-C40D-4E52-8B19-E4A7062D5F38}";
  const std::string libid = "{91D5A0E2-3F68-4B07-8E4C-C2B7F5190A63}";
  ExpectedRegistry e;
  e.EmptyBinary("HKLM\\Software\\Microsoft\\Internet Explorer\\Toolbar", toolbar);
  e.Key("HKCU\\Software\\Microsoft\\Internet Explorer\\Explorer Bars\\" + side_panel);

  e.Class(helper, "Tavisko.BHOTavisko.1", "Tavisko.BHOTavisko", "BHOTavisko Class", "BHOTavisko Class");
  // The helper is entered a second time below the machine's own Classes key, with a different
  // display name and without ProgIDs. That makes it the one class with two server paths to keep in
  // step.
  e.Text("HKLM\\SOFTWARE\\Microsoft\\Classes\\CLSID\\" + helper, "", "Tavisko BHO");
  e.Text("HKLM\\SOFTWARE\\Microsoft\\Classes\\CLSID\\" + helper + "\\InprocServer32", "", kModule);
  e.Text("HKLM\\SOFTWARE\\Microsoft\\Classes\\CLSID\\" + helper + "\\InprocServer32", "ThreadingModel", "Apartment");
  e.Key("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\" + helper);

  e.Class(options, "Tavisko.BHOTaviskoOptions.1", "Tavisko.BHOTaviskoOptions", "Tavisko! Options",
          "Tavisko! Options");
  const std::string item = "HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\" + options;
  e.Text(item, "MenuText", "Tavisko! Options...");
  e.Text(item, "MenuStatusBar", "Allows you to configure Tavisko!");
  e.Text(item, "MenuCustomize", "tools");
  // ClsidExtension holds the options class itself, while Clsid holds a different, fixed id.
  // Swapping the two would still write two well-formed values, and only the exact comparison would
  // notice.
  e.Text(item, "ClsidExtension", options);
  e.Text(item, "Clsid", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}");
  e.Text(item, "Default Visible", "Yes");

  // The two names differ for this class: the versioned ProgID and the CLSID key get the first, the
  // version-independent ProgID gets the second.
  e.Class(toolbar, "Tavisko.TBARTavisko.1", "Tavisko.TBARTavisko", "Tavisko! Surf Companion", "TBARTavisko Class");
  e.Class(side_panel, "Tavisko.VBANDTavisko.1", "Tavisko.VBANDTavisko", "Tavisko!", "Tavisko!");
  e.Key("HKCR\\CLSID\\" + side_panel + "\\Implemented Categories\\{00021493-0000-0000-C000-000000000046}");

  e.Text("HKCR\\TypeLib\\" + libid + "\\1.0", "", "TAVISKOLib");
  e.Text("HKCR\\TypeLib\\" + libid + "\\1.0\\0\\win32", "", kModule);
  // HELPDIR is the folder that holds the module, so a module at "/a/b/x.so" gives "/a/b".
  e.Text("HKCR\\TypeLib\\" + libid + "\\1.0\\HELPDIR", "", std::filesystem::path(kModule).parent_path().string());
  const struct {
    const char* iid;
    const char* name;
  } interfaces[] = {{"{F4C2093E-8D57-4A16-B6E0-3A91D7C45B02}", "IBHOTavisko"},
                    {"{0E7A5D38-29C1-4F84-A65B-C8F1037E2D96}", "IBHOTaviskoOptions"},
                    {"{8C13F6A0-D9E4-4B72-952F-6B0A4E81C3D7}", "ITBARTavisko"},
                    {"{B50E1C79-4A82-4D3E-B9F6-2D84C6A0E713}", "IVBANDTavisko"}};
  // Each interface points back to the library by id and version, and "1.0" has to match the
  // version key written below TypeLib above.
  for (const auto& itf : interfaces) {
    e.Text(std::string("HKCR\\Interface\\") + itf.iid, "", itf.name);
    e.Text(std::string("HKCR\\Interface\\") + itf.iid + "\\TypeLib", "", libid);
    e.Text(std::string("HKCR\\Interface\\") + itf.iid + "\\TypeLib", "Version", "1.0");
  }
  return e;
}

// std::set_difference needs both ranges sorted alike, which the sets provide. Lines that
// disappeared are not reported: {a, b} before and {b, c} after give {c}.
std::set<std::string> Added(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::set<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
  return added;
}

// The root lines are in both snapshots and so drop out of the difference. Names are compared in
// lower case because the expected paths spell the same key both "Software" and "SOFTWARE".
TEST(RegistrationTest, WritesEveryKeyAndValueAndNothingElse) {
  TestHome home;
  std::set<std::string> before = NormalizedSnapshot();
  Register();
  EXPECT_EQ(Added(before, NormalizedSnapshot()), Expected().lines());
}

TEST(RegistrationTest, RegisteringTwiceLeavesOneSet) {
  TestHome home;
  Register();
  // Taken before the leftovers are planted, so the last comparison holds only if the second
  // registration clears them and writes the rest back identically.
  std::set<std::string> once = RegistrySnapshot();
  // Leftovers of an older registration inside the classes' own keys.
  SetTextValue(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(CLSID_BHOTavisko) + "\\Stale", nullptr, "old");
  // Here and below the leftover is a value inside one of our keys. Writing the named values again
  // would not touch it; the key has to be deleted first.
  SetTextValue(HKEY_LOCAL_MACHINE, std::string(kExtensionsKey) + "\\" + GuidToString(CLSID_BHOTaviskoOptions), "Icon",
          "old.ico");
  SetTextValue(HKEY_LOCAL_MACHINE, std::string(kHelperObjectsKey) + "\\" + GuidToString(CLSID_BHOTavisko), "NoExplorer",
          "1");
  EXPECT_EQ(RegisterInProcess(), S_OK);
  EXPECT_EQ(RegistrySnapshot(), once);
}

TEST(RegistrationTest, UnregisteringRemovesExactlyWhatRegistrationWrote) {
  TestHome home;
  // Other programs' entries beside ours, in the same parents.
  HKEY toolbar = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kToolbarKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            &toolbar, nullptr),
            ERROR_SUCCESS);
  // A zero-length binary value, the same shape as our own toolbar entry, so removal has to go by
  // name.
  ASSERT_EQ(RegSetValueExA(toolbar, "{00000000-1111-2222-3333-444444444444}", 0, REG_BINARY, nullptr, 0),
            ERROR_SUCCESS);
  RegCloseKey(toolbar);
  SetTextValue(HKEY_LOCAL_MACHINE, std::string(kHelperObjectsKey) + "\\{00000000-1111-2222-3333-444444444445}", nullptr,
          "");
  SetTextValue(HKEY_LOCAL_MACHINE, std::string(kExtensionsKey) + "\\{00000000-1111-2222-3333-444444444446}", "MenuText",
          "Other...");
  SetTextValue(HKEY_CURRENT_USER, std::string(kExplorerBarsKey) + "\\{00000000-1111-2222-3333-444444444447}", nullptr,
          "");
  // This foreign class is in the category that our side panel is also entered in, so taking our
  // class out must leave the other's entry alone.
  SetTextValue(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444447}\\Implemented Categories\\" +
                                 GuidToString(CATID_InfoBand),
          nullptr, "");
  // Well-known parents exist before any extension is registered.
  SetTextValue(HKEY_CLASSES_ROOT, "Interface", nullptr, "");
  SetTextValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Classes\\CLSID", nullptr, "");
  // Another version of our type library.
  SetTextValue(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_TAVISKOLib) + "\\2.0", nullptr, "TAVISKOLib 2");
  // Parents that registration creates stay after removal, so they have to exist by now; one
  // created later would remain as an extra line and fail the final comparison.
  std::set<std::string> before = RegistrySnapshot();

  Register();
  // What the browser keeps below the side panel's key goes with it.
  SetTextValue(HKEY_CURRENT_USER, std::string(kExplorerBarsKey) + "\\" + GuidToString(CLSID_VBANDTavisko), "BarSize",
          "200");
  Unregister();
  EXPECT_EQ(RegistrySnapshot(), before);
}

// Nothing is planted here, so the parents checked below are those that registration itself had to
// create.
TEST(RegistrationTest, UnregisteringKeepsTheWellKnownParents) {
  TestHome home;
  Register();
  Unregister();
  for (const char* parent : {kToolbarKey, kHelperObjectsKey, kExtensionsKey, "SOFTWARE\\Microsoft\\Classes\\CLSID"})
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, parent)) << parent;
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kExplorerBarsKey));
  for (const char* parent : {"CLSID", "TypeLib", "Interface"}) EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, parent)) << parent;
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Tavisko.BHOTavisko"));
  // The library's key goes as well when no other version is left below it, unlike in the test
  // above.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_TAVISKOLib)));
}

TEST(RegistrationTest, TheBrowserFindsTheHelperToolbarExplorerBarAndMenuItem) {
  TestHome home;
  Register();
  RegisteredExtensions found = ReadRegisteredExtensions();
  EXPECT_EQ(found.helper_objects, std::vector<CLSID>{CLSID_BHOTavisko});
  EXPECT_EQ(found.toolbar_bands, std::vector<CLSID>{CLSID_TBARTavisko});
  // The size is asserted, not merely expected, because the next lines index the first element.
  ASSERT_EQ(found.explorer_bars.size(), 1u);
  EXPECT_EQ(found.explorer_bars[0].clsid, CLSID_VBANDTavisko);
  EXPECT_EQ(found.explorer_bars[0].name, "Tavisko!");
  ASSERT_EQ(found.tools_menu_items.size(), 1u);
  EXPECT_EQ(found.tools_menu_items[0].id, CLSID_BHOTaviskoOptions);
  EXPECT_EQ(found.tools_menu_items[0].text, "Tavisko! Options...");
  EXPECT_EQ(found.tools_menu_items[0].status_text, "Allows you to configure Tavisko!");
  EXPECT_EQ(found.tools_menu_items[0].command_class, CLSID_BHOTaviskoOptions);

  // The menu item's command object is created from the registered file, as the
  // browser creates it.
  ComPtr<IOleCommandTarget> command;
  ASSERT_EQ(CoCreateInstance(found.tools_menu_items[0].command_class, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IOleCommandTarget, command.ReceiveVoid()),
            S_OK);
  // Lets go of the command object before the classes are unregistered, and empties the pointer for
  // the second creation attempt below.
  command.Reset();

  Unregister();
  found = ReadRegisteredExtensions();
  EXPECT_TRUE(found.helper_objects.empty());
  EXPECT_TRUE(found.toolbar_bands.empty());
  EXPECT_TRUE(found.explorer_bars.empty());
  EXPECT_TRUE(found.tools_menu_items.empty());
  // The module file is still on disk, so this answer shows that creation depends on the registry
  // entries.
  EXPECT_EQ(CoCreateInstance(CLSID_BHOTaviskoOptions, nullptr, CLSCTX_INPROC_SERVER, IID_IOleCommandTarget,
                             command.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
}

// The classes' failures are the result; those of the toolbar value and the explorer
// bar key (which lives in the user's hive) are not.
TEST(RegistrationTest, OnlyFailuresOfTheClassesAreReported) {
  // Each pass has its own TestHome, so the file damaged in the first pass cannot affect the
  // second.
  for (const char* hive : {"machine.db", "user.db"}) {
    TestHome home;
    std::filesystem::create_directories(home.path() + "/registry");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // registration opens the file. The folder has to exist first, since the stream would not
    // create it.
    std::ofstream(home.path() + "/registry/" + hive) << "this is not a database";
    bool machine = std::string(hive) == "machine.db";

    EXPECT_EQ(RegisterInProcess(), machine ? HRESULT_FROM_WIN32(ERROR_BADDB) : S_OK) << hive;
    if (machine) {
      ProgramOutcome result = RunTkregsvr(TKREGSVR_PROGRAM, {kModule});
      EXPECT_EQ(result.status, 1);
      // ERROR_BADDB is 1009, or 0x3F1, which HRESULT_FROM_WIN32 turns into 0x800703F1.
      EXPECT_NE(result.out.find("0x800703F1"), std::string::npos) << result.out;
    } else {
      // With only the user's hive damaged, the class entries must still be complete. HELPDIR
      // belongs to the type library, which is registered last, so finding it shows that the run
      // reached its end.
      EXPECT_EQ(ClassServerPath(CLSID_VBANDTavisko, "InprocServer32"), kModule);
      EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_TAVISKOLib) + "\\1.0\\HELPDIR"));
    }
  }
}

}  // namespace
