/*
 * Exercises the VARIANT functions first on raw variants, then through the owning Variant class.
 * Ownership is checked in three ways: strings and arrays rely on the leak checker, deep copies are
 * read after their source was changed or freed, and interface pointers are followed by the
 * reference count that Count reports. The raw tests set the type word and union by hand, so they
 * must also free by hand whatever they own. Tables of cases cover the argument readers and the
 * by-reference forms, with sentinel values showing that an output was left alone.
 */
#include "platform/com/variant.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/safearray.h"
#include "platform/com/test_thing.h"

namespace {

using namespace std::string_view_literals;

// The caller owns the string and has to clear the variant, or hand it to an owner such as
// Variant::Attach.
VARIANT BstrVariant(std::u16string_view text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringView(text);
  return v;
}

// A one-dimensional array of BSTR holding `texts`.
SAFEARRAY* BstrArray(std::initializer_list<std::u16string_view> texts) {
  // The bound is the element count followed by the lowest index, so two texts get the indexes 0
  // and 1.
  SAFEARRAYBOUND bound{static_cast<ULONG>(texts.size()), 0};
  SAFEARRAY* psa = SafeArrayCreate(VT_BSTR, 1, &bound);
  LONG i = 0;
  for (std::u16string_view text : texts) {
    BStr s(text);
    // The array stores a copy of its own, as `s` frees its string at the end of each pass.
    EXPECT_EQ(SafeArrayPutElement(psa, &i, s.Get()), S_OK);
    ++i;
  }
  return psa;
}

std::u16string ElementText(SAFEARRAY* psa, LONG index) {
  // Holds the copy that SafeArrayGetElement hands out and frees it on return; the array keeps its
  // element.
  BStr out;
  EXPECT_EQ(SafeArrayGetElement(psa, &index, out.Receive()), S_OK);
  return std::u16string(out.View());
}

TEST(VariantTest, InitSetsEmptyWhateverWasThere) {
  VARIANT v;
  // Makes the type word 0xABAB, so VT_EMPTY can only come from VariantInit.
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
  // An owning type with a null pointer is a valid state that clearing must accept.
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
  // The same for an array: the flag is set but there is no array behind it.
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
  // Putting an element copies it deeply, so `inner` and `text` remain the test's to clear below.
  ASSERT_EQ(SafeArrayPutElement(outer.parray, &i, &inner), S_OK);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(outer.parray, &i, &text), S_OK);
  VariantClear(&inner);
  VariantClear(&text);
  // Has to free through every level: the outer array, its variant elements, the nested array and
  // that array's string.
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
    // A recognizable pattern that is no valid pointer. Clearing 0x8000 | VT_BSTR by its low bits
    // alone, for example, would try to free this as a string.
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
  // Only a second copy of the pointer; `target` remains the string's owner.
  BSTR slot = target.Get();
  // The union has no by-reference member; the pointer fits the pointer-sized slot.
  VARIANT ref;
  ref.vt = VT_BYREF | VT_BSTR;
  ref.bstrVal = reinterpret_cast<BSTR>(&slot);

  VARIANT copy;
  VariantInit(&copy);
  // A deep copy here would duplicate a string that a by-reference variant could never free.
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
  // The union holds the address of the local pointer, not the array itself, so treating it as an
  // owned array would read the wrong memory.
  array_ref.parray = reinterpret_cast<SAFEARRAY*>(&array);
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &array_ref), S_OK);
  EXPECT_EQ(copy.parray, array_ref.parray);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&array_ref), S_OK);
  // Reading the element shows that neither clear destroyed the array, which the next line then
  // frees once.
  EXPECT_EQ(ElementText(array, 0), u"element");
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(VariantTest, CopyOfScalarsKeepsTypeAndValue) {
  // `bits` is the value as a signed 32-bit number, whatever the type: the unsigned 0xFFFFFFFE is
  // written as -2.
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
    // Written through lVal even for VT_BOOL, so all 32 bits are defined and can be compared after
    // the copy.
    source.lVal = c.bits;
    VARIANT dest = BstrVariant(u"overwritten");  // freed by the copy
    ASSERT_EQ(VariantCopy(&dest, &source), S_OK) << c.vt;
    EXPECT_EQ(dest.vt, c.vt);
    // These two types carry no value, so only their type word counts.
    if (c.vt != VT_EMPTY && c.vt != VT_NULL) {
      EXPECT_EQ(dest.lVal, c.bits) << c.vt;
    }
  }
}

