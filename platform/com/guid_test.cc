#include "platform/com/guid.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Every field has leading zeros, so a missing zero pad shows.
constexpr GUID kSample{0x0012ABCD, 0x00EF, 0x0A0B, {0x01, 0xF2, 0x00, 0x3C, 0x4D, 0x5E, 0x6F, 0x0A}};
constexpr char kSampleText[] = "{0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A}";

TEST(GuidTest, FormatsUpperCaseWithBracesAndZeroPadding) {
  EXPECT_EQ(GuidToString(kSample), kSampleText);
  EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, ParsesEitherCase) {
  EXPECT_EQ(GuidFromString(kSampleText), kSample);
  EXPECT_EQ(GuidFromString("{0012abcd-00ef-0a0b-01f2-003c4d5e6f0a}"), kSample);
  EXPECT_EQ(GuidFromString("{0012aBcD-00Ef-0A0b-01f2-003C4d5E6f0A}"), kSample);
}

TEST(GuidTest, RejectsMalformedText) {
  const std::string bad[] = {
      "",
      "0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A",      // no braces
      "{0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A",     // no closing brace
      "0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A}",     // no opening brace
      "(0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A)",    // wrong brackets
      "{0012ABCD-00EF-0A0B-01F2-003C4D5E6F0}",     // one digit short
      "{0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A0}",   // one digit long
      "{0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A} ",   // trailing space
      " {0012ABCD-00EF-0A0B-01F2-003C4D5E6F0A}",   // leading space
      "{0012ABCD00EF-0A0B-01F2-003C4D5E6F0A-}",    // dash moved
      "{0012ABC-D00EF-0A0B-01F2-003C4D5E6F0A}",    // dash moved inside a group
      "{0012ABCD-00EF-0A0B-01F2003C-4D5E6F0A}",    // Data4 split in the wrong place
      "{0012ABCD_00EF_0A0B_01F2_003C4D5E6F0A}",    // wrong separators
      "{0012ABCG-00EF-0A0B-01F2-003C4D5E6F0A}",    // not a hex digit
      "{+012ABCD-00EF-0A0B-01F2-003C4D5E6F0A}",    // sign
      "{0x12ABCD-00EF-0A0B-01F2-003C4D5E6F0A}",    // 0x prefix
      "{ 012ABCD-00EF-0A0B-01F2-003C4D5E6F0A}",    // space in a group
      "{0012ABCD-00EF-0A0B-01F2-003C4D5E6F0Z}",    // bad last digit
      std::string("{0012ABCD-00EF-0A0B-01F2-003C4D5E\0F0A}", 38),  // embedded NUL
  };
  for (const std::string& text : bad) EXPECT_EQ(GuidFromString(text), std::nullopt) << '"' << text << '"';
}

TEST(GuidTest, NewGuidIsRandomVersion4AndRoundTrips) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    GUID guid = NewGuid();
    EXPECT_EQ(guid.Data3 >> 12, 4) << "version";
    EXPECT_EQ(guid.Data4[0] >> 6, 2) << "variant";
    std::string text = GuidToString(guid);
    EXPECT_EQ(GuidFromString(text), guid) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(GuidTest, NewGuidVariesEveryRandomBit) {
  // Over many GUIDs each of the 122 random bits takes both values; a field left out
  // of the filling (say Data2 or Data4[7]) stays constant.
  GUID all_or{};
  GUID all_and;
  std::memset(&all_and, 0xFF, sizeof all_and);
  for (int i = 0; i < 200; ++i) {
    GUID g = NewGuid();
    all_or.Data1 |= g.Data1, all_and.Data1 &= g.Data1;
    all_or.Data2 |= g.Data2, all_and.Data2 &= g.Data2;
    all_or.Data3 |= g.Data3, all_and.Data3 &= g.Data3;
    for (int k = 0; k < 8; ++k) all_or.Data4[k] |= g.Data4[k], all_and.Data4[k] &= g.Data4[k];
  }
  EXPECT_EQ(all_or.Data1, 0xFFFFFFFFu);
  EXPECT_EQ(all_and.Data1, 0u);
  EXPECT_EQ(all_or.Data2, 0xFFFF);
  EXPECT_EQ(all_and.Data2, 0);
  EXPECT_EQ(all_or.Data3, 0x4FFF);
  EXPECT_EQ(all_and.Data3, 0x4000);
  EXPECT_EQ(all_or.Data4[0], 0xBF);
  EXPECT_EQ(all_and.Data4[0], 0x80);
  for (int k = 1; k < 8; ++k) {
    EXPECT_EQ(all_or.Data4[k], 0xFF) << k;
    EXPECT_EQ(all_and.Data4[k], 0) << k;
  }
}

}  // namespace
