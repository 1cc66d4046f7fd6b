/*
 * Tests the class factory template, the class-object table and in-process activation through the
 * registry, using TestThing as the sample class. The first test drives a factory directly; the
 * others share a fixture that registers its factory, looks it up and revokes it again. Reference
 * counts are compared before and after to show who holds the object. Each registration made is
 * revoked in the same test, because the table belongs to the process and outlives the fixture.
 */
#include "platform/com/class_factory.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/com/test_thing.h"
#include "platform/com/type_library.h"
#include "testing/test_home.h"

namespace {

using namespace std::string_view_literals;

// Release returns the count that remains, so an AddRef and Release pair reads it without changing
// it.
ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Receive lets GetName write straight into the BStr, which then owns and frees the string.
std::u16string NameOf(ITestThing* thing) {
  BStr name;
  EXPECT_EQ(thing->GetName(name.Receive()), S_OK);
  return std::u16string(name.View());
}

TEST(ClassFactoryTest, CreatesObjectsAndRefusesAggregation) {
  ServerLockCount locks;
  ComPtr<IClassFactory> factory = MakeComObject<ClassFactory<TestThing>>(locks);
  ComPtr<ITestThing> first;
  ASSERT_EQ(factory->CreateInstance(nullptr, ITestThing::kIid, first.ReceiveVoid()), S_OK);
  // The reference the new object was made with is already gone; only the one from QueryInterface
  // is left.
  EXPECT_EQ(Count(first.Get()), 1u);
  ComPtr<ITestThing> second;
  ASSERT_EQ(factory->CreateInstance(nullptr, ITestThing::kIid, second.ReceiveVoid()), S_OK);
  EXPECT_NE(first.Get(), second.Get());

  // Starts as a non-null pointer, so the null checks below prove that a failing call cleared it.
  void* out = &out;
  EXPECT_EQ(factory->CreateInstance(first.Get(), ITestThing::kIid, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::kIid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(locks.Count(), 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(locks.Count(), 1);
}

class ClassObjectTest : public testing::Test {
 protected:
  TestHome home_;  // activation may look in the registry
  // Must stay above factory_, which keeps a reference to it: members are destroyed in reverse
  // order, so the factory goes first.
  ServerLockCount locks_;
  ComPtr<IClassFactory> factory_ = MakeComObject<ClassFactory<TestThing>>(locks_);
};

TEST_F(ClassObjectTest, RegisteredObjectIsFoundUntilRevoked) {
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_TestThing, factory_.Get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  // One reference is the fixture's and one the table's.
  EXPECT_EQ(Count(factory_.Get()), 2u);

  // Found from this process for a matching context, as often as asked.
  for (int i = 0; i < 2; ++i) {
    ComPtr<ITestThing> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, ITestThing::kIid, thing.ReceiveVoid()),
              S_OK);
    EXPECT_EQ(NameOf(thing.Get()), u"thing");
  }
  ComPtr<IClassFactory> same;
  // The request names several contexts, and the local-server bit it shares with the registration
  // is enough to match.
  ASSERT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_SERVER, nullptr, IID_IClassFactory, same.ReceiveVoid()), S_OK);
  EXPECT_EQ(same.Get(), factory_.Get());
  // Gives back the extra reference, so that the count after the revocation can be exactly 1.
  same = nullptr;
  // An in-process request does not see a local-server registration, and the registry
  // of this fresh home knows no such class.
  void* out = &out;
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);

  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(Count(factory_.Get()), 1u);
  // The entry is gone, so the same cookie is now unknown and nothing is released a second time.
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  // No activator for other processes is installed: nothing pretends to find one.
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, ITestThing::kIid, &out),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ClassObjectTest, SuspendedUntilResumedAndSingleUseOnce) {
  DWORD suspended = 0;
  // The flags are 1 | 4 = 5: hidden at first, and not used up by the lookup that follows the
  // resume.
  ASSERT_EQ(CoRegisterClassObject(CLSID_TestThing, factory_.Get(), CLSCTX_LOCAL_SERVER,
                                  REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &suspended),
            S_OK);
  void* out = nullptr;
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, &out),
            REGDB_E_CLASSNOTREG);
  ASSERT_EQ(CoResumeClassObjects(), S_OK);
  ASSERT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  ASSERT_EQ(CoRevokeClassObject(suspended), S_OK);

  DWORD single = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_TestThing, factory_.Get(), CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &single),
            S_OK);
  ASSERT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  // The first lookup marked the entry as used. It is skipped here, and the search then finds no
  // server in the registry either.
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            REGDB_E_CLASSNOTREG);
  // A used entry is still in the table, so its cookie stays valid and revoking it releases the
  // table's reference.
  ASSERT_EQ(CoRevokeClassObject(single), S_OK);

  // A non-zero start value shows that the refused registration resets the cookie to 0.
  DWORD cookie = 9;
  EXPECT_EQ(CoRegisterClassObject(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            E_INVALIDARG);
  EXPECT_EQ(cookie, 0u);
  // Back to the fixture's own reference: neither the revoked entries nor the refused call left one
  // behind.
  EXPECT_EQ(Count(factory_.Get()), 1u);
}

TEST_F(ClassObjectTest, InprocServerIsLoadedThroughTheRegistry) {
  // Nothing is registered in the process's table here, so the lookup has to go through the
  // InprocServer32 path that this entry writes.
  ClassRegistration entry{.clsid = CLSID_TestThing, .name = "TestThing Class", .inproc_server = TKCOM_TEST_MODULE,
                          .threading_model = "Apartment"};
  ASSERT_EQ(RegisterClassEntries(entry), S_OK);

  ComPtr<ITestThing> thing;
  ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, ITestThing::kIid, thing.ReceiveVoid()),
            S_OK);
  EXPECT_EQ(NameOf(thing.Get()), u"thing");
  // The object from the library works through Invoke too.
  VARIANT name;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ASSERT_EQ(thing->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &none, &name, nullptr, nullptr), S_OK);
  EXPECT_EQ(BstrView(name.bstrVal), u"thing"sv);
  // The returned string belongs to the caller, and clearing the variant frees it.
  VariantClear(&name);

  // The library's own refusals come through.
  void* out = nullptr;
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, ITestThing::kIid, &out), E_NOINTERFACE);

  // A path that does not load, and a library without the entry point.
  entry.inproc_server = "/nonexistent/libnothing.so";
  ASSERT_EQ(RegisterClassEntries(entry), S_OK);
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            CO_E_DLLNOTFOUND);
  // The C library loads but exports no DllGetClassObject, which separates this error from the load
  // failure above.
  entry.inproc_server = "libc.so.6";
  ASSERT_EQ(RegisterClassEntries(entry), S_OK);
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            CO_E_ERRORINDLL);
  // With the entries removed ClassServerPath returns "", so the answer changes from a library
  // error to class not registered.
  ASSERT_EQ(UnregisterClassEntries(entry), S_OK);
  EXPECT_EQ(CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
