// The extension as the browser sees it: loaded with dlopen, reached only through its
// exported entry points.
#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/interfaces.h"
#include "extension/core/module_ids.h"
#include "platform/com/class_factory.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "testing/test_home.h"

namespace {

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);
using PlainEntry = HRESULT (*)();

// Members initialise in declaration order, so the handle must stay first: both lookups read it. A
// failed load leaves the two entry points null instead of looking them up through a null handle.
struct Module {
  void* handle = dlopen(TAVISKO_MODULE, RTLD_NOW | RTLD_LOCAL);
  GetClassObjectEntry get_class_object =
      handle ? reinterpret_cast<GetClassObjectEntry>(dlsym(handle, "DllGetClassObject")) : nullptr;
  PlainEntry can_unload_now = handle ? reinterpret_cast<PlainEntry>(dlsym(handle, "DllCanUnloadNow")) : nullptr;
};

// Loaded once and kept, as the browser keeps it while it cannot be unloaded.
const Module& Loaded() {
  static Module module;
  return module;
}

// Checks the module's lock count around every test, so a leaked reference or lock is reported by
// the test that leaked it and not by a later one.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointers are asserted before the unload check, which calls through one of them.
    ASSERT_NE(Loaded().handle, nullptr) << dlerror();
    ASSERT_NE(Loaded().get_class_object, nullptr);
    ASSERT_NE(Loaded().can_unload_now, nullptr);
    // Every test starts and must end with nothing holding the module.
    ASSERT_EQ(CanUnloadNow(), S_OK);
  }
  // Runs after the test body has returned, so smart pointers local to the body have already given
  // up their references.
  void TearDown() override { EXPECT_EQ(CanUnloadNow(), S_OK); }

  static HRESULT CanUnloadNow() { return Loaded().can_unload_now(); }
  static ComPtr<IClassFactory> Factory(REFCLSID clsid) {
    ComPtr<IClassFactory> factory;
    // A failure here is recorded without ending the test, and the caller then gets whatever the
    // call left in the pointer.
    EXPECT_EQ(Loaded().get_class_object(clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    return factory;
  }
};

// The names of the defined symbols in the file's dynamic symbol table.
std::set<std::string> ExportedSymbols(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  // A file that cannot be opened reads as zero bytes and ends here with an empty set, which then
  // fails the comparison with the expected names.
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // For a symbol table section, sh_link is the index of the section holding its names.
    const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
    auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
    // The section size is in bytes: with 24-byte Elf64_Sym records, 240 bytes make 10 symbols.
    for (size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s) {
      int binding = ELF64_ST_BIND(symbols[s].st_info);
      // Undefined entries are imports from other libraries, and local ones cannot be reached
      // through dlsym. Weak definitions count, because they are exported just like global ones.
      if (symbols[s].st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      names.insert(strings + symbols[s].st_name);
    }
  }
  return names;
}

// Compares whole sets, so an additional export fails the test just as a missing one does.
TEST(ModuleFileTest, ExportsExactlyTheFourEntryPoints) {
  EXPECT_EQ(ExportedSymbols(TAVISKO_MODULE),
            (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                   "DllUnregisterServer"}));
}

