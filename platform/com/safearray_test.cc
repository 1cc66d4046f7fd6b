/*
 * Drives the SAFEARRAY calls and checks results by reading them back through the same interface. A
 * parameterised fixture fills a two-column string array of zero, one or three rows, and its tests
 * check shape, index limits and copying. The standalone tests cover strides with uneven bounds,
 * creation limits, ownership of strings and variants, null arguments and direct access to the
 * storage. Nearly all arrays live in an owning pointer whose deleter also checks the destroy
 * result, so an array left locked fails its test.
 */
#include "platform/com/safearray.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace {

using namespace std::string_view_literals;

// Destruction is itself a check: an array still locked gives DISP_E_ARRAYISLOCKED here. unique_ptr
// skips the deleter for a null pointer, so a refused creation adds no failure of its own.
struct ArrayDeleter {
  void operator()(SAFEARRAY* psa) const { EXPECT_EQ(SafeArrayDestroy(psa), S_OK); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// The length of the list becomes cDims, so an empty list asks for zero dimensions. The vector dies
// on return, which means the array has to keep its own copy of the bounds.
Array Create(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds) {
  return Array(SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data()));
}

// The starting value is one that no test expects, so a call that reports S_OK without writing the
// bound still shows up in the caller's comparison.
LONG Bound(SAFEARRAY* psa, UINT dim, bool upper) {
  LONG bound = 0x7EADBEEF;
  EXPECT_EQ(upper ? SafeArrayGetUBound(psa, dim, &bound) : SafeArrayGetLBound(psa, dim, &bound), S_OK);
  return bound;
}

// The result shape of a key listing: one row per child, a name and its flags in hex.
class NameFlagsArrayTest : public testing::TestWithParam<ULONG> {
 protected:
  // With zero rows the loop does nothing, yet the array still has two dimensions. An ASSERT that
  // fails here keeps the test body from running. Both strings are freed at the end of each pass,
  // so later reads depend on the array's own copies.
  void SetUp() override {
    rows_ = GetParam();
    array_ = Create(VT_BSTR, {{rows_, 0}, {2, 0}});
    ASSERT_NE(array_.get(), nullptr);
    for (LONG i = 0; i < static_cast<LONG>(rows_); ++i) {
      BStr name = BStr::FromUtf8("child" + std::to_string(i));
      BStr flags = BStr::FromUtf8(Flags(i));
      LONG name_at[] = {i, 0};
      LONG flags_at[] = {i, 1};
      ASSERT_EQ(SafeArrayPutElement(array_.get(), name_at, name.Get()), S_OK);
      ASSERT_EQ(SafeArrayPutElement(array_.get(), flags_at, flags.Get()), S_OK);
    }
  }

  // Gives each row its own text: row 0 is "0", row 1 is "11" and row 2 is "22", so a mixed-up row
  // cannot pass.
  static std::string Flags(LONG i) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(i * 0x11));
    return text;
  }

  std::string Element(LONG row, LONG column) {
    LONG at[] = {row, column};
    BStr out;
    EXPECT_EQ(SafeArrayGetElement(array_.get(), at, out.Receive()), S_OK);
    return Utf16ToUtf8(out.View());
  }

  ULONG rows_ = 0;
  Array array_;
};

TEST_P(NameFlagsArrayTest, HasItsShapeAndBounds) {
  SAFEARRAY* psa = array_.get();
  EXPECT_EQ(SafeArrayGetDim(psa), 2u);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);
  EXPECT_EQ(Bound(psa, 1, false), 0);
  // The cast comes before the subtraction to keep it signed. Zero rows then give -1, one below the
  // lower bound, which is how an empty dimension reports itself.
  EXPECT_EQ(Bound(psa, 1, true), static_cast<LONG>(rows_) - 1);
  EXPECT_EQ(Bound(psa, 2, false), 0);
  EXPECT_EQ(Bound(psa, 2, true), 1);
}