TEST(VariantTest, CopyOfStringIsDeep) {
  // The sv suffix keeps all three units; a view made from the bare literal would stop at the zero
  // and hold only "a".
  VARIANT source = BstrVariant(u"a\0b"sv);
  VARIANT dest = BstrVariant(u"old");
  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  ASSERT_EQ(dest.vt, VT_BSTR);
  // Different pointers show that a new string was allocated.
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
  // No element type is given, so the copy has to take it from the array, and the type word must
  // come out just as bare.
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
  // Still "one": a shared array would show "changed".
  EXPECT_EQ(ElementText(dest.parray, 0), u"one");
  VariantClear(&source);
  // Read after the source is gone, so the copy cannot lean on the source's storage.
  EXPECT_EQ(ElementText(dest.parray, 1), u"two");
  VariantClear(&dest);
}

TEST(VariantTest, CopyOntoItselfKeepsTheValue) {
  VARIANT v = BstrVariant(u"self");
  // Clearing the destination before reading the source would lose the string here.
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

// The pair leaves the count as it was, so the value Release returns is the count before the call.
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
    // The temporary ComPtr adds a reference and Detach leaves it with `v`, which therefore owns
    // one like any variant that was filled properly.
    v.pdispVal = ComPtr<ITestThing>(thing).Detach();
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(copy.vt, vt);
    EXPECT_EQ(copy.punkVal, v.punkVal);
    // One reference each for `thing`, `v` and `copy`.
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
    // `copy` was left VT_EMPTY by the clear above, so it can serve as a destination again.
    EXPECT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(Count(raw), 1u);
  }
}

}  // namespace

namespace {

// A variant of type `vt` whose first word of value is `bits`; owns nothing.
VARIANT Plain(VARTYPE vt, int32_t bits) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  // Sets only the first 32 bits of the union. A pointer type needs its pointer member assigned
  // afterwards, as the null string in a later test does.
  v.lVal = bits;
  return v;
}

TEST(OwnedVariantTest, ConstructorsGiveTheirTypeAndValue) {
  EXPECT_EQ(Variant()->vt, VT_EMPTY);

  // The variants are built inside the table, so each row also moves or copies nothing but the
  // value its constructor gave.
  struct Case {
    const char* what;
    Variant value;
    VARTYPE vt;
    int32_t bits;  // for the scalar types
  } scalars[] = {
      {"true", Variant(true), VT_BOOL, VARIANT_TRUE},
      {"false", Variant(false), VT_BOOL, VARIANT_FALSE},
      {"signed", Variant(int32_t{-7}), VT_I4, -7},
      {"unsigned", Variant(uint32_t{0xFFFFFFFEu}), VT_UI4, static_cast<int32_t>(0xFFFFFFFEu)},
  };
  for (const Case& c : scalars) {
    EXPECT_EQ(c.value->vt, c.vt) << c.what;
    // A VT_BOOL constructor writes 16 bits and leaves the rest of the union undefined, so only
    // those are compared: VARIANT_TRUE is -1, which gives 0xFFFF on both sides. The mask -1 keeps
    // all 32 bits for the numbers.
    EXPECT_EQ(c.value->lVal & (c.vt == VT_BOOL ? 0xFFFF : -1), c.bits & (c.vt == VT_BOOL ? 0xFFFF : -1)) << c.what;
  }

  // The first text goes from six UTF-8 bytes to five UTF-16 units; the second keeps its inner
  // zero.
  struct TextCase {
    const char* what;
    Variant value;
    std::u16string_view units;
  } texts[] = {
      {"UTF-8 widened", Variant("na\xC3\xAFve"sv), u"na\u00EFve"},
      {"UTF-16 as it is", Variant(u"a\0b"sv), u"a\0b"sv},
      {"empty, not absent", Variant(""sv), u""},
  };
  for (const TextCase& c : texts) {
    ASSERT_EQ(c.value->vt, VT_BSTR) << c.what;
    // BstrView reads a null string as empty too, so the pointer itself must be checked to tell the
    // two apart.
    EXPECT_NE(c.value->bstrVal, nullptr) << c.what;
    EXPECT_EQ(BstrView(c.value->bstrVal), c.units) << c.what;
  }
}