TEST_F(ModuleTest, DllGetClassObjectServesTheFourClassesAndNoOther) {
  for (const CLSID& clsid : {CLSID_BHOTavisko, CLSID_BHOTaviskoOptions, CLSID_TBARTavisko, CLSID_VBANDTavisko}) {
    ComPtr<IClassFactory> first = Factory(clsid);
    ComPtr<IClassFactory> again = Factory(clsid);
    EXPECT_TRUE(first) << GuidToString(clsid);
    // Both references are alive at this point, so equal pointers mean one shared object and not an
    // address used again after a release.
    EXPECT_EQ(first, again) << "one cached factory per class";
  }
  EXPECT_NE(Factory(CLSID_BHOTavisko), Factory(CLSID_TBARTavisko));

  // Starts as a non-null address, so finding null afterwards proves that the call cleared it.
  void* out = &out;
  // An interface identifier stands in for a class identifier that is not in the table.
  EXPECT_EQ(Loaded().get_class_object(IID_IClassFactory, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = &out;
  // Here the class is found and its factory made; the refusal comes from the factory's own
  // QueryInterface.
  EXPECT_EQ(Loaded().get_class_object(CLSID_BHOTaviskoOptions, IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Loaded().get_class_object(CLSID_BHOTaviskoOptions, IID_IClassFactory, nullptr), E_POINTER);
}

// Covers each class with and without an outer object. The two bands accept one only when asked for
// IUnknown, while the other two refuse it even then.
TEST_F(ModuleTest, FactoriesFollowTheAggregationRules) {
  ComPtr<IClassFactory> outer_factory = Factory(CLSID_BHOTaviskoOptions);
  IUnknown* outer = outer_factory.Get();  // any object will do as the outer one
  const struct {
    const char* what;
    CLSID clsid;
    IUnknown* outer;
    const IID& iid;
    HRESULT expected;
  } cases[] = {
      {"helper object, aggregated", CLSID_BHOTavisko, outer, IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"options object, aggregated", CLSID_BHOTaviskoOptions, outer, IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"toolbar band, aggregated for another interface", CLSID_TBARTavisko, outer, IID_IDispatch,
       CLASS_E_NOAGGREGATION},
      {"side panel band, aggregated for another interface", CLSID_VBANDTavisko, outer, IID_IOleWindow,
       CLASS_E_NOAGGREGATION},
      {"toolbar band, aggregated for IUnknown", CLSID_TBARTavisko, outer, IID_IUnknown, S_OK},
      {"side panel band, aggregated for IUnknown", CLSID_VBANDTavisko, outer, IID_IUnknown, S_OK},
      {"helper object", CLSID_BHOTavisko, nullptr, IID_IUnknown, S_OK},
      {"helper object for an interface it lacks", CLSID_BHOTavisko, nullptr, IID_IDeskBand, E_NOINTERFACE},
      {"options object", CLSID_BHOTaviskoOptions, nullptr, IID_IOleCommandTarget, S_OK},
      {"options object for an interface it lacks", CLSID_BHOTaviskoOptions, nullptr, IID_IDispatch, E_NOINTERFACE},
  };
  for (const auto& c : cases) {
    void* object = &object;
    // The temporary factory lasts until the end of this statement; afterwards only the created
    // object, if there is one, keeps the module loaded.
    EXPECT_EQ(Factory(c.clsid)->CreateInstance(c.outer, c.iid, &object), c.expected) << c.what;
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(object, nullptr) << c.what;
      // Gives back the single reference CreateInstance handed out; without this the object would
      // live on and TearDown would fail.
      static_cast<IUnknown*>(object)->Release();
    } else {
      EXPECT_EQ(object, nullptr) << c.what;
    }
  }
  EXPECT_EQ(Factory(CLSID_BHOTaviskoOptions)->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ModuleTest, TheModuleStaysLoadedWhileAFactoryObjectOrLockIsHeld) {
  {
    ComPtr<IClassFactory> factory = Factory(CLSID_VBANDTavisko);
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "a factory held outside the module";
    // The cache holds one reference, so the first outside one makes two and takes the module lock.
    // This one only raises the count further, and dropping it returns to two, never reaching the
    // one at which the lock is released.
    ComPtr<IClassFactory> second = Factory(CLSID_VBANDTavisko);
    second.Reset();
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "one of two references released";
  }
  EXPECT_EQ(CanUnloadNow(), S_OK);

  ComPtr<IClassFactory> factory = Factory(CLSID_TBARTavisko);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // Three locks were held: one for the outside factory reference and two from LockServer. Dropping
  // the reference leaves two.
  factory.Reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE) << "two locks";
  // Any reference to the factory can undo the lock, since LockServer changes the module's count
  // and keeps nothing in the factory. The temporary's own lock comes and goes within the
  // statement.
  Factory(CLSID_TBARTavisko)->LockServer(FALSE);
  EXPECT_EQ(CanUnloadNow(), S_FALSE) << "one lock";
  Factory(CLSID_TBARTavisko)->LockServer(FALSE);
  EXPECT_EQ(CanUnloadNow(), S_OK);

  ComPtr<IOleCommandTarget> command;
  ASSERT_EQ(Factory(CLSID_BHOTaviskoOptions)->CreateInstance(nullptr, IID_IOleCommandTarget, command.ReceiveVoid()),
            S_OK);
  // The factory was a temporary and is gone, so the lock seen here is the one taken by the
  // object's constructor.
  EXPECT_EQ(CanUnloadNow(), S_FALSE) << "a live object";
  command.Reset();
  // A refused interface destroys the new object again, and with it its lock.
  void* refused = nullptr;
  // TearDown's unload check is what confirms that the refused object's lock was released.
  EXPECT_EQ(Factory(CLSID_BHOTaviskoOptions)->CreateInstance(nullptr, IID_IObjectWithSite, &refused), E_NOINTERFACE);
}

class OptionsObjectTest : public ModuleTest {
 protected:
  void SetUp() override {
    // The base check must come first: it requires a count of zero, and the object made next holds
    // a lock.
    ModuleTest::SetUp();
    ASSERT_EQ(Factory(CLSID_BHOTaviskoOptions)->CreateInstance(nullptr, IID_IOleCommandTarget, command_.ReceiveVoid()),
              S_OK);
  }
  void TearDown() override {
    // The fixture's members outlive TearDown, so the object has to be released by hand before the
    // base class checks the count.
    command_.Reset();
    ModuleTest::TearDown();
  }
  ComPtr<IOleCommandTarget> command_;
};

// COM identity rule: asking any interface of an object for IUnknown must give the same pointer,
// which is how clients tell whether two interfaces belong to one object.
TEST_F(OptionsObjectTest, AnswersItsThreeInterfacesWithOneIdentity) {
  ComPtr<IUnknown> identity = command_.As<IUnknown>();
  ComPtr<IBHOTaviskoOptions> options = command_.As<IBHOTaviskoOptions>();
  ASSERT_TRUE(identity);
  ASSERT_TRUE(options);
  EXPECT_EQ(options.As<IUnknown>(), identity);
  EXPECT_EQ(options.As<IOleCommandTarget>(), command_);
  EXPECT_FALSE(command_.As<IDispatch>());
  EXPECT_FALSE(command_.As<IObjectWithSite>());
}

TEST_F(OptionsObjectTest, QueryStatusReportsEveryCommandEnabled) {
  const GUID group = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // The cast gives both list elements the same type, which the loop needs to deduce its
  // initializer list.
  for (const GUID* command_group : {static_cast<const GUID*>(nullptr), &group}) {
    // The second command starts with a flag set, so the checks below show that the flags are
    // overwritten and not merely added to.
    OLECMD commands[2] = {{7, 0}, {42, OLECMDF_LATCHED}};
    EXPECT_EQ(command_->QueryStatus(command_group, 2, commands, nullptr), S_OK);
    EXPECT_EQ(commands[0].cmdf, OLECMDF_ENABLED);
    EXPECT_EQ(commands[1].cmdf, OLECMDF_ENABLED);
  }
  // A null array is refused only when the count is above zero.
  EXPECT_EQ(command_->QueryStatus(nullptr, 1, nullptr, nullptr), E_POINTER);
}

// Whatever the command, the sheet opens on its first page; Exec returns when it is
// closed, with the sheet's report (true: 1).
TEST_F(OptionsObjectTest, ExecOpensTheOptionsSheetOnItsFirstPage) {
  TestHome home;
  TestModalHandlers user;
  const GUID group = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  for (const GUID* command_group : {static_cast<const GUID*>(nullptr), &group}) {
    std::string shown;
    // The handler has to be in place before Exec, which does not return until the sheet is closed.
    // It captures the local string by reference, and that string outlives the call.
    user.WhenTitled("Tavisko! Advanced Settings", [&](const Automation& automation, HWND sheet) {
      shown = RenderWindow(sheet);
      automation.AnswerDialog(sheet, IDCANCEL);
    });
    // Cancelling the sheet still yields 1. The pairs tried are command 0 without a group and
    // command 99 with one, as Exec looks at neither.
    EXPECT_EQ(command_->Exec(command_group, command_group ? 99 : 0, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), 1);
    EXPECT_NE(shown.find("Tabs: [General] | Tavisko Database"), std::string::npos) << shown;
  }
}

}  // namespace
