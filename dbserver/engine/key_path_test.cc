#include "dbserver/engine/key_path.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  std::string_view path;
  bool accepted;
  std::vector<std::string_view> components;
};

TEST(KeyPathTest, SplitsComponentsAndRefusesShortPaths) {
  const SplitCase cases[] = {
      {"ab", true, {"ab"}},
      {"Userdata/My Bank/Credit Card/CC#", true, {"Userdata", "My Bank", "Credit Card", "CC#"}},
      // One trailing and then one leading separator are ignored, no more.
      {"a/b/", true, {"a", "b"}},
      {"/a/b", true, {"a", "b"}},
      {"/a/b/", true, {"a", "b"}},
      {"//a", true, {"", "a"}},
      // Two separators in a row give an empty component, except at the very end.
      {"a//b", true, {"a", "", "b"}},
      {"a//", true, {"a"}},
      {"///", true, {""}},
      {"//", true, {}},
      // Characters are code points, not bytes.
      {"/\xC3\xA9", true, {"\xC3\xA9"}},
      {"\xE6\x97\xA5\xE6\x9C\xAC", true, {"\xE6\x97\xA5\xE6\x9C\xAC"}},
      {"", false, {}},
      {"/", false, {}},
      {"\xC3\xA9", false, {}},           // é: one code point in two bytes
      {"\xF0\x9F\x94\x91", false, {}},   // an emoji: one code point in four bytes
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string("path \"") + std::string(c.path) + "\"");
    std::vector<std::string_view> components = {"left over"};
    EXPECT_EQ(SplitKeyPath(c.path, &components), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(components, c.components);
    }
  }
}

}  // namespace
