/*
 * Checks both directions of the owner line: a table of edited lines, then a round trip through
 * OwnerLine for the non-empty owners.
 */
#include "extension/sidepanel/owner_line.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnerLineTest, TheEditedLineNamesTheOwnerWithoutTheCaption) {
  const struct {
    const char* line;
    const char* owner;
  } cases[] = {
      {"Owner: Bob", "Bob"},
      {"Bob", "Bob"},  // the caption typed over too
      {"Owner: ", ""},
      {"Owner: Owner: Bob", "Owner: Bob"},  // only the panel's own caption goes
      {"Owner:Bob", "Owner:Bob"},
      {"owner: Bob", "owner: Bob"},
      {"Owner: Ann Smith ", "Ann Smith "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OwnerOfLine(c.line), c.owner) << c.line;
    if (*c.owner != '\0') {
      // An owner that itself begins with the caption must survive the round trip.
      EXPECT_EQ(OwnerOfLine(OwnerLine(c.owner)), c.owner) << c.owner;
    }
  }
}

}  // namespace