// Uses the loop a caller would write. For an empty array the upper bound is -1, so the condition
// fails at once and the final count of 0 matches rows_.
TEST_P(NameFlagsArrayTest, WalkingToTheUpperBoundReadsEveryRow) {
  LONG upper = Bound(array_.get(), 1, true);
  LONG rows = 0;
  for (LONG i = 0; i <= upper; ++i, ++rows) {
    EXPECT_EQ(Element(i, 0), "child" + std::to_string(i));
    EXPECT_EQ(Element(i, 1), Flags(i));
  }
  EXPECT_EQ(rows, static_cast<LONG>(rows_));
}

TEST_P(NameFlagsArrayTest, IndicesOutsideTheBoundsAreRejected) {
  LONG n = static_cast<LONG>(rows_);
  // Covers one step past each end of each dimension, both dimensions wrong together, and the
  // extreme LONG values, where subtracting a lower bound or multiplying by a stride could wrap
  // back into range. With zero rows every row index is out of range, so the entries hold for each
  // parameter.
  const LONG bad[][2] = {{-1, 0}, {n, 0}, {0, -1}, {0, 2}, {n, 2},
                         {std::numeric_limits<LONG>::min(), 0}, {0, std::numeric_limits<LONG>::max()}};
  BStr value(u"x"sv);
  for (const auto& at : bad) {
    // Starts as null and must still be null afterwards: a rejected get leaves the caller nothing
    // to free.
    BSTR out = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array_.get(), at, &out), DISP_E_BADINDEX) << at[0] << "," << at[1];
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SafeArrayPutElement(array_.get(), at, value.Get()), DISP_E_BADINDEX) << at[0] << "," << at[1];
  }
  // Dimensions count from 1, so 0 and 3 are the nearest invalid numbers on either side of a
  // two-dimensional array.
  LONG bound;
  EXPECT_EQ(SafeArrayGetLBound(array_.get(), 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array_.get(), 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(array_.get(), 3, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array_.get(), 3, &bound), DISP_E_BADINDEX);
}

TEST_P(NameFlagsArrayTest, CopyIsDeepAndKeepsTheShape) {
  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayCopy(array_.get(), &raw), S_OK);
  Array copy(raw);
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), array_.get());
  array_.reset();  // the copy must not share a string with the destroyed original
  // Element reads through array_, so the copy takes the original's place before the contents are
  // compared.
  array_ = std::move(copy);
  EXPECT_EQ(SafeArrayGetDim(array_.get()), 2u);
  EXPECT_EQ(Bound(array_.get(), 1, true), static_cast<LONG>(rows_) - 1);
  EXPECT_EQ(Bound(array_.get(), 2, true), 1);
  for (LONG i = 0; i < static_cast<LONG>(rows_); ++i) {
    EXPECT_EQ(Element(i, 0), "child" + std::to_string(i));
    EXPECT_EQ(Element(i, 1), Flags(i));
  }
}

// Zero rows is the empty listing, one row makes both bounds of dimension 1 equal, and three rows
// need a working stride.
INSTANTIATE_TEST_SUITE_P(Rows, NameFlagsArrayTest, testing::Values(0u, 1u, 3u));

