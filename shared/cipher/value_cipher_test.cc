/*
 * Checks the value cipher against two plainer models: blocks packed by hand and enciphered by the
 * Blowfish core alone, and a hex reader that takes one digit at a time. Expected values go from
 * key bytes and (L, R) words through the core into digits, so mistakes in packing, padding, key
 * widening or hex reading show up apart from the rounds themselves. Other tests compare the cipher
 * with itself: round trips, cache on against off, many texts against one. The cache switch
 * outlives a single test, so the fixture restores it. Hex input whose bounds matter is held in
 * heap blocks of exactly its size.
 */
#include "shared/cipher/value_cipher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// Leading zeros are kept so that a block always fills 16 digits: (0x1, 0) gives
// "0000000100000000". The 17th char holds the terminator.
std::string BlockHex(uint32_t left, uint32_t right) {
  char text[17];
  std::snprintf(text, sizeof(text), "%08X%08X", left, right);
  return text;
}

// The key is passed as raw bytes, already widened. SetKey takes them cyclically, so {'k', 0} is
// read 36 times over to make up its 72 bytes.
Blowfish CoreFor(const std::vector<uint8_t>& key) {
  Blowfish blowfish;
  blowfish.SetKey(key.data(), key.size());
  return blowfish;
}

// The digits the value cipher must produce for these (L, R) words, from the core alone.
std::string CoreHex(const std::vector<uint8_t>& key, std::vector<std::pair<uint32_t, uint32_t>> words) {
  // One schedule serves all the words, and nothing carries over from block to block, so the result
  // is simply the blocks' digits joined in order.
  Blowfish blowfish = CoreFor(key);
  std::string hex;
  // The binding copies each pair, and Encrypt then overwrites that copy through its reference
  // parameters.
  for (auto [left, right] : words) {
    blowfish.Encrypt(left, right);
    hex += BlockHex(left, right);
  }
  return hex;
}

// Hex text in a heap block of exactly its size, so that AddressSanitizer reports any
// read past its end (a std::string would have a terminator there).
class ExactText {
 public:
  // An empty text still gets a non-null pointer, since new char[0] returns one, and the memcpy
  // then copies nothing.
  explicit ExactText(std::string_view text) : size_(text.size()), data_(new char[text.size()]) {
    std::memcpy(data_.get(), text.data(), size_);
  }
  // The view is good for as long as the heap block lives. Moving an ExactText, as a growing vector
  // does, hands over the same block, so views taken earlier keep pointing at the right bytes.
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  size_t size_;
  std::unique_ptr<char[]> data_;
};

// Keeps every test starting and ending with the cache on, as in production.
class ValueCipherTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion as well, so CacheOnAndOffAgree, whose last pass leaves the cache
  // off, does not affect the test after it.
  void TearDown() override { SetCipherCacheEnabled(true); }
};

// L is bytes 0-3 of the block read little-endian, R bytes 4-7; a wide key is its units
// low byte first, a narrow key sign-extended to units first.
TEST_F(ValueCipherTest, BlockLayoutMatchesTheCore) {
  struct WideCase {
    std::u16string key, plain;
    std::vector<uint8_t> key_bytes;
    std::vector<std::pair<uint32_t, uint32_t>> words;
  };
  // "AB" is the units 0x0041 and 0x0042; the first goes into the low half, so L is 0x00420041 and
  // R is zero padding. A fifth unit, as in "ABCDE", opens a second block holding only 0x00000045.
  const WideCase wide_cases[] = {
      {u"k", u"AB", {'k', 0}, {{0x00420041, 0}}},
      {u"k", u"ABCD", {'k', 0}, {{0x00420041, 0x00440043}}},
      {u"k", u"ABCDE", {'k', 0}, {{0x00420041, 0x00440043}, {0x00000045, 0}}},
      {u"\u00E9\u4E2D", u"\u20AC", {0xE9, 0x00, 0x2D, 0x4E}, {{0x000020AC, 0}}},
  };
  for (const WideCase& c : wide_cases) {
    std::string expected = CoreHex(c.key_bytes, c.words);
    EXPECT_EQ(EncipherToHex(c.key, c.plain), expected);
    // The padding does not come back, because deciphering ends at the first zero unit. Comparing
    // the optional with a string also fails if it holds no value.
    EXPECT_EQ(DecipherFromHex(c.key, expected), c.plain);
  }

  struct NarrowCase {
    std::string key, plain;
    std::vector<uint8_t> key_bytes;
    std::vector<std::pair<uint32_t, uint32_t>> words;
  };
  // A narrow block takes eight bytes, not four units, so "ABCD" alone fills L as 0x44434241. Only
  // the key is sign-extended: key byte 0xE9 becomes the bytes E9 FF, while plain byte 0xFF stays
  // 0x000000FF.
  const NarrowCase narrow_cases[] = {
      {"k", "ABCDEFGH", {'k', 0}, {{0x44434241, 0x48474645}}},
      {"k", "ABCDEFGHI", {'k', 0}, {{0x44434241, 0x48474645}, {0x00000049, 0}}},
      {"\xE9", "\xFF", {0xE9, 0xFF}, {{0x000000FF, 0}}},
  };
  for (const NarrowCase& c : narrow_cases) {
    std::string expected = CoreHex(c.key_bytes, c.words);
    EXPECT_EQ(EncipherNarrowToHex(c.key, c.plain), expected);
    EXPECT_EQ(DecipherNarrowFromHex(c.key, expected), c.plain);
  }
}