TEST(OwnedVariantTest, InterfacesAreHeldWithAReferenceOfTheirOwn) {
  ComPtr<TestThing> thing = MakeComObject<TestThing>();
  ITestThing* raw = thing.Get();
  {
    // The casts choose the constructor, and with it the type word.
    Variant as_dispatch(static_cast<IDispatch*>(raw));
    Variant as_unknown(static_cast<IUnknown*>(raw));
    EXPECT_EQ(as_dispatch->vt, VT_DISPATCH);
    EXPECT_EQ(as_unknown->vt, VT_UNKNOWN);
    EXPECT_EQ(as_dispatch->pdispVal, raw);
    // One for `thing` and one for each of the two variants.
    EXPECT_EQ(Count(raw), 3u);

    // Copies add one, moves take the one they find, clearing gives it back.
    Variant copy = as_dispatch;
    EXPECT_EQ(copy->pdispVal, raw);
    EXPECT_EQ(Count(raw), 4u);
    Variant moved = std::move(copy);
    // Reading the moved-from variant is intended, since a move promises to leave VT_EMPTY.
    EXPECT_EQ(copy->vt, VT_EMPTY);
    EXPECT_EQ(Count(raw), 4u);
    moved = as_unknown;  // releases what it held, adds one for the copy
    EXPECT_EQ(moved->vt, VT_UNKNOWN);
    // Unchanged because one reference went and one came: `thing`, `as_dispatch`, `as_unknown` and
    // `moved` hold one each.
    EXPECT_EQ(Count(raw), 4u);
    moved = Variant(int32_t{1});
    EXPECT_EQ(Count(raw), 3u);
    as_unknown.Clear();
    EXPECT_EQ(as_unknown->vt, VT_EMPTY);
    EXPECT_EQ(Count(raw), 2u);

    // A slot handed out for an out parameter frees what was there first.
    VARIANT* slot = as_dispatch.Receive();
    // `slot` points into `as_dispatch`, so whatever is written there belongs to that variant.
    EXPECT_EQ(slot->vt, VT_EMPTY);
    EXPECT_EQ(Count(raw), 1u);
    *slot = Variant(static_cast<IDispatch*>(raw)).Detach();
    // The detached reference moved into the slot without being counted twice; `as_dispatch` gives
    // it back at the end of the block.
    EXPECT_EQ(Count(raw), 2u);
  }
  EXPECT_EQ(Count(raw), 1u) << "every variant gave its reference back";

  Variant none(static_cast<IUnknown*>(nullptr));
  // A null object keeps its interface type and does not turn into VT_EMPTY.
  EXPECT_EQ(none->vt, VT_UNKNOWN);
  EXPECT_EQ(none->punkVal, nullptr);
}

TEST(OwnedVariantTest, CopiesOfStringsAreDeepAndMovesTakeThem) {
  Variant text("deep"sv);
  Variant copy = text;
  ASSERT_EQ(copy->vt, VT_BSTR);
  EXPECT_NE(copy->bstrVal, text->bstrVal);
  // Kept only to compare addresses; the string still belongs to `text`.
  BSTR held = text->bstrVal;
  Variant moved = std::move(text);
  EXPECT_EQ(moved->bstrVal, held);
  EXPECT_EQ(text->vt, VT_EMPTY);
  // Goes through copy assignment, where VariantCopy returns early because both sides are the same
  // variant.
  moved = moved;  // assigning to itself keeps the value
  ASSERT_EQ(moved->vt, VT_BSTR);
  EXPECT_EQ(moved.Text(), "deep");
  // Move assignment frees the string held so far before it takes the empty value.
  copy = Variant();
  EXPECT_EQ(copy->vt, VT_EMPTY);
}

