#include "platform/com/variant.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/safearray.h"
#include "platform/com/test_thing.h"

namespace {

using namespace std::string_view_literals;

VARIANT BstrVariant(std::u16string_view text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringView(text);
  return v;
}

// A one-dimensional array of BSTR holding `texts`.
SAFEARRAY* BstrArray(std::initializer_list<std::u16string_view> texts) {
  SAFEARRAYBOUND bound{static_cast<ULONG>(texts.size()), 0};
  SAFEARRAY* psa = SafeArrayCreate(VT_BSTR, 1, &bound);
  LONG i = 0;
  for (std::u16string_view text : texts) {
    BStr s(text);
    EXPECT_EQ(SafeArrayPutElement(psa, &i, s.Get()), S_OK);
    ++i;
  }
  return psa;
}

std::u16string ElementText(SAFEARRAY* psa, LONG index) {
  BStr out;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, out.Receive()), S_OK);
  return std::u16string(out.View());
}

TEST(VariantTest, InitSetsEmptyWhateverWasThere) {
  VARIANT v;
  std::memset(&v, 0xAB, sizeof v);
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantTest, ClearFreesStringsAndArrays) {
  // The leak checker fails the run if any of these is not freed.
  VARIANT str = BstrVariant(u"text");
  EXPECT_EQ(VariantClear(&str), S_OK);
  EXPECT_EQ(str.vt, VT_EMPTY);

  VARIANT null_str;
  null_str.vt = VT_BSTR;
  null_str.bstrVal = nullptr;
  EXPECT_EQ(VariantClear(&null_str), S_OK);

  // The array flag alone and with its element type are both freed through the array.
  for (VARTYPE vt : {VARTYPE(VT_ARRAY), VARTYPE(VT_ARRAY | VT_BSTR)}) {
    VARIANT arr;
    arr.vt = vt;
    arr.parray = BstrArray({u"a", u"b"});
    EXPECT_EQ(VariantClear(&arr), S_OK) << vt;
    EXPECT_EQ(arr.vt, VT_EMPTY);
  }

  VARIANT no_array;
  no_array.vt = VT_ARRAY;
  no_array.parray = nullptr;
  EXPECT_EQ(VariantClear(&no_array), S_OK);

  VARIANT number;
  number.vt = VT_I4;
  number.lVal = 7;
  EXPECT_EQ(VariantClear(&number), S_OK);
  EXPECT_EQ(number.vt, VT_EMPTY);
}

TEST(VariantTest, ClearFreesVariantsNestedInArrays) {
  SAFEARRAYBOUND bound{2, 0};
  VARIANT outer;
  outer.vt = VT_ARRAY | VT_VARIANT;
  outer.parray = SafeArrayCreate(VT_VARIANT, 1, &bound);
  VARIANT inner;
  inner.vt = VT_ARRAY | VT_BSTR;
  inner.parray = BstrArray({u"deep"});
  VARIANT text = BstrVariant(u"shallow");
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(outer.parray, &i, &inner), S_OK);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(outer.parray, &i, &text), S_OK);
  VariantClear(&inner);
  VariantClear(&text);
  EXPECT_EQ(VariantClear(&outer), S_OK);
}

TEST(VariantTest, ClearAndCopyRejectUnknownTypesAndLeaveThemAlone) {
  const VARTYPE bad[] = {
      VT_VARIANT,                // a variant holds a variant only by reference
      2,                         // no such type here
      0x0FFF,
      VT_BYREF | VT_EMPTY,       // a reference to nothing
      VT_ARRAY | VT_BOOL,        // arrays hold BSTR, I4 or VARIANT
      0x1000 | VT_I4,            // unknown flag
      0x8000 | VT_BSTR,
  };
  for (VARTYPE vt : bad) {
    VARIANT v;
    v.vt = vt;
    v.lVal = 0x12345678;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
    EXPECT_EQ(v.vt, vt);
    EXPECT_EQ(v.lVal, 0x12345678);

    // Copying from it fails before the destination is touched: it keeps its string.
    VARIANT dest = BstrVariant(u"kept");
    EXPECT_EQ(VariantCopy(&dest, &v), DISP_E_BADVARTYPE) << vt;
    ASSERT_EQ(dest.vt, VT_BSTR);
    EXPECT_EQ(BstrView(dest.bstrVal), u"kept"sv);
    VariantClear(&dest);
  }
}