// Long texts are enciphered several blocks at a time; each block must still come out
// as the core makes it on its own.
TEST_F(ValueCipherTest, ManyBlocksMatchTheCoreBlockByBlock) {
  // The lengths lie around a whole number of blocks: 15 units make four blocks with the last one
  // padded, 16 fill four exactly, 17 spill into a fifth, and 37 make ten.
  for (size_t units : {15u, 16u, 17u, 37u}) {
    std::u16string plain;
    std::vector<std::pair<uint32_t, uint32_t>> words((units + 3) / 4, {0, 0});
    for (size_t i = 0; i < units; ++i) {
      // The largest unit is 0x41 + 977 * 36 = 35237, so no unit wraps round or is zero, and the
      // deciphered text is not cut short. All units differ, so swapped blocks would be noticed.
      char16_t unit = static_cast<char16_t>(0x41 + 977 * i);
      plain += unit;
      // Units 0 and 1 of each block go to L, 2 and 3 to R, the even one in the low half. Unit 6,
      // for example, lands in the low half of words[1].second.
      uint32_t& word = i % 4 < 2 ? words[i / 4].first : words[i / 4].second;
      word |= uint32_t{unit} << (16 * (i % 2));
    }
    std::string expected = CoreHex({'k', 0, 'e', 0, 'y', 0}, words);
    EXPECT_EQ(EncipherToHex(u"key", plain), expected) << units;
    EXPECT_EQ(DecipherFromHex(u"key", expected), plain) << units;
  }
}

TEST_F(ValueCipherTest, SixteenUpperCaseDigitsPerBlock) {
  // Digits are 16 times the units divided by four, rounded up: 4 units give 16 digits and 5 give
  // 32. Zero units give no block at all, not a block of padding.
  const struct {
    size_t wide_units, digits;
  } wide_cases[] = {{0, 0}, {1, 16}, {4, 16}, {5, 32}, {8, 32}, {9, 48}};
  for (auto c : wide_cases) {
    std::string hex = EncipherToHex(u"key", std::u16string(c.wide_units, u'x'));
    EXPECT_EQ(hex.size(), c.digits) << c.wide_units << " units";
    for (char ch : hex) EXPECT_TRUE(std::isxdigit(ch) && !std::islower(ch)) << hex;
  }
  // The same rounding by eight bytes: 8 bytes give 16 digits, 9 give 32.
  const struct {
    size_t bytes, digits;
  } narrow_cases[] = {{0, 0}, {1, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 48}};
  for (auto c : narrow_cases)
    EXPECT_EQ(EncipherNarrowToHex("key", std::string(c.bytes, 'x')).size(), c.digits) << c.bytes << " bytes";
}

TEST_F(ValueCipherTest, EmptyInputs) {
  EXPECT_EQ(EncipherToHex(u"key", u""), "");
  // Wide empty text does not round-trip to itself: it enciphers to "", which reads back as the
  // absent string. The narrow form has no absent string and gives "" again.
  EXPECT_EQ(DecipherFromHex(u"key", ""), std::nullopt);
  EXPECT_EQ(EncipherNarrowToHex("key", ""), "");
  EXPECT_EQ(DecipherNarrowFromHex("key", ""), "");
}