TEST(OwnedVariantTest, AttachTakesOverAndDetachGivesUp) {
  VARIANT raw;
  VariantInit(&raw);
  raw.vt = VT_BSTR;
  raw.bstrVal = nullptr;  // the absent string survives the round trip
  Variant owner = Variant::Attach(raw);
  EXPECT_EQ(owner->vt, VT_BSTR);
  EXPECT_EQ(owner->bstrVal, nullptr);

  Variant text = Variant::Attach(BstrVariant(u"taken"));
  // Ownership is now with `given`, and the destructor of `text` finds nothing to free.
  VARIANT given = text.Detach();
  EXPECT_EQ(text->vt, VT_EMPTY);
  ASSERT_EQ(given.vt, VT_BSTR);
  EXPECT_EQ(BstrView(given.bstrVal), u"taken"sv);
  VariantClear(&given);  // the leak checker fails the run if Detach kept it
}

TEST(OwnedVariantTest, TextReadsStringsAlsoByReference) {
  BStr target(u"by reference"sv);
  BSTR slot = target.Get();
  BSTR null_slot = nullptr;
  VARIANT inner = BstrVariant(u"inside");
  VARIANT null_string = Plain(VT_BSTR, 0);
  // Plain cleared only 32 bits, which is not a whole pointer on a 64-bit platform.
  null_string.bstrVal = nullptr;
  VARIANT by_ref = ReferenceTo(&slot), null_by_ref = ReferenceTo(&null_slot), variant_ref = ReferenceTo(&inner);
  // The cast selects the overload, as a bare nullptr would fit all of them. The result has a valid
  // type but no storage to read.
  VARIANT dangling_ref = ReferenceTo(static_cast<BSTR*>(nullptr));
  VARIANT number = Plain(VT_I4, 12);
  struct Case {
    const char* what;
    const VARIANT* arg;
    bool is_text;
    std::string text;
  } cases[] = {
      {"a string", &inner, true, "inside"},
      {"the absent string", &null_string, true, ""},
      {"a string by reference", &by_ref, true, "by reference"},
      {"an absent string by reference", &null_by_ref, true, ""},
      {"a variant by reference", &variant_ref, true, "inside"},
      {"a reference to no storage", &dangling_ref, false, ""},
      {"a number", &number, false, ""},
      {"no argument", nullptr, false, ""},
  };
  for (const Case& c : cases) {
    // A sentinel: a failed read must leave it alone, while an absent string must replace it with
    // the empty text.
    std::string text = "untouched";
    EXPECT_EQ(TextArgument(c.arg, &text), c.is_text) << c.what;
    EXPECT_EQ(text, c.is_text ? c.text : "untouched") << c.what;
  }
  EXPECT_EQ(Variant("wide \xE2\x82\xAC"sv).Text(), "wide \xE2\x82\xAC") << "UTF-8 comes back as it went";
  EXPECT_EQ(Variant(int32_t{5}).Text(), "") << "no number turns into text";
  // The only string in the cases that a plain variant owns; the by-reference ones name storage
  // that is freed elsewhere.
  VariantClear(&inner);
}