TEST(SafeArrayTest, EveryIndexReachesItsOwnElement) {
  // Three dimensions with unlike counts and lower bounds, so a wrong stride or a
  // swapped dimension makes two indices share an element or run off the end.
  Array array = Create(VT_I4, {{2, 0}, {3, 1}, {4, -2}});
  ASSERT_NE(array.get(), nullptr);
  // Gives a different, non-zero number for each of the 24 index triples: (1, 3, -2) is 100 + 30 +
  // 3 = 133 and the smallest, (0, 1, -2), is 13. An element that was never written reads as 0 and
  // so cannot match.
  auto value = [](LONG a, LONG b, LONG c) { return a * 100 + b * 10 + (c + 5); };
  for (LONG a = 0; a <= 1; ++a)
    for (LONG b = 1; b <= 3; ++b)
      for (LONG c = -2; c <= 1; ++c) {
        LONG at[] = {a, b, c};
        int32_t v = value(a, b, c);
        ASSERT_EQ(SafeArrayPutElement(array.get(), at, &v), S_OK);
      }
  // Reading starts only after all the writes are done. Checking each element straight after its
  // own put would miss a later put that lands on the same storage.
  for (LONG a = 0; a <= 1; ++a)
    for (LONG b = 1; b <= 3; ++b)
      for (LONG c = -2; c <= 1; ++c) {
        LONG at[] = {a, b, c};
        int32_t v = 0;
        ASSERT_EQ(SafeArrayGetElement(array.get(), at, &v), S_OK);
        EXPECT_EQ(v, value(a, b, c)) << a << "," << b << "," << c;
      }
  EXPECT_EQ(Bound(array.get(), 2, false), 1);
  EXPECT_EQ(Bound(array.get(), 2, true), 3);
  EXPECT_EQ(Bound(array.get(), 3, false), -2);
  EXPECT_EQ(Bound(array.get(), 3, true), 1);
  // Each row has exactly one index off by one: above dimension 1, below and above dimension 2,
  // then below and above dimension 3. All zeros is outside too, because dimension 2 starts at 1.
  const LONG outside[][3] = {{2, 1, 0}, {0, 0, 0}, {0, 4, 0}, {0, 1, -3}, {0, 1, 2}};
  for (const auto& at : outside) {
    int32_t v = 0;
    EXPECT_EQ(SafeArrayGetElement(array.get(), at, &v), DISP_E_BADINDEX);
  }
}