TEST_F(ValueCipherTest, RoundTrips) {
  // No plain text here holds a zero unit, which would end it early. 0x0100 and 0x8000 do have a
  // zero low byte, so the end must be judged by whole units and not by bytes. The emoji takes two
  // units.
  const struct {
    std::u16string key, plain;
  } wide_cases[] = {
      {u"key", u"a"},
      {u"key", u"abcd"},
      {u"key", u"abcde"},
      {u"Schl\u00FCssel \u65E5\u672C", u"Gr\u00FC\u00DFe \u4E16\u754C \U0001F600 \uFFFF"},
      {u"", u"an empty key works like any other"},
      {u"\U0001F511", u"\u0100\u0001\u8000"},
  };
  for (const auto& c : wide_cases) {
    std::string hex = EncipherToHex(c.key, c.plain);
    EXPECT_EQ(DecipherFromHex(c.key, hex), c.plain);
    // Deciphering through a cipher object made for the key ties the cached free functions to the
    // class itself.
    EXPECT_EQ(ValueCipher::ForKey(c.key).DecipherFromHex(hex), c.plain);
  }

  // "exactly8" fills its block, so there is no padding zero and the text must end with the block.
  // The last literal is split before "e" because the hex escape would otherwise take that letter
  // as another digit.
  const struct {
    std::string key, plain;
  } narrow_cases[] = {
      {"key", "z"},
      {"key", "exactly8"},
      {"\x80\xFF\xE9", "\x80\x81\xFE\xFF bytes above 0x7F"},
      {"Schl\xC3\xBCssel", "Gr\xC3\xBC\xC3\x9F" "e"},
  };
  for (const auto& c : narrow_cases) {
    std::string hex = EncipherNarrowToHex(c.key, c.plain);
    EXPECT_EQ(DecipherNarrowFromHex(c.key, hex), c.plain);
    EXPECT_EQ(ValueCipher::ForNarrowKey(c.key).DecipherNarrowFromHex(hex), c.plain);
  }
}

// Texts deciphered together come out as each one alone: short ones share the words on
// the stack, a long one goes by itself, and runs break wherever the blocks no longer fit.
TEST_F(ValueCipherTest, DecipherEachMatchesOneByOne) {
  const ValueCipher cipher = ValueCipher::ForKey(u"key");
  std::vector<std::string> hex;
  // The fill character is at least 'a', so no text ends early. The zeros put empty entries between
  // others, which must not shift later results into the wrong slot.
  for (size_t units : {1, 0, 4, 5, 63, 64, 65, 3, 200, 8, 0, 33, 31, 2, 2, 2, 2, 2, 2, 2, 2, 2})
    hex.push_back(units == 0 ? "" : cipher.EncipherToHex(std::u16string(units, u'a' + units % 26)));
  // The first half reads as 0x12345678; the second begins with a non-digit and reads as 0.
  hex.push_back("12345678ZZ");  // not hexadecimal throughout
  hex.push_back(cipher.EncipherToHex(u"ab\0cd"s));
  std::vector<ExactText> exact;
  std::vector<std::string_view> views;
  for (const std::string& text : hex) exact.emplace_back(text);
  for (const ExactText& text : exact) views.push_back(text.view());
  // The results start out filled, so an entry that is skipped or only appended to, such as one for
  // empty hex, would show the old characters.
  std::vector<std::u16string> texts(views.size(), u"left over");
  cipher.DecipherEachFromHex(views, texts);
  for (size_t i = 0; i < views.size(); ++i) {
    std::u16string alone;
    // The returned bool is not needed: for empty hex this call leaves the text empty, just as the
    // batch call must.
    cipher.DecipherFromHex(views[i], &alone);
    EXPECT_EQ(texts[i], alone) << i;
  }
}

TEST_F(ValueCipherTest, DecipheredTextEndsAtItsFirstZero) {
  // The s suffix keeps the zero and what follows it; a plain literal would be cut at the zero
  // before it reached the cipher.
  std::u16string wide = u"ab\0cd"s;
  EXPECT_EQ(DecipherFromHex(u"key", EncipherToHex(u"key", wide)), u"ab");
  std::u16string leading = u"\0abc"s;
  // A leading zero gives an empty text but not the absent string, because the hex itself is not
  // empty.
  EXPECT_EQ(DecipherFromHex(u"key", EncipherToHex(u"key", leading)), u"");

  std::string narrow = "ab\0cdefghij"s;
  EXPECT_EQ(DecipherNarrowFromHex("key", EncipherNarrowToHex("key", narrow)), "ab");
}