TEST(VariantTest, ByReferenceVariantsOwnNothing) {
  BStr target(u"owned elsewhere"sv);
  BSTR slot = target.Get();
  // The union has no by-reference member; the pointer fits the pointer-sized slot.
  VARIANT ref;
  ref.vt = VT_BYREF | VT_BSTR;
  ref.bstrVal = reinterpret_cast<BSTR>(&slot);

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  EXPECT_EQ(copy.vt, VT_BYREF | VT_BSTR);
  EXPECT_EQ(copy.bstrVal, ref.bstrVal) << "a reference is copied as the reference";

  // Clearing either must not free the target; the owner frees it once at the end.
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&ref), S_OK);
  EXPECT_EQ(ref.vt, VT_EMPTY);
  EXPECT_EQ(target.View(), u"owned elsewhere"sv);

  // Nor does an array held by reference.
  SAFEARRAY* array = BstrArray({u"element"});
  VARIANT array_ref;
  array_ref.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
  array_ref.parray = reinterpret_cast<SAFEARRAY*>(&array);
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &array_ref), S_OK);
  EXPECT_EQ(copy.parray, array_ref.parray);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&array_ref), S_OK);
  EXPECT_EQ(ElementText(array, 0), u"element");
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantTest, CopyOfScalarsKeepsTypeAndValue) {
  struct Case {
    VARTYPE vt;
    int32_t bits;
  } cases[] = {
      {VT_EMPTY, 0}, {VT_NULL, 0}, {VT_I4, -42}, {VT_UI4, static_cast<int32_t>(0xFFFFFFFEu)},
      {VT_BOOL, VARIANT_TRUE}, {VT_ERROR, E_FAIL},
  };
  for (const Case& c : cases) {
    VARIANT source;
    source.vt = c.vt;
    source.lVal = c.bits;
    VARIANT dest = BstrVariant(u"overwritten");  // freed by the copy
    ASSERT_EQ(VariantCopy(&dest, &source), S_OK) << c.vt;
    EXPECT_EQ(dest.vt, c.vt);
    if (c.vt != VT_EMPTY && c.vt != VT_NULL) {
      EXPECT_EQ(dest.lVal, c.bits) << c.vt;
    }
  }
}

TEST(VariantTest, CopyOfStringIsDeep) {
  VARIANT source = BstrVariant(u"a\0b"sv);
  VARIANT dest = BstrVariant(u"old");
  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  ASSERT_EQ(dest.vt, VT_BSTR);
  EXPECT_NE(dest.bstrVal, source.bstrVal);
  VariantClear(&source);
  // Still readable after the source is gone (a shared pointer would be a use after free).
  EXPECT_EQ(BstrView(dest.bstrVal), u"a\0b"sv);
  VariantClear(&dest);

  VARIANT absent;
  absent.vt = VT_BSTR;
  absent.bstrVal = nullptr;
  VariantInit(&dest);
  ASSERT_EQ(VariantCopy(&dest, &absent), S_OK);
  EXPECT_EQ(dest.vt, VT_BSTR);
  EXPECT_EQ(dest.bstrVal, nullptr) << "the absent string stays absent";
}

TEST(VariantTest, CopyOfArrayIsDeep) {
  VARIANT source;
  source.vt = VT_ARRAY;
  source.parray = BstrArray({u"one", u"two"});
  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  EXPECT_EQ(dest.vt, VT_ARRAY);
  ASSERT_NE(dest.parray, nullptr);
  EXPECT_NE(dest.parray, source.parray);

  // Changing the source's element does not show in the copy.
  LONG i = 0;
  BStr changed(u"changed"sv);
  ASSERT_EQ(SafeArrayPutElement(source.parray, &i, changed.Get()), S_OK);
  EXPECT_EQ(ElementText(dest.parray, 0), u"one");
  VariantClear(&source);
  EXPECT_EQ(ElementText(dest.parray, 1), u"two");
  VariantClear(&dest);
}

TEST(VariantTest, CopyOntoItselfKeepsTheValue) {
  VARIANT v = BstrVariant(u"self");
  ASSERT_EQ(VariantCopy(&v, &v), S_OK);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(BstrView(v.bstrVal), u"self"sv);
  VariantClear(&v);
}

TEST(VariantTest, NullPointersAreInvalidArguments) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(nullptr, &v), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(&v, nullptr), E_INVALIDARG);
}

}  // namespace

namespace {

ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(VariantTest, InterfacePointersAreSharedWithAReference) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  ITestThing* raw = thing.Get();
  for (VARTYPE vt : {VT_UNKNOWN, VT_DISPATCH}) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.pdispVal = ComPtr<ITestThing>(thing).Detach();
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(copy.vt, vt);
    EXPECT_EQ(copy.punkVal, v.punkVal);
    EXPECT_EQ(Count(raw), 3u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(Count(raw), 1u);

    // By reference the variant owns nothing; a null pointer is nothing to release.
    IUnknown* slot = raw;
    v.vt = VT_BYREF | vt;
    v.ppunkVal = &slot;
    EXPECT_EQ(VariantClear(&v), S_OK);
    v.vt = vt;
    v.punkVal = nullptr;
    EXPECT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(Count(raw), 1u);
  }
}

}  // namespace