TEST(SafeArrayTest, CreateRejectsWhatItCannotHold) {
  constexpr ULONG kMaxCount = std::numeric_limits<ULONG>::max();
  constexpr LONG kMaxLong = std::numeric_limits<LONG>::max();
  constexpr LONG kMinLong = std::numeric_limits<LONG>::min();
  // Each case breaks one rule. Three counts near 2^32 overflow a 64-bit product although each
  // upper bound fits. 2^31 times 2^30 is 2^61 elements, which fits as a count but not once
  // multiplied by the size of a VARIANT. Two elements from the largest LONG, or 2^31 + 1 from 0,
  // end one past the largest LONG. An empty dimension at the smallest LONG would need an upper
  // bound one below it.
  struct Case {
    const char* what;
    VARTYPE vt;
    std::vector<SAFEARRAYBOUND> bounds;
  } cases[] = {
      {"no dimensions", VT_BSTR, {}},
      {"element type bool", VT_BOOL, {{1, 0}}},
      {"element type empty", VT_EMPTY, {{1, 0}}},
      {"array flag as element type", VT_ARRAY | VT_BSTR, {{1, 0}}},
      {"element count overflows", VT_I4, {{kMaxCount, kMinLong}, {kMaxCount, kMinLong}, {kMaxCount, kMinLong}}},
      {"byte size overflows", VT_VARIANT, {{0x80000000u, 0}, {0x40000000u, 0}}},
      {"upper bound above LONG", VT_I4, {{2, kMaxLong}}},
      {"too many elements from 0", VT_I4, {{0x80000001u, 0}}},
      {"empty dimension below LONG", VT_I4, {{0, kMinLong}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Create(c.vt, c.bounds).get(), nullptr) << c.what;
  // Calls the function directly to pair a dimension count of 1 with null bounds, a mismatch that
  // Create cannot produce.
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);

  // The extremes that do fit.
  Array top = Create(VT_I4, {{1, kMaxLong}});
  ASSERT_NE(top.get(), nullptr);
  EXPECT_EQ(Bound(top.get(), 1, true), kMaxLong);
  // An empty dimension ends one below its start, so the smallest LONG plus 1 is the lowest start
  // whose upper bound still fits.
  Array bottom = Create(VT_I4, {{0, kMinLong + 1}});
  ASSERT_NE(bottom.get(), nullptr);
  EXPECT_EQ(Bound(bottom.get(), 1, true), kMinLong);
  // Zero elements in one dimension make the total zero however large the others are.
  EXPECT_NE(Create(VT_BSTR, {{kMaxCount, kMinLong}, {kMaxCount, kMinLong}, {0, 0}}).get(), nullptr);
}

// Each output starts with something other than the expected result where it can, so a get that
// writes nothing is noticed. The VARIANT is the exception: a get clears it first, so it has to be
// initialised.
TEST(SafeArrayTest, NewElementsAreEmpty) {
  LONG at[] = {0};
  Array strings = Create(VT_BSTR, {{1, 0}});
  BSTR text = reinterpret_cast<BSTR>(&at);  // any non-null value, overwritten
  ASSERT_EQ(SafeArrayGetElement(strings.get(), at, &text), S_OK);
  EXPECT_EQ(text, nullptr);

  Array numbers = Create(VT_I4, {{1, 0}});
  int32_t number = 99;
  ASSERT_EQ(SafeArrayGetElement(numbers.get(), at, &number), S_OK);
  EXPECT_EQ(number, 0);

  Array variants = Create(VT_VARIANT, {{1, 0}});
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(SafeArrayGetElement(variants.get(), at, &v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(SafeArrayTest, StringElementsAreCopiedInAndOut) {
  Array array = Create(VT_BSTR, {{1, 0}});
  LONG at[] = {0};
  {
    // The sv literal counts all six units, including the zero in the middle, where a copy made by
    // searching for a terminator would stop after two.
    BStr first(u"fi\0rst"sv);
    ASSERT_EQ(SafeArrayPutElement(array.get(), at, first.Get()), S_OK);
  }  // freed here: the array kept its own copy
  BStr second(u"second"sv);
  ASSERT_EQ(SafeArrayPutElement(array.get(), at, second.Get()), S_OK);  // frees "fi\0rst"
  ASSERT_EQ(SafeArrayPutElement(array.get(), at, second.Get()), S_OK);  // the same string again

  BStr a, b;
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, a.Receive()), S_OK);
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, b.Receive()), S_OK);
  EXPECT_EQ(a.View(), u"second"sv);
  // Both copies are freed separately by their holders, so a shared pointer would be freed twice.
  EXPECT_NE(a.Get(), b.Get()) << "each get hands out its own copy";
  EXPECT_NE(a.Get(), second.Get());

  // For VT_BSTR, pv is the string itself, so null is a value to store. For VT_I4 the same null is
  // a missing pointer and gives E_INVALIDARG.
  ASSERT_EQ(SafeArrayPutElement(array.get(), at, nullptr), S_OK);
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, a.Receive()), S_OK);
  EXPECT_TRUE(a.IsNull()) << "the absent string stays absent";

  BStr empty(u""sv);
  ASSERT_EQ(SafeArrayPutElement(array.get(), at, empty.Get()), S_OK);
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, a.Receive()), S_OK);
  EXPECT_FALSE(a.IsNull()) << "and the empty string stays empty, not absent";
  EXPECT_EQ(a.Length(), 0u);

  // Embedded zero units survive the copies in and out.
  BStr zeros(u"a\0b"sv);
  ASSERT_EQ(SafeArrayPutElement(array.get(), at, zeros.Get()), S_OK);
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, a.Receive()), S_OK);
  EXPECT_EQ(a.View(), u"a\0b"sv);
}

