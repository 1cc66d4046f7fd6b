/*
 * Splits a line into words and quotes a value so that it splits back into itself. The splitter
 * passes over the line once with an index that the escape reader also moves on, and text gathers
 * in one word until an unquoted blank or the end of the line closes it. The quoting writes only
 * escapes the reader understands, so the two must change together.
 */
#include "tools/common/words.h"

namespace {

// Gives 0 to 15 for a digit in either case, such as 11 for 'b', and -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the escape after a backslash inside double quotes, starting at line[*i];
// advances *i past it. False when the line ends or \x lacks two hex digits.
bool ReadEscape(std::string_view line, size_t* i, std::string* word) {
  if (*i >= line.size()) return false;
  char c = line[(*i)++];
  switch (c) {
    case 'n': *word += '\n'; return true;
    case 't': *word += '\t'; return true;
    case 'r': *word += '\r'; return true;
    case 'x': {
      // Both digits must lie inside the line before they are read. \x41 then gives 4 * 16 + 1 =
      // 65, 'A'.
      if (*i + 2 > line.size()) return false;
      int high = HexDigit(line[*i]), low = HexDigit(line[*i + 1]);
      if (high < 0 || low < 0) return false;
      *word += static_cast<char>(high * 16 + low);
      *i += 2;
      return true;
    }
    default: *word += c; return true;
  }
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // an empty quoted word still counts
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i++];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word.
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      if (i >= line.size()) return std::nullopt;
      word += line[i++];
    } else if (c == '\'') {
      size_t end = line.find('\'', i);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(line.substr(i, end - i));
      i = end + 1;
    } else if (c == '"') {
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        char d = line[i++];
        if (d == '"') break;
        if (d == '\\') {
          if (!ReadEscape(line, &i, &word)) return std::nullopt;
        } else {
          word += d;
        }
      }
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::string QuoteValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': quoted += "\\\\"; break;
      case '"': quoted += "\\\""; break;
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          // Always two digits, as the reader takes exactly two: 0x1F becomes \x1F, and a digit
          // that follows stays text.
          quoted += "\\x";
          quoted += kHex[byte >> 4];
          quoted += kHex[byte & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}
