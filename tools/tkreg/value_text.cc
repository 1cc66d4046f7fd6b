/*
 * Converts registry data between stored bytes and text for the command line, query output and
 * export lines. Each direction switches on the value's type and leaves the work to small helpers
 * that keep no state beyond the constant name table. Parsing answers unfit text with nullopt,
 * while the showing side falls back to hex. Numbers are built byte by byte, so the host's byte
 * order doesn't matter.
 */
#include "tools/tkreg/value_text.h"

#include <cstdio>
#include <cstring>

namespace {

struct NamedType {
  const char* name;
  DWORD type;
};

// Read in both directions, by ParseTypeName and TypeName. A type added here becomes a name
// ParseTypeName accepts, so ParseData needs a case for it too.
constexpr NamedType kTypes[] = {
    {"REG_NONE", REG_NONE},         {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_BINARY", REG_BINARY},     {"REG_DWORD", REG_DWORD}, {"REG_MULTI_SZ", REG_MULTI_SZ},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> ParseNumber(std::string_view text) {
  int base = 10;
  // The size test leaves a bare "0x" in base 10, where the 'x' is then refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t number = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    // HexDigit takes a to f in either base, so the comparison with base is what refuses "1f" as
    // decimal.
    if (digit < 0 || digit >= base) return std::nullopt;
    number = number * base + digit;
    // Checked after each digit, so the 64-bit product can't wrap, however long the text is.
    if (number > 0xFFFFFFFFu) return std::nullopt;
  }
  DWORD value = static_cast<DWORD>(number);
  std::string bytes(4, '\0');
  // Lowest byte first: "0x1F4" is 500 and becomes F4 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::optional<std::string> ParseHex(std::string_view text) {
  // An even length also keeps text[i + 1] below within bounds.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

// A backslash must start "\0" or "\\".
std::optional<std::string> ParseMultiText(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(text[i]);
      continue;
    }
    if (i + 1 == text.size()) return std::nullopt;
    char next = text[++i];
    if (next == '0') {
      bytes.push_back('\0');
    } else if (next == '\\') {
      bytes.push_back('\\');
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

DWORD LittleEndianNumber(std::string_view data) {
  DWORD number = 0;
  // Needs at least 4 bytes, which the callers check. F4 01 00 00 gives 0x000001F4, or 500; the
  // unsigned cast keeps F4 from being sign-extended over the higher bits.
  for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(data[i]);
  return number;
}

std::string HexBytes(std::string_view data, const char* separator) {
  std::string text;
  for (size_t i = 0; i < data.size(); ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(data[i]));
    if (i > 0) text += separator;
    text += digits;
  }
  return text;
}

bool HasControlByte(std::string_view text) {
  for (char c : text) {
    // The cast lets bytes from 0x80 up, as in UTF-8 text, pass; as negative chars they would count
    // as below 0x20.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace

std::optional<DWORD> ParseTypeName(std::string_view name) {
  for (const NamedType& named : kTypes) {
    // REG_NONE is in the table only for TypeName; ParseData has no form for it.
    if (named.type != REG_NONE && name == named.name) return named.type;
  }
  return std::nullopt;
}

std::string TypeName(DWORD type) {
  for (const NamedType& named : kTypes) {
    if (named.type == type) return named.name;
  }
  return "type " + std::to_string(type);
}

std::optional<std::string> ParseData(DWORD type, std::string_view text) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return std::string(text);
    case REG_MULTI_SZ: return ParseMultiText(text);
    case REG_DWORD: return ParseNumber(text);
    case REG_BINARY: return ParseHex(text);
    default: return std::nullopt;
  }
}

std::string ShowData(DWORD type, std::string_view data) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return std::string(data);
    case REG_MULTI_SZ: {
      std::string text;
      for (char c : data) {
        if (c == '\0') {
          text += "\\0";
        } else {
          // Doubling keeps a stored backslash followed by the digit 0, shown as \\0, distinct from
          // a zero byte, shown as \0.
          if (c == '\\') text.push_back('\\');
          text.push_back(c);
        }
      }
      return text;
    }
    case REG_DWORD:
      if (data.size() == 4) return std::to_string(LittleEndianNumber(data));
      return HexBytes(data, "");
    default: return HexBytes(data, "");
  }
}

std::string ExportLine(std::string_view name, DWORD type, std::string_view data) {
  std::string line = name.empty() ? "@" : Quoted(name);
  line += '=';
  // Text with a control byte, such as a line break that would split the export line, falls through
  // to the hex form.
  if (type == REG_SZ && !HasControlByte(data)) return line + Quoted(data);
  if (type == REG_DWORD && data.size() == 4) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", LittleEndianNumber(data));
    return line + "dword:" + digits;
  }
  if (type == REG_BINARY) return line + "hex:" + HexBytes(data, ",");
  char prefix[24];
  // A REG_DWORD of another length arrives here too, as hex(4):. The longest prefix,
  // hex(ffffffff):, is 14 characters and fits.
  std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
  return line + prefix + HexBytes(data, ",");
}