TEST(OwnedVariantTest, BoolReadsBooleansNumbersAndLeftOutArguments) {
  VARIANT_BOOL yes = VARIANT_TRUE, no = VARIANT_FALSE;
  VARIANT inner_false = Plain(VT_BOOL, VARIANT_FALSE);
  VARIANT text = BstrVariant(u"true");
  // Every argument is read with both defaults. Equal columns mean the argument decided the result;
  // false and true side by side mean the default came through.
  struct Case {
    const char* what;
    VARIANT arg;
    bool if_absent_false;  // the result when `absent` is false
    bool if_absent_true;   // and when it is true
  } cases[] = {
      {"VT_BOOL true", Plain(VT_BOOL, VARIANT_TRUE), true, true},
      {"VT_BOOL false", Plain(VT_BOOL, VARIANT_FALSE), false, false},
      {"VT_BOOL any bits but 0", Plain(VT_BOOL, 1), true, true},
      {"true by reference", ReferenceTo(&yes), true, true},
      {"false by reference", ReferenceTo(&no), false, false},
      {"inside a by-reference variant", ReferenceTo(&inner_false), false, false},
      {"a number but 0", Plain(VT_I4, -2), true, true},
      {"the number 0", Plain(VT_I4, 0), false, false},
      {"empty", Plain(VT_EMPTY, 0), false, true},
      {"left out", Plain(VT_ERROR, DISP_E_PARAMNOTFOUND), false, true},
      {"a string", text, false, true},
      {"an unsigned number", Plain(VT_UI4, 1), false, true},
      {"a reference to no storage", ReferenceTo(static_cast<VARIANT_BOOL*>(nullptr)), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoolArgument(&c.arg, false), c.if_absent_false) << c.what;
    EXPECT_EQ(BoolArgument(&c.arg, true), c.if_absent_true) << c.what;
  }
  EXPECT_FALSE(BoolArgument(nullptr, false));
  EXPECT_TRUE(BoolArgument(nullptr, true));
  EXPECT_TRUE(Variant(true).Bool());
  EXPECT_FALSE(Variant().Bool());
  EXPECT_TRUE(Variant().Bool(true));
  // The table holds a bitwise copy of this variant and never clears it, so the string is freed
  // once, here.
  VariantClear(&text);
}

TEST(OwnedVariantTest, ReferencesNameTheStorageAndOwnNothing) {
  BStr kept(u"kept"sv);
  BSTR text = kept.Get();
  int32_t i4 = 0;
  uint32_t ui4 = 0;
  VARIANT_BOOL flag = VARIANT_FALSE;
  VARIANT variant;
  VariantInit(&variant);
  IUnknown* unknown = nullptr;
  IDispatch* dispatch = nullptr;
  // `storage` is the address each reference must carry, kept untyped so that one comparison serves
  // every kind.
  struct Case {
    VARIANT ref;
    VARTYPE vt;
    void* storage;
  } cases[] = {
      {ReferenceTo(&text), VT_BYREF | VT_BSTR, &text},
      {ReferenceTo(&i4), VT_BYREF | VT_I4, &i4},
      {ReferenceTo(&ui4), VT_BYREF | VT_UI4, &ui4},
      {ReferenceTo(&flag), VT_BYREF | VT_BOOL, &flag},
      {ReferenceTo(&variant), VT_BYREF | VT_VARIANT, &variant},
      {ReferenceTo(&unknown), VT_BYREF | VT_UNKNOWN, &unknown},
      {ReferenceTo(&dispatch), VT_BYREF | VT_DISPATCH, &dispatch},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.ref.vt, c.vt);
    // All by-reference members share one slot, so pbstrVal gives the address for every kind.
    EXPECT_EQ(static_cast<void*>(c.ref.pbstrVal), c.storage) << c.vt;
    // An owning variant of a reference frees nothing when it goes.
    Variant owner = Variant::Attach(c.ref);
  }
  EXPECT_EQ(BstrView(text), u"kept"sv) << "the string the reference named is still the owner's";
}

TEST(OwnedVariantTest, PutTextAndPutBoolFillOutParameters) {
  BStr text;
  // Five UTF-8 bytes become four UTF-16 units, as the last two bytes encode one character.
  EXPECT_EQ(PutText(text.Receive(), "caf\xC3\xA9"), S_OK);
  EXPECT_EQ(text.View(), u"caf\u00E9");
  EXPECT_EQ(PutText(text.Receive(), ""), S_OK);
  EXPECT_FALSE(text.IsNull()) << "empty text is an empty string, not the absent one";
  EXPECT_EQ(PutText(nullptr, "x"), E_POINTER);

  // Starts as neither VARIANT_TRUE nor VARIANT_FALSE, so the first check can only pass if PutBool
  // wrote the value.
  VARIANT_BOOL flag = 7;
  EXPECT_EQ(PutBool(&flag, true), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(PutBool(&flag, false), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(PutBool(nullptr, true), E_POINTER);
}

}  // namespace
