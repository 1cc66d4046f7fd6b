/*
 * Checks CleanKeyName against a table of typed names and their expected results.
 */
#include "extension/sidepanel/key_name.h"

#include <gtest/gtest.h>

namespace {

TEST(CleanKeyNameTest, SlashesOfEitherKindBecomeHyphens) {
  const struct {
    const char* typed;
    const char* cleaned;
  } cases[] = {
      {"My Bank", "My Bank"},
      {"", ""},
      {"a/b", "a-b"},
      {"a\\b", "a-b"},
      {"/lead and trail\\", "-lead and trail-"},
      {"//\\\\", "----"},
      {"Visa 01/27", "Visa 01-27"},
      {"~DETAILS~", "~DETAILS~"},
      {"caf\xC3\xA9/\xE2\x82\xAC", "caf\xC3\xA9-\xE2\x82\xAC"},  // UTF-8 around a slash is kept whole
      {"a - b", "a - b"},
  };
  // Replacement goes character by character and runs are not merged: two slashes followed by two
  // backslashes give four hyphens.
  for (const auto& c : cases) {
    EXPECT_EQ(CleanKeyName(c.typed), c.cleaned) << c.typed;
  }
}

}  // namespace
