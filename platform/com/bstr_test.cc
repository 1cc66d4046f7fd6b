#include "platform/com/bstr.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace {

using namespace std::string_view_literals;

// The 32-bit byte length stored before the first unit.
uint32_t PrefixOf(BSTR text) {
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
  return bytes;
}

TEST(BstrTest, LayoutIsPrefixUnitsAndTerminator) {
  for (std::u16string_view text : {u""sv, u"a"sv, u"hello"sv, u"a\0b\0"sv, u"\0\0\0"sv}) {
    BStr s(text);
    ASSERT_FALSE(s.IsNull());
    EXPECT_EQ(PrefixOf(s.Get()), text.size() * 2);
    EXPECT_EQ(s.Length(), text.size());
    EXPECT_EQ(SysStringByteLen(s.Get()), text.size() * 2);
    EXPECT_EQ(s.View(), text);
    EXPECT_EQ(s.Get()[text.size()], u'\0') << "terminator";
  }
}

TEST(BstrTest, NullIsTheAbsentStringAndDiffersFromEmpty) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_TRUE(BstrView(nullptr).empty());
  SysFreeString(nullptr);

  BStr empty = BStr::Attach(SysAllocString(u""));
  ASSERT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(empty.Get()[0], u'\0');

  // Utf8 and view constructors never give the absent string, even for empty text.
  EXPECT_FALSE(BStr::FromUtf8("").IsNull());
  EXPECT_FALSE(BStr(u""sv).IsNull());
  EXPECT_FALSE(BStr::Attach(SysAllocStringView({})).IsNull());
}

TEST(BstrTest, LengthComesFromThePrefixNotFromZeroUnits) {
  const char16_t text[] = u"ab\0cd";
  BStr counted = BStr::Attach(SysAllocStringLen(text, 5));
  EXPECT_EQ(counted.Length(), 5u);
  EXPECT_EQ(counted.View(), u"ab\0cd"sv);

  // A zero-terminated copy stops at the first zero unit.
  BStr terminated = BStr::Attach(SysAllocString(text));
  EXPECT_EQ(terminated.View(), u"ab"sv);

  // Copies keep the zero units too.
  BStr copy = counted;
  EXPECT_NE(copy.Get(), counted.Get());
  EXPECT_EQ(copy.View(), u"ab\0cd"sv);
}

TEST(BstrTest, AllocStringLenCopiesOnlyLengthUnits) {
  BStr prefix = BStr::Attach(SysAllocStringLen(u"abcdef", 3));
  EXPECT_EQ(prefix.View(), u"abc"sv);
  EXPECT_EQ(prefix.Get()[3], u'\0');
}

TEST(BstrTest, AllocStringLenOfNullGivesZeroUnits) {
  BStr zeros = BStr::Attach(SysAllocStringLen(nullptr, 4));
  ASSERT_FALSE(zeros.IsNull());
  EXPECT_EQ(zeros.View(), u"\0\0\0\0"sv);
  EXPECT_EQ(zeros.Get()[4], u'\0');
  EXPECT_FALSE(BStr::Attach(SysAllocStringLen(nullptr, 0)).IsNull());
}

// Blocks of freed strings are reused by the allocator: a new string must come back with
// its own length, its own units (zeros when none are given) and its terminator, however
// its block was used before, and strings may be freed on another thread.
TEST(BstrTest, ReusedBlocksHoldOnlyTheNewString) {
  for (int round = 0; round < 3; ++round) {
    std::vector<BSTR> texts;
    for (UINT length = 0; length <= 40; ++length) {
      texts.push_back(SysAllocStringLen(std::u16string(length, u'x').c_str(), length));
      texts.push_back(SysAllocStringLen(nullptr, length));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      UINT length = static_cast<UINT>(i / 2);
      SCOPED_TRACE(testing::Message() << "round " << round << " length " << length);
      ASSERT_NE(texts[i], nullptr);
      EXPECT_EQ(PrefixOf(texts[i]), 2 * length);
      EXPECT_EQ(BstrView(texts[i]), std::u16string(length, i % 2 == 0 ? u'x' : u'\0'));
      EXPECT_EQ(texts[i][length], u'\0');
    }
    if (round == 1) {
      std::thread([&texts] {
        for (BSTR text : texts) SysFreeString(text);
      }).join();
    } else {
      for (BSTR text : texts) SysFreeString(text);
    }
  }
}

TEST(BstrTest, LengthWhoseBytesDoNotFitThePrefixGivesNull) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(BstrTest, Utf8RoundTripCountsUtf16Units) {
  // é and € are one unit each; U+1D11E is a surrogate pair.
  const std::string utf8 = "h\xC3\xA9llo \xE2\x82\xAC\xF0\x9D\x84\x9E";
  BStr s = BStr::FromUtf8(utf8);
  EXPECT_EQ(s.View(), u"h\u00E9llo \u20AC\U0001D11E"sv);
  EXPECT_EQ(s.Length(), 9u);
  EXPECT_EQ(Utf16ToUtf8(s.View()), utf8);
}

TEST(BstrTest, OwnerCopiesMovesAndHandsOut) {
  BStr original(u"value"sv);
  BStr copy = original;
  EXPECT_NE(copy.Get(), original.Get());
  EXPECT_EQ(copy.View(), original.View());

  BStr absent;
  BStr absent_copy = absent;
  EXPECT_TRUE(absent_copy.IsNull());

  BSTR raw = original.Get();
  BStr moved = std::move(original);
  EXPECT_EQ(moved.Get(), raw);
  EXPECT_TRUE(original.IsNull());

  // Assignment frees the old string (the leak checker sees it otherwise).
  copy = moved;
  EXPECT_EQ(copy.View(), u"value"sv);

  // Receive frees the held string before the callee writes a new one.
  *copy.Receive() = SysAllocString(u"out");
  EXPECT_EQ(copy.View(), u"out"sv);

  BSTR detached = copy.Detach();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(BstrView(detached), u"out"sv);
  SysFreeString(detached);
}

}  // namespace