TEST_F(ValueCipherTest, OnlyTheFirst36KeyCharactersCount) {
  // With one more character this makes 36, and 36 units of two bytes are the 72 key bytes that are
  // read. Anything after that is ignored.
  const std::u16string first35 = u"abcdefghijklmnopqrstuvwxyz012345678";
  const std::u16string plain = u"some value";
  std::string hex = EncipherToHex(first35 + u"9", plain);
  EXPECT_EQ(EncipherToHex(first35 + u"9" + u"tail", plain), hex);
  EXPECT_EQ(EncipherToHex(first35 + u"9" + u"other tail", plain), hex);
  EXPECT_NE(EncipherToHex(first35 + u"8" + u"tail", plain), hex);
  // A 35-character key is repeated from its start, so its 36th place holds 'a' and not '9'.
  EXPECT_NE(EncipherToHex(first35, plain), hex);

  // A narrow key is widened before use, so its limit is also 36 characters, not 72.
  const std::string narrow35 = "abcdefghijklmnopqrstuvwxyz012345678";
  std::string narrow_hex = EncipherNarrowToHex(narrow35 + "9", "value");
  EXPECT_EQ(EncipherNarrowToHex(narrow35 + "9tail", "value"), narrow_hex);
  EXPECT_NE(EncipherNarrowToHex(narrow35 + "8tail", "value"), narrow_hex);
}

TEST_F(ValueCipherTest, KeyEndsAtItsFirstZero) {
  EXPECT_EQ(EncipherToHex(u"abc\0xyz"s, u"value"), EncipherToHex(u"abc", u"value"));
  EXPECT_EQ(EncipherNarrowToHex("abc\0xyz"s, "value"), EncipherNarrowToHex("abc", "value"));
  // Shows that a further character does change the result when no zero stands before it.
  EXPECT_NE(EncipherToHex(u"abc", u"value"), EncipherToHex(u"abcx", u"value"));
}

TEST_F(ValueCipherTest, NarrowKeyBytesAreSignExtended) {
  // Byte 0xE9 is -23 as a signed char, which widens to the unit 0xFFE9. Zero extension would give
  // 0x00E9, the key that must not match.
  EXPECT_EQ(ValueCipher::ForNarrowKey("\xE9").EncipherToHex(u"text"),
            ValueCipher::ForKey(u"\xFFE9").EncipherToHex(u"text"));
  EXPECT_NE(ValueCipher::ForNarrowKey("\xE9").EncipherToHex(u"text"),
            ValueCipher::ForKey(u"\x00E9").EncipherToHex(u"text"));
  // The form of the key and the form of the text are independent: here a wide key enciphers narrow
  // text.
  EXPECT_EQ(EncipherNarrowToHex("a\x80z", "text"), ValueCipher::ForKey(u"a\xFF80z").EncipherNarrowToHex("text"));
}

TEST_F(ValueCipherTest, KeyMaterialRepeatsTheKeyBytes) {
  const ValueCipher cipher = ValueCipher::ForKey(u"ab");
  const uint8_t* material = cipher.material();
  // "ab" is four bytes with the low byte of each unit first, so the pattern repeats 18 times in
  // the 72.
  for (size_t i = 0; i < 72; i += 4) {
    EXPECT_EQ(material[i], 'a');
    EXPECT_EQ(material[i + 1], 0);
    EXPECT_EQ(material[i + 2], 'b');
    EXPECT_EQ(material[i + 3], 0);
  }
}

TEST_F(ValueCipherTest, EcbEnciphersEqualBlocksAlike) {
  std::string once = EncipherToHex(u"key", u"same text");
  EXPECT_EQ(EncipherToHex(u"key", u"same text"), once);
  // Eight units make two equal blocks, so digits 0 to 15 must equal digits 16 to 31.
  std::string twice = EncipherToHex(u"key", u"abcdabcd");
  EXPECT_EQ(twice.substr(0, 16), twice.substr(16, 16));
  EXPECT_NE(EncipherToHex(u"other key", u"same text"), once);
}

