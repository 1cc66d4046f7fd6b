// Names of saved pages: what of a title remains, and that no title can steer the path.
#include "extension/pagetools/file_name_from_title.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* what;
  std::string title;
  std::string name;
};

TEST(FileNameFromTitleTest, KeepsTheFirst24CharactersButTheDroppedOnes) {
  std::string e_acute = "\xC3\xA9";
  std::string thirty_e;
  for (int i = 0; i < 30; ++i) thirty_e += e_acute;
  const NameCase cases[] = {
      {"empty", "", "no title"},
      {"short", "Sign up", "Sign up"},
      {"30 letters", "abcdefghijklmnopqrstuvwxyzABCD", "abcdefghijklmnopqrstuvwx"},
      // Cut at 24 before the drop: the 25th character never moves up.
      {"25th never looked at", "Tricky: a/b <c> d.e? f|gZ", "Tricky ab c de fg"},
      {"every dropped one", "<\"*./:>?\\|", "no title"},
      {"question marks only", "???", "no title"},
      {"dot dot", "..", "no title"},
      {"dot name", ".hidden", "hidden"},
      {"path", "../../etc/passwd", "etcpasswd"},
      {"spaces stay", "  a  ", "  a  "},
      {"control characters stay", "a\tb\x01", "a\tb\x01"},
      {"counted in characters, not bytes", thirty_e, thirty_e.substr(0, 48)},
  };
  for (const NameCase& c : cases) EXPECT_EQ(FileNameFromTitle(c.title), c.name) << c.what;
}

}  // namespace
