/*
 * Feeds one table of replies to both the parser and the comparison, so each case pins the number
 * found and the verdict drawn from it.
 */
#include "extension/update/build_number.h"

#include <gtest/gtest.h>

namespace {

TEST(BuildNumberTest, FirstRunOfDigitsWithFourDigitsAnnouncesABuild) {
  struct Case {
    const char* reply;
    std::optional<int> number;
    // Holds only while kCurrentBuildNumber is 2000: 2001 is newer, 2000 itself is not. Raising the
    // constant means revisiting this column, while the number column stays as it is.
    bool newer;
  } const cases[] = {
      {"2000", 2000, false},
      {"2001", 2001, true},
      {"version 2105 beta", 2105, true},
      {"build:2105\nbuild 1000", 2105, true},
      {"12000", std::nullopt, false},
      {"999", std::nullopt, false},
      {"1000", 1000, false},
      {"9999 9999", 9999, true},
      {"no digits at all", std::nullopt, false},
      {"", std::nullopt, false},
      {"-2500", 2500, true},  // the sign is text before the digits
      {"99999999999999999999", std::nullopt, false},
      {"%s%n 2002 %x", 2002, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(AnnouncedBuildNumber(c.reply), c.number);
    EXPECT_EQ(AnnouncesNewerBuild(c.reply), c.newer);
  }
}

}  // namespace
