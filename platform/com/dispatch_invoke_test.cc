/*
 * Drives DispatchInvoke, mostly through TestThing's Invoke, and the name lookup of its type
 * information. The helpers In, Ref and Call build raw VARIANTs by hand, so the tests also cover
 * forms that a well-behaved caller would not send. Reference counts and string contents are
 * compared after the calls to show who owns what. Two tests call DispatchInvoke directly with
 * descriptions of their own, for adapters that do not fit and for methods that throw.
 */
#include "platform/com/dispatch_invoke.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/test_thing.h"

namespace {

using namespace std::string_view_literals;

// Reads the reference count through the value Release returns, leaving it unchanged.
ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Variants that point at the test's own values and own nothing.
VARIANT Make(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}
// Each helper stores the bare pointer or number: no string is copied and no reference added. What
// a variant points at must therefore outlive the call, and the variant must not be cleared.
VARIANT In(BSTR text) { VARIANT v = Make(VT_BSTR); v.bstrVal = text; return v; }
VARIANT In(int32_t n) { VARIANT v = Make(VT_I4); v.lVal = n; return v; }
VARIANT InUnsigned(uint32_t n) { VARIANT v = Make(VT_UI4); v.ulVal = n; return v; }
VARIANT In(IDispatch* p) { VARIANT v = Make(VT_DISPATCH); v.pdispVal = p; return v; }
// A name of its own lets a test send an object as VT_UNKNOWN even when it is an IDispatch too.
VARIANT InUnknown(IUnknown* p) { VARIANT v = Make(VT_UNKNOWN); v.punkVal = p; return v; }
VARIANT Ref(BSTR* p) { VARIANT v = Make(VT_BYREF | VT_BSTR); v.pbstrVal = p; return v; }
VARIANT Ref(int32_t* p) { VARIANT v = Make(VT_BYREF | VT_I4); v.plVal = p; return v; }
VARIANT Ref(uint32_t* p) { VARIANT v = Make(VT_BYREF | VT_UI4); v.pulVal = p; return v; }
// Serves for an argument wrapped in another variant, which DispatchInvoke looks through.
VARIANT Ref(VARIANT* p) { VARIANT v = Make(VT_BYREF | VT_VARIANT); v.pvarVal = p; return v; }
VARIANT Ref(IDispatch** p) { VARIANT v = Make(VT_BYREF | VT_DISPATCH); v.ppdispVal = p; return v; }
VARIANT Missing() { VARIANT v = Make(VT_ERROR); v.scode = DISP_E_PARAMNOTFOUND; return v; }

// Invoke with `args` in declaration order (reversed here, as automation passes them).
HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr,
             UINT* arg_err = nullptr, WORD flags = DISPATCH_METHOD) {
  // A named local, because `params` points into it for the whole of Invoke.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // The fields are the arguments, the names of named arguments, the argument count and the named
  // count.
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, arg_err);
}

class DispatchInvokeTest : public testing::Test {
 protected:
  ComPtr<TestThing> thing_ = MakeComObject<TestThing>();
  // Borrowed from `thing_`, which has to be declared first so that it is initialised first.
  IDispatch* dispatch_ = thing_.Get();
};

TEST_F(DispatchInvokeTest, BstrInOutAndInOut) {
  BStr text(u"hello");
  BStr copy;
  ASSERT_EQ(Call(dispatch_, 1, {In(text.Get()), Ref(copy.Receive())}), S_OK);
  EXPECT_EQ(copy.View(), u"hello"sv);
  // Equal text at another address: the method made a string for the receiver instead of handing
  // back the caller's.
  EXPECT_NE(copy.Get(), text.Get());

  // A null string stays the absent string.
  ASSERT_EQ(Call(dispatch_, 1, {In(BSTR{nullptr}), Ref(copy.Receive())}), S_OK);
  EXPECT_TRUE(copy.IsNull());

  // [in,out]: the method frees the old string (LeakSanitizer would see it kept) and
  // writes a new one.
  BSTR joined = SysAllocString(u"ab");
  BStr suffix(u"cd");
  ASSERT_EQ(Call(dispatch_, 2, {In(suffix.Get()), Ref(&joined)}), S_OK);
  EXPECT_EQ(BstrView(joined), u"abcd"sv);
  SysFreeString(joined);
}

