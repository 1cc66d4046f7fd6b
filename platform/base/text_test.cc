/*
 * Checks the conversions in both directions, with valid samples, one case for each kind of broken
 * UTF-8, and surrogates without a partner. The prefix test uses multi-byte letters, so that
 * counting bytes would fail it.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, RoundTripsValidText) {
  const std::u16string samples[] = {u"", u"plain", u"Grüße", u"日本語", u"emoji \U0001F600 end"};
  for (const auto& sample : samples) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(sample)), sample);
}

TEST(TextTest, InvalidInputBecomesReplacementCharacter) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},                       // truncated two-byte sequence
      {"\xE0\x80\x80", u"\uFFFD"},                 // overlong
      {"\xED\xA0\x80", u"\uFFFD"},               // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},           // above U+10FFFF
      {"\xEF\xBF\xBD", u"\uFFFD"},               // a real U+FFFD is kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
    // The last case converts to U+FFFD like the broken ones, yet it is valid input; only the
    // validity check tells them apart.
    EXPECT_EQ(IsValidUtf8(c.utf8), c.utf8 == "\xEF\xBF\xBD") << c.utf8;
    EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(c.utf8)));
  }
}

TEST(TextTest, UnpairedSurrogatesNarrowToReplacementCharacter) {
  EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(TextTest, PrefixCountsCodePoints) {
  EXPECT_EQ(Utf8Prefix("Grüße", 3), "Grü");
  EXPECT_EQ(Utf8Prefix("日本語", 2), "日本");
  // A count past the end gives the whole text.
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

}  // namespace
