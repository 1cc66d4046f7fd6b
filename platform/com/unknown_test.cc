#include "platform/com/unknown.h"

#include <gtest/gtest.h>

#include "platform/com/test_thing.h"

namespace {

// The object's count, read through the values AddRef and Release return.
ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(UnknownTest, QueryInterfaceRules) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  ITestThing* raw = thing.Get();
  ASSERT_EQ(Count(raw), 1u);

  // Every interface of the object, base interfaces included, answers; each success
  // adds a reference, and IUnknown is the same pointer whichever interface is asked.
  ComPtr<IUnknown> identity;
  ASSERT_EQ(thing->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
  EXPECT_EQ(Count(raw), 2u);
  for (const IID* iid : {&ITestThing::kIid, &IID_IDispatch, &IConnectionPointContainer::kIid}) {
    ComPtr<IUnknown> itf;
    ASSERT_EQ(thing->QueryInterface(*iid, itf.ReceiveVoid()), S_OK) << GuidToString(*iid);
    EXPECT_EQ(Count(raw), 3u);
    ComPtr<IUnknown> again;
    ASSERT_EQ(itf->QueryInterface(IID_IUnknown, again.ReceiveVoid()), S_OK);
    EXPECT_EQ(again.Get(), identity.Get());
  }
  EXPECT_EQ(static_cast<void*>(identity.Get()), static_cast<void*>(raw));

  // An interface it does not have: E_NOINTERFACE, a null pointer, no reference.
  void* none = &none;
  EXPECT_EQ(thing->QueryInterface(IClassFactory::kIid, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(thing->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(Count(raw), 2u);
}

TEST(UnknownTest, ComPtrHoldsExactlyOneReference) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  ITestThing* raw = thing.Get();
  {
    ComPtr<ITestThing> copy(thing);  // copy from a derived pointer type
    EXPECT_EQ(Count(raw), 2u);
    ComPtr<ITestThing> moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(Count(raw), 2u);
    ComPtr<ITestThing> assigned;
    assigned = moved;
    EXPECT_EQ(Count(raw), 3u);
    assigned = nullptr;
    EXPECT_EQ(Count(raw), 2u);
  }
  EXPECT_EQ(Count(raw), 1u);

  // A raw pointer gets a reference of its own; Attach and Detach move one.
  ComPtr<ITestThing> adding(raw);
  EXPECT_EQ(Count(raw), 2u);
  ITestThing* detached = adding.Detach();
  EXPECT_FALSE(adding);
  EXPECT_EQ(Count(raw), 2u);
  adding.Attach(detached);
  EXPECT_EQ(Count(raw), 2u);

  // Receive drops what was held before handing out the slot.
  ASSERT_EQ(raw->Clone(adding.Receive()), S_OK);
  EXPECT_EQ(Count(raw), 1u);
  EXPECT_NE(adding.Get(), raw);
  EXPECT_EQ(Count(adding.Get()), 1u);

  // As asks QueryInterface, giving null for an interface that is not there.
  ComPtr<IConnectionPointContainer> container = thing.As<IConnectionPointContainer>();
  ASSERT_TRUE(container);
  EXPECT_EQ(Count(raw), 2u);
  EXPECT_FALSE(thing.As<IClassFactory>());
  EXPECT_FALSE(ComPtr<ITestThing>().As<IDispatch>());
}

}  // namespace