// Element 1 holds a string throughout, while element 0 later receives a nested array. Each source
// variant is cleared right after its put, so every later read has to come from the array's own
// copy.
TEST(SafeArrayTest, VariantElementsAreDeepCopiedInAndOut) {
  Array array = Create(VT_VARIANT, {{2, 0}});
  LONG at[] = {1};
  VARIANT in;
  in.vt = VT_BSTR;
  in.bstrVal = SysAllocString(u"inside");
  ASSERT_EQ(SafeArrayPutElement(array.get(), at, &in), S_OK);
  VariantClear(&in);

  VARIANT out;
  out.vt = VT_BSTR;
  out.bstrVal = SysAllocString(u"replaced");  // the get clears it first
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, &out), S_OK);
  ASSERT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(BstrView(out.bstrVal), u"inside"sv);

  VARIANT again;
  VariantInit(&again);
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, &again), S_OK);
  EXPECT_NE(again.bstrVal, out.bstrVal);
  VariantClear(&out);
  VariantClear(&again);

  // A variant holding an array goes in as a copy of the whole array.
  VARIANT nested;
  // The copy is taken while element 0 is still empty, so the nested array holds just the string at
  // index 1. That is why the last read goes through got.parray with the same index as before.
  nested.vt = VT_ARRAY | VT_VARIANT;
  ASSERT_EQ(SafeArrayCopy(array.get(), &nested.parray), S_OK);
  LONG first[] = {0};
  ASSERT_EQ(SafeArrayPutElement(array.get(), first, &nested), S_OK);
  VariantClear(&nested);
  VARIANT got;
  VariantInit(&got);
  ASSERT_EQ(SafeArrayGetElement(array.get(), first, &got), S_OK);
  ASSERT_EQ(got.vt, VT_ARRAY | VT_VARIANT);
  VARIANT deep;
  VariantInit(&deep);
  ASSERT_EQ(SafeArrayGetElement(got.parray, at, &deep), S_OK);
  EXPECT_EQ(BstrView(deep.bstrVal), u"inside"sv);
  VariantClear(&deep);
  VariantClear(&got);

  // A variant of unknown type is refused and the element keeps its value.
  VARIANT bad;
  // Only the type is set, so the put has to refuse on vt alone, and before it releases the
  // element's old value.
  bad.vt = 0x0FFF;
  EXPECT_EQ(SafeArrayPutElement(array.get(), at, &bad), DISP_E_BADVARTYPE);
  VariantInit(&out);
  ASSERT_EQ(SafeArrayGetElement(array.get(), at, &out), S_OK);
  EXPECT_EQ(BstrView(out.bstrVal), u"inside"sv);
  VariantClear(&out);
}

TEST(SafeArrayTest, NullArgumentsAreInvalid) {
  Array array = Create(VT_I4, {{1, 0}});
  LONG at[] = {0};
  LONG bound;
  VARTYPE vt;
  int32_t value = 0;
  // Starts non-null so that the failing SafeArrayCopy has to reset it. It only borrows the
  // pointer; array remains the owner.
  SAFEARRAY* out = array.get();

  // This call has no error code to return. 0 is unambiguous because creation refuses an array
  // without dimensions.
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  EXPECT_EQ(SafeArrayGetVartype(nullptr, &vt), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetVartype(array.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(array.get(), 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayPutElement(nullptr, at, &value), E_INVALIDARG);
  EXPECT_EQ(SafeArrayPutElement(array.get(), nullptr, &value), E_INVALIDARG);
  EXPECT_EQ(SafeArrayPutElement(array.get(), at, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(nullptr, at, &value), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(array.get(), nullptr, &value), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(array.get(), at, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayCopy(nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SafeArrayCopy(array.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// Holds a raw pointer because the first destroy is meant to fail, which the owning pointer's
// deleter would report as an error.
TEST(SafeArrayTest, AccessDataFillsRowsInPlaceAndLocksTheArray) {
  SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 2, bounds);
  ASSERT_NE(array, nullptr);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  BSTR* cells = static_cast<BSTR*>(data);
  for (int row = 0; row < 3; ++row) {
    // Writing straight into the storage hands each string to the array without a copy. New cells
    // are null, so nothing is lost by overwriting them.
    cells[2 * row] = SysAllocStringUtf8("name" + std::to_string(row));
    cells[2 * row + 1] = SysAllocStringUtf8(std::to_string(row));
  }
  // The refusal must leave the array whole: the reads further down still expect every string.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  // The one access is already undone, so a second undo has nothing to match and must fail.
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);

  // The last dimension varies fastest: [row, column] is cell 2 * row + column.
  LONG at[2] = {2, 0};
  // Row 2 starts at cell 2 * 2 + 0 = 4, which holds "name2"; column 1 is cell 5, which holds "2".
  BSTR name = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, at, &name), S_OK);
  EXPECT_EQ(BstrView(name), u"name2");
  SysFreeString(name);
  at[1] = 1;
  ASSERT_EQ(SafeArrayGetElement(array, at, &name), S_OK);
  EXPECT_EQ(BstrView(name), u"2");
  SysFreeString(name);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);  // frees the stored strings
}

}  // namespace
