#include "platform/xml/xml_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(XmlTextTest, RefusesWhatXmlCannotHold) {
  const struct {
    std::string text;
    bool holdable;
  } cases[] = {
      {"", true},
      {"plain <&>\"' text", true},
      {"\t\n\r", true},
      {"\x1F", false},
      {"a\x01", false},
      {"\x08", false},
      {"\x0B", false},
      {"\x0C", false},
      {"\x0E", false},
      {std::string("a\0b", 3), false},
      {"\x20\x7F", true},                 // DEL is a character XML 1.0 allows
      {"\xC2\x85", true},                 // so is U+0085
      {"\xED\x9F\xBF", true},             // U+D7FF
      {"\xEE\x80\x80", true},             // U+E000
      {"\xEF\xBF\xBD", true},             // U+FFFD
      {"x\xEF\xBF\xBE", false},           // U+FFFE
      {"\xEF\xBF\xBFx", false},           // U+FFFF
      {"\xEF\xBE\xBF", true},             // U+FFBF
      {"\xEF\xBF", true},                 // a cut sequence is not U+FFFF
      {"\xF0\x90\x80\x80", true},         // U+10000
      {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF: its last bytes are no U+FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(IsXmlText(c.text), c.holdable) << testing::PrintToString(c.text);
}

}  // namespace