TEST_F(DispatchInvokeTest, IntegersInOutAndInOut) {
  int32_t value = 6;
  uint32_t calls = 0;
  // `value` carries over from call to call: 6 * 7 = 42, then * -1 = -42, * 2 = -84 and * 3 = -252.
  // `calls` goes up by one each time and ends at 4.
  ASSERT_EQ(Call(dispatch_, 3, {In(7), Ref(&value), Ref(&calls)}), S_OK);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(calls, 1u);

  // An [in] argument may come by reference, directly or inside a variant, and as UI4.
  int32_t factor = -1;
  ASSERT_EQ(Call(dispatch_, 3, {Ref(&factor), Ref(&value), Ref(&calls)}), S_OK);
  EXPECT_EQ(value, -42);
  // Ref(&inner) is VT_BYREF | VT_VARIANT around a VT_I4, so the type check has to see the inner
  // variant.
  VARIANT inner = In(2);
  ASSERT_EQ(Call(dispatch_, 3, {Ref(&inner), Ref(&value), Ref(&calls)}), S_OK);
  EXPECT_EQ(value, -84);
  ASSERT_EQ(Call(dispatch_, 3, {InUnsigned(3), Ref(&value), Ref(&calls)}), S_OK);
  EXPECT_EQ(value, -252);
  EXPECT_EQ(calls, 4u);
}

TEST_F(DispatchInvokeTest, InterfaceParameters) {
  ComPtr<TestThing> other = MakeComObject<TestThing>(u"other");
  ComPtr<TestThing> old = MakeComObject<TestThing>(u"old");
  ITestThing* other_raw = other.Get();
  ITestThing* old_raw = old.Get();

  // [in,out]: the caller's reference on the old value goes, the new one comes with one.
  IDispatch* held = ComPtr<ITestThing>(old).Detach();
  // One reference is `old`'s, the other was detached into `held`, which now owns it as a caller's
  // [in,out] variable does.
  ASSERT_EQ(Count(old_raw), 2u);
  ASSERT_EQ(Call(dispatch_, 4, {In(static_cast<IDispatch*>(other_raw)), Ref(&held)}), S_OK);
  EXPECT_EQ(held, static_cast<IDispatch*>(other_raw));
  EXPECT_EQ(Count(old_raw), 1u);
  // `other` and `held` have one each; the reference taken to convert the argument is already gone.
  EXPECT_EQ(Count(other_raw), 2u);

  // An [in] interface given as VT_UNKNOWN is asked for the described interface; null
  // passes as null.
  ASSERT_EQ(Call(dispatch_, 4, {InUnknown(old_raw), Ref(&held)}), S_OK);
  EXPECT_EQ(held, static_cast<IDispatch*>(old_raw));
  EXPECT_EQ(Count(other_raw), 1u);
  // The cast picks the overload: a bare nullptr would fit both In(BSTR) and In(IDispatch*).
  ASSERT_EQ(Call(dispatch_, 4, {In(static_cast<IDispatch*>(nullptr)), Ref(&held)}), S_OK);
  EXPECT_EQ(held, nullptr);
  // Writing null still releases the value it replaces, leaving only the reference of `old`.
  EXPECT_EQ(Count(old_raw), 1u);

  // [out]: a new object with the one reference its receiver owns.
  IDispatch* copy = nullptr;
  ASSERT_EQ(Call(dispatch_, 5, {Ref(&copy)}), S_OK);
  ASSERT_NE(copy, nullptr);
  // Left uninitialised on purpose: DispatchInvoke overwrites the result variant without clearing
  // it first.
  VARIANT name;
  ASSERT_EQ(Call(copy, 6, {}, &name), S_OK);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(BstrView(name.bstrVal), u"thing copy"sv);
  // The result was moved into `name`, so the caller has to free it.
  VariantClear(&name);
  // A return of 0 means that this was the last reference, so neither the method nor the write-back
  // kept an extra one.
  EXPECT_EQ(copy->Release(), 0u);
}