TEST_F(ValueCipherTest, LowerCaseDigitsDecipherLikeUpperCase) {
  std::string hex = EncipherToHex(u"key", u"Mixed Case \u00C4");
  std::string lower = hex;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Without a letter among the digits, lowering the case would change nothing and the check below
  // would prove nothing.
  ASSERT_NE(lower, hex);
  EXPECT_EQ(DecipherFromHex(u"key", lower), u"Mixed Case \u00C4");

  std::string narrow_hex = EncipherNarrowToHex("key", "narrow");
  for (char& c : narrow_hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(DecipherNarrowFromHex("key", narrow_hex), "narrow");
}

// Each half is read like "%X": digits up to the first non-digit or the end of the text
// (or of its 8 characters), none at all reading as 0.
TEST_F(ValueCipherTest, MalformedHexReadsDigitsUpToTheFirstNonDigit) {
  const std::vector<uint8_t> key_bytes = {'k', 0};
  // The halves are cut by position before any digit is read, so a bad digit spoils only its own
  // half: "zzzzzzzz12" reads as 0 and 0x12. A space or a minus sign counts as a non-digit, and a
  // 17th digit starts a second block whose other words are 0.
  const struct {
    std::string hex;
    std::vector<std::pair<uint32_t, uint32_t>> words;
  } cases[] = {
      {"1", {{0x1, 0}}},
      {"1g23", {{0x1, 0}}},
      {"zzzzzzzz12", {{0, 0x12}}},
      {"ABCDEF012", {{0xABCDEF01, 0x2}}},
      {"ABCDEF01 2345678", {{0xABCDEF01, 0}}},
      {"00000001FFFFFFFF7", {{0x1, 0xFFFFFFFF}, {0x7, 0}}},
      {"-1", {{0, 0}}},
      {"\x80\xFF", {{0, 0}}},
  };
  const Blowfish blowfish = CoreFor(key_bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    std::vector<uint8_t> bytes;
    for (auto [left, right] : c.words) {
      blowfish.Decrypt(left, right);
      // Turns the words back into text bytes, low byte first and L before R, as the block layout
      // has it.
      for (uint32_t word : {left, right})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    std::u16string wide;
    // Each block adds eight bytes, so bytes[i + 1] exists whenever bytes[i] does. Wide text ends
    // at a zero pair; narrow text, below, ends at a single zero byte and so may be shorter.
    for (size_t i = 0; i < bytes.size() && (bytes[i] | bytes[i + 1]) != 0; i += 2)
      wide.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    std::string narrow;
    for (size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) narrow.push_back(static_cast<char>(bytes[i]));

    ExactText hex(c.hex);
    EXPECT_EQ(DecipherFromHex(u"k", hex.view()), wide);
    EXPECT_EQ(DecipherNarrowFromHex("k", hex.view()), narrow);
  }
}

// "%X" of up to 8 characters, one at a time: the plain reading the cipher must match.
uint32_t ReferenceWord(std::string_view hex) {
  uint32_t value = 0;
  // Taking at most eight digits keeps the value within 32 bits. "1g23" stops at 'g' and gives 1.
  for (char c : hex.substr(0, 8)) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// The wide text that hex must decipher to under the key "k", from the core alone.
std::u16string ReferenceDecipher(std::string_view hex) {
  const Blowfish blowfish = CoreFor({'k', 0});
  std::u16string text;
  // A partial last block still counts: 17 digits give two blocks.
  for (size_t block = 0; 16 * block < hex.size(); ++block) {
    uint32_t words[2];
    for (size_t half = 0; half < 2; ++half) {
      size_t begin = 16 * block + 8 * half;
      // substr throws when its start lies past the end, so a half that is missing altogether is
      // set to 0 here. With 3 digits, the second half would begin at 8.
      words[half] = begin < hex.size() ? ReferenceWord(hex.substr(begin)) : 0;
    }
    blowfish.Decrypt(words[0], words[1]);
    for (uint32_t word : words) {
      // The low half of each word is the earlier unit. The first zero unit ends the whole text,
      // not just its block.
      for (int shift : {0, 16}) {
        auto unit = static_cast<char16_t>(word >> shift);
        if (unit == 0) return text;
        text.push_back(unit);
      }
    }
  }
  return text;
}

// Eight digits are read at once where they fit; every byte value at every position, and
// texts of every length and block count, must still read as the plain reading does.
TEST_F(ValueCipherTest, WordReadingMatchesReadingDigitByDigit) {
  // Two blocks with digits of both cases, so each of the 32 positions is tried in either half of
  // either block.
  const std::string base = "0123456789abcDEF" "FEDCBA9876543210";
  const ValueCipher cipher = ValueCipher::ForKey(u"k");
  // Shared by all rounds, so every call must also replace what the one before it left.
  std::u16string text;
  for (size_t position = 0; position < base.size(); ++position) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string hex = base;
      hex[position] = static_cast<char>(byte);
      ExactText exact(hex);
      ASSERT_TRUE(cipher.DecipherFromHex(exact.view(), &text));
      ASSERT_EQ(text, ReferenceDecipher(hex)) << "byte " << byte << " at " << position;
    }
  }
  // These 36 digits do not divide into 16, so the nine blocks start at nine different places in
  // the pattern.
  const std::string digits = "89ABCDEFabcdef0123456789FEDCBAfedcba";
  for (size_t blocks = 1; blocks <= 9; ++blocks) {
    std::string hex;
    while (hex.size() < 16 * blocks) hex += digits;
    hex.resize(16 * blocks);
    // The cuts end the text within or at the edge of a half: 8 removes the last half entirely, 9
    // leaves seven digits in the half before it, and 15 leaves a single digit in the last block.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}}) {
      std::string_view view = std::string_view(hex).substr(0, hex.size() - cut);
      ExactText exact(view);
      EXPECT_EQ(cipher.DecipherFromHex(exact.view()), ReferenceDecipher(view)) << blocks << " blocks less " << cut;
    }
  }
}

