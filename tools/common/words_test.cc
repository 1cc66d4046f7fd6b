// The tools' shell-like word splitting and the value quoting that reads back through it.
#include "tools/common/words.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// An empty vector means a line without words, while nullopt means a malformed line. In the \x4
// case two characters do follow the x, so the length check passes and the closing quote is what
// fails as a digit.
TEST(SplitWordsTest, SplitsLikeAShell) {
  struct Case {
    const char* line;
    std::optional<Words> words;
  } cases[] = {
      {"", Words{}},
      {"  \t ", Words{}},
      {"open  /a/b.db\tpw", Words{"open", "/a/b.db", "pw"}},
      {"'a b' \"c d\"", Words{"a b", "c d"}},
      {"'it''s' x'y'z", Words{"its", "xyz"}},
      {"'' \"\" x", Words{"", "", "x"}},
      {"'\\n \"'", Words{"\\n \""}},
      {R"("a\tb\nc\rd\\e\"f\x41\x7f" )", Words{"a\tb\nc\rd\\e\"fA\x7f"}},
      {R"("\q\'")", Words{"q'"}},
      {R"(a\ b \' \")", Words{"a b", "'", "\""}},
      {R"("Ä ü")", Words{"Ä ü"}},
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
      {"\"a\\\"", std::nullopt},
      {"tail\\", std::nullopt},
      {R"("\x4")", std::nullopt},
      {R"("\xZZ")", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

// The values are std::string with an explicit length where needed, since a zero byte would end a C
// string early.
TEST(QuoteValueTest, UsesCEscapesThatSplitWordsReadsBack) {
  struct Case {
    std::string value;
    const char* quoted;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\r", R"("\n\t\r")"},
      {std::string("\x01\x1f\x7f\0", 4), R"("\x01\x1F\x7F\x00")"},
      {"Grüße", "\"Grüße\""},
      {"'single'", R"("'single'")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteValue(c.value), c.quoted);
    // The round trip must give exactly one word, also for the empty value, whose quotes alone make
    // a word.
    EXPECT_EQ(SplitWords(QuoteValue(c.value)), Words{c.value}) << c.quoted;
  }
  // Covers the bytes 1 to 255, including those from 0x80 up that are not valid UTF-8 in this
  // order; the table above has the zero byte.
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  EXPECT_EQ(SplitWords(QuoteValue(every_byte)), Words{every_byte});
}

}  // namespace