TEST_F(DispatchInvokeTest, ResultAndPropertyGet) {
  VARIANT name;
  // DISPID 6 also answers to DISPATCH_METHOD, as the previous test calls it; either flag is
  // enough.
  ASSERT_EQ(Call(dispatch_, 6, {}, &name, nullptr, DISPATCH_PROPERTYGET), S_OK);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(BstrView(name.bstrVal), u"thing"sv);
  VariantClear(&name);
  // No place for the result: it is freed (LeakSanitizer watches).
  EXPECT_EQ(Call(dispatch_, 6, {}), S_OK);
}

TEST_F(DispatchInvokeTest, RefusedCalls) {
  BStr text(u"t");
  BSTR out = nullptr;
  int32_t value = 5;
  uint32_t calls = 0;
  struct Case {
    const char* what;
    DISPID id;
    WORD flags;
    // These variants point at the locals above, which is how the checks after the loop can tell
    // that nothing was written.
    std::vector<VARIANT> args;
    HRESULT expected;
    UINT arg_err;  // rgvarg index, or ~0u when not set
  };
  // The index counts from the last argument: a bad first parameter is 1 in a call with two
  // arguments and 2 in one with three. In the last case the conversion succeeds and the method
  // itself returns E_POINTER, so no index is set.
  std::vector<Case> cases = {
      {"unknown DISPID", 7, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, ~0u},
      {"property put", 1, DISPATCH_PROPERTYPUT, {In(text.Get()), Ref(&out)}, DISP_E_MEMBERNOTFOUND, ~0u},
      {"too few", 1, DISPATCH_METHOD, {In(text.Get())}, DISP_E_BADPARAMCOUNT, ~0u},
      {"too many", 1, DISPATCH_METHOD, {In(text.Get()), Ref(&out), Ref(&out)}, DISP_E_BADPARAMCOUNT, ~0u},
      {"number for a string", 1, DISPATCH_METHOD, {In(3), Ref(&out)}, DISP_E_TYPEMISMATCH, 1},
      {"out by value", 1, DISPATCH_METHOD, {In(text.Get()), In(text.Get())}, DISP_E_TYPEMISMATCH, 0},
      {"out of another type", 1, DISPATCH_METHOD, {In(text.Get()), Ref(&value)}, DISP_E_TYPEMISMATCH, 0},
      {"left out", 3, DISPATCH_METHOD, {Missing(), Ref(&value), Ref(&calls)}, DISP_E_PARAMNOTOPTIONAL, 2},
      {"UI4 too big for I4", 3, DISPATCH_METHOD, {InUnsigned(0x80000000u), Ref(&value), Ref(&calls)},
       DISP_E_TYPEMISMATCH, 2},
      {"string for [in,out] I4", 3, DISPATCH_METHOD, {In(2), Ref(&out), Ref(&calls)}, DISP_E_TYPEMISMATCH, 1},
      {"null out reference reaches the method", 1, DISPATCH_METHOD,
       {In(text.Get()), Ref(static_cast<BSTR*>(nullptr))}, E_POINTER, ~0u},
  };
  for (Case& c : cases) {
    // Starts at a value that no index takes, so an untouched arg_err can be told from index 0.
    UINT arg_err = ~0u;
    EXPECT_EQ(Call(dispatch_, c.id, c.args, nullptr, &arg_err, c.flags), c.expected) << c.what;
    EXPECT_EQ(arg_err, c.arg_err) << c.what;
  }
  // Nothing was written or counted by the refused calls.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(calls, 0u);

  // The calls below have more than one fault each, which pins down the order of the checks. This
  // one has no arguments for a method with two parameters, yet the interface ID is what gets
  // reported.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dispatch_->Invoke(1, ITestThing::kIid, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  // The DISPID is checked before the null DISPPARAMS, so E_INVALIDARG also shows that 8 is a
  // described method.
  EXPECT_EQ(dispatch_->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  VARIANT arg = In(text.Get());
  DISPID named = 0;
  // One argument is also too few for method 1, but the named argument is noticed first.
  DISPPARAMS with_name{&arg, &named, 1, 1};
  EXPECT_EQ(dispatch_->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &with_name, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
}

// An object that is a dispatch interface but not ITestThing.
class OtherDispatch final : public ComObject<ITestEvents> {
 public:
  // Stubs are enough, as converting an argument calls only QueryInterface and Release on the
  // object.
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
};

TEST_F(DispatchInvokeTest, WrongInterfaceIsATypeMismatchAndKeepsNoReference) {
  ComPtr<OtherDispatch> other = MakeComObject<OtherDispatch>();
  ComPtr<TestThing> kept = MakeComObject<TestThing>();
  IDispatch* held = ComPtr<ITestThing>(kept).Detach();
  UINT arg_err = ~0u;
  // The object is a valid IDispatch, so its VARTYPE is accepted; it is the query for the described
  // interface that fails. The first of two parameters is at index 1.
  EXPECT_EQ(Call(dispatch_, 4, {In(other.Get()), Ref(&held)}, nullptr, &arg_err), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(arg_err, 1u);
  // A failed query leaves no reference behind.
  EXPECT_EQ(Count(other.Get()), 1u);
  // As the old value of an [in,out] interface it is refused too, and left in place.
  IDispatch* wrong = other.Get();
  // Here the first argument converts and takes a reference, then the second is refused at index 0,
  // so the call ends with a slot that still has something to release.
  EXPECT_EQ(Call(dispatch_, 4, {In(held), Ref(&wrong)}, nullptr, &arg_err), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(arg_err, 0u);
  EXPECT_EQ(wrong, other.Get());
  EXPECT_EQ(Count(other.Get()), 1u);
  // Gives back the reference detached above. Neither refused call replaced `held`.
  held->Release();
}

TEST_F(DispatchInvokeTest, AdaptersThatDoNotFitTheDescriptionAreRefused) {
  // Echo described as taking a number: the adapter's BSTR parameter does not fit.
  static constexpr ParameterDescription kWrongEcho[] = {{"text", ValueKind::kI4, Direction::kIn},
                                                 {"copy", ValueKind::kBstr, Direction::kOut}};
  static constexpr MethodDescription kWrongMethods[] = {{"Echo", 1, kWrongEcho}};
  static constexpr InterfaceDescription kWrong{"ITestThing", ITestThing::kIid, kWrongMethods};
  // One adapter for one method, so the table sizes agree in the first call and only the shapes can
  // differ.
  static constexpr MethodAdapter kEchoOnly[] = {Adapt<&ITestThing::Echo>()};
  BSTR out = nullptr;
  // Already in rgvarg order, last parameter first. The values suit the wrong description, a number
  // in and a string out, so only the adapter can be the reason for the refusal.
  VARIANT args[] = {Ref(&out), In(4)};
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(DispatchInvoke(kWrong, kEchoOnly, static_cast<ITestThing*>(thing_.Get()), 1, IID_NULL,
                           DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
  // So is a table with fewer adapters than methods.
  EXPECT_EQ(DispatchInvoke(kTestThingDescription, kEchoOnly, static_cast<ITestThing*>(thing_.Get()), 1,
                           IID_NULL, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
  // Still null, as the adapter was not run in either call.
  EXPECT_EQ(out, nullptr);
}

// A method that throws ends only its call: Invoke returns a failure and lets go of
// the references it took for the arguments.
TEST(DispatchInvokeExceptionTest, AnExceptionBecomesAFailure) {
  // Not a COM object: DispatchInvoke passes `object` on as void* and the adapter casts it back to
  // the class of the member function. The pointer given must therefore be exactly a Thrower*.
  struct Thrower {
    std::function<void()> fail;
    HRESULT Hold(IUnknown*) {
      fail();
      return S_OK;
    }
  };
  static constexpr ParameterDescription kHold[] = {{"held", ValueKind::kUnknown, Direction::kIn}};
  static constexpr MethodDescription kMethods[] = {{"Hold", 1, kHold}};
  static constexpr InterfaceDescription kThrower{"IThrower", ITestThing::kIid, kMethods};
  static constexpr MethodAdapter kAdapters[] = {Adapt<&Thrower::Hold>()};
  const struct {
    const char* what;
    std::function<void()> fail;
    HRESULT expected;
    HRESULT scode;  // in the EXCEPINFO, which starts as S_FALSE
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, S_FALSE},
      {"another exception", [] { throw std::runtime_error("broken"); }, DISP_E_EXCEPTION, E_UNEXPECTED},
  };
  ComPtr<TestThing> argument = MakeComObject<TestThing>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Thrower thrower{c.fail};
    // Sent as VT_DISPATCH for a parameter described as kUnknown, which is accepted; the conversion
    // takes the reference that the throw must not leak.
    VARIANT args[] = {In(argument.Get())};
    DISPPARAMS params{args, nullptr, 1, 0};
    EXCEPINFO info{};
    // A marker: it survives the out-of-memory case, where the EXCEPINFO is not touched, and is
    // replaced by E_UNEXPECTED in the other.
    info.scode = S_FALSE;
    EXPECT_EQ(DispatchInvoke(kThrower, kAdapters, &thrower, 1, IID_NULL, DISPATCH_METHOD, &params, nullptr, &info,
                             nullptr),
              c.expected);
    EXPECT_EQ(info.scode, c.scode);
    // Unwinding through InvokeAdapter destroys the slots, which leaves `argument` as the sole
    // owner.
    EXPECT_EQ(Count(static_cast<ITestThing*>(argument.Get())), 1u) << "the call's reference is released";
  }
}

TEST(TypeInfoTest, NamesAreFoundCaseInsensitively) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(thing->GetTypeInfo(0, 0, info.Receive()), S_OK);
  EXPECT_EQ(info->GetDescription().name, "ITestThing"sv);
  // A plain copy without a reference of its own, non-null so that the null expected afterwards
  // must have been written.
  ITypeInfo* none = info.Get();
  EXPECT_EQ(thing->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
  EXPECT_EQ(none, nullptr);

  // The first name is the method and yields its DISPID; the others are its parameters and yield
  // their positions from 0. For Scale, the names value, factor and calls give 1, 0 and 2 in
  // whatever order they are asked for.
  struct Case {
    std::vector<std::u16string> names;
    HRESULT expected;
    std::vector<DISPID> ids;
  };
  // An unknown parameter does not stop the lookup: the names after it are still resolved. After an
  // unknown method no parameter can be found. "Echoes" shows that a matching beginning is not
  // enough.
  const Case cases[] = {
      {{u"echo"}, S_OK, {1}},
      {{u"GETNAME"}, S_OK, {6}},
      {{u"sCaLe", u"VALUE", u"factor", u"Calls"}, S_OK, {3, 1, 0, 2}},
      {{u"Scale", u"bogus", u"calls"}, DISP_E_UNKNOWNNAME, {3, DISPID_UNKNOWN, 2}},
      {{u"Nope", u"text"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
      {{u"Ech\u00f6"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
      {{u"Echoes"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
  };
  for (const Case& c : cases) {
    // LPOLESTR points at writable characters and `c` is const, hence the copy. `storage` must not
    // change once `names` points into its strings.
    std::vector<std::u16string> storage = c.names;
    std::vector<LPOLESTR> names;
    for (std::u16string& name : storage) names.push_back(name.data());
    // Through IDispatch and through the type information alike.
    std::vector<DISPID> ids(names.size(), 99);
    EXPECT_EQ(thing->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()),
              c.expected);
    EXPECT_EQ(ids, c.ids);
    // A fresh vector filled with 99 again, so that answers from the first lookup cannot pass for
    // those of the second.
    std::vector<DISPID> from_info(names.size(), 99);
    EXPECT_EQ(info->GetIDsOfNames(names.data(), static_cast<UINT>(names.size()), from_info.data()), c.expected);
    EXPECT_EQ(from_info, c.ids);
  }
}

}  // namespace
