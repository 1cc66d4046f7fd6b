/*
 * Converts between UTF-8 and UTF-16 one code point at a time. DecodeUtf8 is the single reader of
 * UTF-8 for widening, validating and sanitizing, so the three agree on what is invalid, and
 * AppendUtf8 is the writer for narrowing and sanitizing. Utf8Prefix and CharUpperA work on bytes
 * directly and do not validate.
 */
#include "platform/base/text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i]; advances i. Invalid input yields U+FFFD, clears
// `valid` and consumes one byte (a truncated sequence consumes its valid prefix).
char32_t DecodeUtf8(std::string_view text, size_t& i, bool& valid) {
  valid = false;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    valid = true;
    return b0;
  }
  int length;
  char32_t cp;
  // The smallest code point that needs this length; anything lower is an overlong form.
  char32_t min;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  size_t k = i + 1;
  for (int n = 1; n < length; ++n, ++k) {
    if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
      // Stops at the byte that does not fit without consuming it, so 0xC3 followed by "b" gives
      // U+FFFD and then "b".
      i = k;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  i = k;
  // The sequence is already consumed here, so E0 80 80, which decodes to 0 and is below 0x800,
  // gives one U+FFFD and not three.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  valid = true;
  return cp;
}

// Expects a code point up to 0x10FFFF that is no surrogate; both callers replace anything else
// first.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: each unit written uses up at least one byte, and a pair uses four.
  out.reserve(text.size());
  bool valid;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = DecodeUtf8(text, i, valid);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (cp >> 10));
      out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The bound on i + 1 comes before the read, so a high surrogate at the very end counts as
    // unpaired.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  if (IsAscii(text)) return true;
  bool valid;
  for (size_t i = 0; i < text.size();) {
    DecodeUtf8(text, i, valid);
    if (!valid) return false;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool valid;
  for (size_t i = 0; i < text.size();) AppendUtf8(out, DecodeUtf8(text, i, valid));
  return out;
}

std::string_view Utf8Prefix(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n) {
    // Takes the lead byte, then its continuation bytes (10xxxxxx): three code points of "Grüße"
    // are four bytes. The result is a view into the caller's text and lives no longer than it.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

char* CharUpperA(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    // A plain range test, so the result does not depend on the locale.
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return text;
}
