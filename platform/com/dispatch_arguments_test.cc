/*
 * Checks the DISPPARAMS that DispatchArguments builds for a late-bound call. Chained Add,
 * AddReference and AddBorrowed calls take the arguments in declaration order, and Get yields them
 * the other way round, as IDispatch::Invoke expects them. Three questions are asked of the result:
 * where each argument lands, who owns its string or interface, and whether a property put names
 * its value. The last test hands the built arguments to a TestThing's Invoke, so that layout and
 * conversion are tried together.
 */
#include "platform/com/dispatch.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/test_thing.h"

namespace {

using namespace std::string_view_literals;

// Release returns the count that is left, so the pair reads an object's reference count without
// changing it.
ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(DispatchArgumentsTest, ArgumentsGoLastFirstWithoutNames) {
  int32_t slot = 0;
  DispatchArguments args;
  args.Add(Variant("first"sv)).Add(Variant(int32_t{2})).AddReference(&slot);
  DISPPARAMS* params = args.Get();
  ASSERT_EQ(params->cArgs, 3u);
  EXPECT_EQ(params->cNamedArgs, 0u);
  EXPECT_EQ(params->rgdispidNamedArgs, nullptr);
  EXPECT_EQ(params->rgvarg[0].vt, VT_BYREF | VT_I4);
  EXPECT_EQ(params->rgvarg[0].plVal, &slot);
  EXPECT_EQ(params->rgvarg[1].vt, VT_I4);
  EXPECT_EQ(params->rgvarg[1].lVal, 2);
  ASSERT_EQ(params->rgvarg[2].vt, VT_BSTR);
  EXPECT_EQ(BstrView(params->rgvarg[2].bstrVal), u"first"sv);

  // With nothing added the array pointer is null as well as the count zero.
  DispatchArguments none;
  EXPECT_EQ(none.Get()->cArgs, 0u);
  EXPECT_EQ(none.Get()->rgvarg, nullptr);
  EXPECT_EQ(none.NamePropertyPut().Get()->cNamedArgs, 0u) << "no value to name";
}

TEST(DispatchArgumentsTest, ManyArgumentsKeepTheirOrderAndOwners) {
  // More arguments than the builder first makes room for; the strings it owns are freed
  // once (the leak checker fails the run otherwise), the lent one is left alone.
  BStr lent(u"lent"sv);
  VARIANT borrowed;
  VariantInit(&borrowed);
  borrowed.vt = VT_BSTR;
  borrowed.bstrVal = lent.Get();
  constexpr int32_t kCount = 11;
  DispatchArguments args;
  for (int32_t i = 0; i < kCount; ++i) {
    // 5 is odd, so without this branch it would be an owned string; the lent one thus sits between
    // owned values on both sides.
    if (i == 5) args.AddBorrowed(borrowed);
    else if (i % 2 == 0) args.Add(Variant(i));
    else args.Add(Variant(std::to_string(i)));
  }
  DISPPARAMS* params = args.Get();
  ASSERT_EQ(params->cArgs, static_cast<UINT>(kCount));
  for (int32_t i = 0; i < kCount; ++i) {
    // Parameter 0 is at rgvarg[10] and parameter 10 at rgvarg[0].
    const VARIANT& arg = params->rgvarg[kCount - 1 - i];  // parameter i
    if (i == 5) {
      // Compares addresses, not text: a copied string would fail here.
      EXPECT_EQ(arg.bstrVal, lent.Get());
    } else if (i % 2 == 0) {
      ASSERT_EQ(arg.vt, VT_I4) << i;
      EXPECT_EQ(arg.lVal, i);
    } else {
      ASSERT_EQ(arg.vt, VT_BSTR) << i;
      EXPECT_EQ(BstrView(arg.bstrVal), Utf8ToUtf16(std::to_string(i))) << i;
    }
  }
}

TEST(DispatchArgumentsTest, APutNamesItsValue) {
  DispatchArguments args;
  args.Add(Variant(int32_t{4})).Add(Variant("value"sv)).NamePropertyPut();
  DISPPARAMS* params = args.Get();
  ASSERT_EQ(params->cArgs, 2u);
  ASSERT_EQ(params->cNamedArgs, 1u);
  EXPECT_EQ(params->rgdispidNamedArgs[0], DISPID_PROPERTYPUT);
  EXPECT_EQ(params->rgvarg[0].vt, VT_BSTR) << "the named value is the last argument";
}

TEST(DispatchArgumentsTest, OwnedValuesAreFreedAndBorrowedOnesLeftAlone) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  ITestThing* raw = thing.Get();
  BStr lent(u"lent"sv);
  {
    VARIANT borrowed;
    VariantInit(&borrowed);
    borrowed.vt = VT_DISPATCH;
    borrowed.pdispVal = raw;  // no reference of its own
    VARIANT borrowed_text;
    VariantInit(&borrowed_text);
    borrowed_text.vt = VT_BSTR;
    borrowed_text.bstrVal = lent.Get();

    DispatchArguments args;
    args.Add(Variant(static_cast<IDispatch*>(raw))).AddBorrowed(borrowed).AddBorrowed(borrowed_text);
    // One reference is `thing`'s own, the other belongs to the Variant passed to Add.
    EXPECT_EQ(Count(raw), 2u) << "the owned value holds one reference, the borrowed one none";
    EXPECT_EQ(args.Get()->rgvarg[1].pdispVal, raw);
    EXPECT_EQ(args.Get()->rgvarg[0].bstrVal, lent.Get()) << "a borrowed string is not copied";
  }
  // The inner scope has ended, so the builder is gone and must have given back exactly the one
  // reference it owned.
  EXPECT_EQ(Count(raw), 1u);
  EXPECT_EQ(lent.View(), u"lent"sv) << "the borrowed string is still the lender's";
}

// The builder's arguments as a real object's Invoke reads them: parameters in order, out
// values written through the references.
TEST(DispatchArgumentsTest, AnObjectSeesTheParametersInOrder) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  int32_t value = 6;
  uint32_t calls = 0;
  DispatchArguments scale;
  // In rgvarg the factor 7 is at [2], &value at [1] and &calls at [0]; the method multiplies the
  // value in place, 6 * 7 = 42.
  scale.Add(Variant(int32_t{7})).AddReference(&value).AddReference(&calls);
  ASSERT_EQ(thing->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, scale.Get(), nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(calls, 1u);

  // [in,out] string: the old one goes to the callee, which frees it and writes the new one.
  BSTR text = SysAllocString(u"head");
  DispatchArguments append;
  append.Add(Variant(u", tail"sv)).AddReference(&text);
  ASSERT_EQ(thing->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, append.Get(), nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(BstrView(text), u"head, tail"sv);

  // The same arguments the other way round do not fit the parameters.
  DispatchArguments swapped;
  // 99 is no index of a two-argument call, so the 0 expected below must have been written by
  // Invoke.
  UINT arg_err = 99;
  // The by-reference string passes as the [in] parameter, so the refusal comes only at the second
  // one. The method is not reached and `text` stays valid for SysFreeString.
  swapped.AddReference(&text).Add(Variant(u", tail"sv));
  EXPECT_EQ(thing->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, swapped.Get(), nullptr, nullptr, &arg_err),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(arg_err, 0u) << "the [in,out] string, given by value, is the last parameter and the first argument";
  SysFreeString(text);
}

}  // namespace