TEST_F(ValueCipherTest, OddLengthHexStaysInsideTheText) {
  std::string hex = EncipherToHex(u"key", u"a longer value of several blocks");
  // The 32 units make 8 blocks, so the lengths run from 1 to 128 digits and end at each position
  // of a block.
  for (size_t length = 1; length <= hex.size(); ++length) {
    ExactText cut(std::string_view(hex).substr(0, length));
    DecipherFromHex(u"key", cut.view());
    DecipherNarrowFromHex("key", cut.view());
  }
  // The whole text still deciphers: the loop above checked nothing but memory safety.
  EXPECT_EQ(DecipherFromHex(u"key", ExactText(hex).view()), u"a longer value of several blocks");
}

TEST_F(ValueCipherTest, CacheOnAndOffAgree) {
  // Repeated keys let the cached pass find a key it has already set up, with another key used in
  // between.
  const std::u16string keys[] = {u"one", u"two", u"one", u"\u00FC\u00F1\u00EE", u"two"};
  std::vector<std::string> cached, uncached;
  for (bool enabled : {true, false}) {
    SetCipherCacheEnabled(enabled);
    for (const std::u16string& key : keys) {
      std::string hex = EncipherToHex(key, u"value " + key);
      EXPECT_EQ(DecipherFromHex(key, hex), u"value " + key);
      (enabled ? cached : uncached).push_back(hex);
    }
  }
  EXPECT_EQ(cached, uncached);
  // Equal lists could still share one mistake, so the first entry is also compared with a cipher
  // made directly for its key.
  EXPECT_EQ(cached[0], ValueCipher::ForKey(u"one").EncipherToHex(u"value one"));
}

// Six keys in turn overflow a cache of four entries again and again; every result must
// still be the one a freshly set-up cipher gives.
TEST_F(ValueCipherTest, CacheCyclingThroughSixKeys) {
  const std::u16string keys[] = {u"k1", u"k2", u"k3", u"k4", u"k5", u"k6"};
  std::vector<std::string> fresh;
  for (const std::u16string& key : keys) fresh.push_back(ValueCipher::ForKey(key).EncipherToHex(u"value"));

  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < std::size(keys); ++i) {
      // Going back the other way asks first for the keys used last: round 1 starts with k6, where
      // round 0 ended. The order of use therefore varies instead of repeating one cycle.
      size_t k = (round % 2 == 0) ? i : std::size(keys) - 1 - i;  // forwards, then backwards
      EXPECT_EQ(EncipherToHex(keys[k], u"value"), fresh[k]) << "round " << round << " key " << k;
      EXPECT_EQ(DecipherFromHex(keys[k], fresh[k]), u"value");
      // The bytes are compared at once because the cached reference lasts only until the next
      // look-up, and the temporary cipher only to the end of the expression.
      EXPECT_EQ(std::memcmp(CachedCipher(keys[k]).material(), ValueCipher::ForKey(keys[k]).material(), 72), 0);
    }
    // A narrow key shares the cache with the wide ones.
    EXPECT_EQ(EncipherNarrowToHex("k3", "value"), ValueCipher::ForKey(u"k3").EncipherNarrowToHex("value"));
  }
}

}  // namespace
