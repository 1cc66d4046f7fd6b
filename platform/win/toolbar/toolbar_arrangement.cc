/*
 * Converts a toolbar's buttons to a byte string and back, and keeps that string in the registry.
 * Saving encodes the buttons and writes one value; loading reads the value and accepts it only
 * when its magic, version and whole length fit the format. Loading returns the buttons as saved:
 * matching them with the current ones is a separate step that touches no registry.
 */
#include "platform/win/toolbar/toolbar_arrangement.h"

#include <cstdint>

#include "platform/registry/registry.h"

namespace {

constexpr char kMagic[] = "TKTB";
// Decoding refuses any other number, so a change to the record layout needs a new version here.
constexpr uint32_t kVersion = 1;

// Writes the low byte first whatever the machine's byte order: 1 becomes 01 00 00 00.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// Reads the value in order; any read past the end makes it fail.
class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return pos_ == data_.size(); }
  uint32_t U(size_t bytes) {
    // pos_ never passes the end, so the subtraction cannot wrap. A failed read does not move pos_,
    // and ok_ stays false even if a later, shorter read fits.
    if (data_.size() - pos_ < bytes) {
      ok_ = false;
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      // The step through unsigned char keeps bytes from 0x80 up from being sign-extended over the
      // higher bits.
      value |= static_cast<uint32_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    }
    pos_ += bytes;
    return value;
  }
  std::string Bytes(size_t count) {
    if (data_.size() - pos_ < count) {
      ok_ = false;
      return "";
    }
    std::string bytes = data_.substr(pos_, count);
    pos_ += count;
    return bytes;
  }

 private:
  // Held by reference, so the string must outlive the reader.
  const std::string& data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string EncodeArrangement(const std::vector<ToolbarButton>& buttons) {
  std::string out(kMagic, 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(buttons.size()));
  for (const ToolbarButton& button : buttons) {
    PutU32(out, static_cast<uint32_t>(button.image));
    PutU32(out, static_cast<uint32_t>(button.command));
    out.push_back(static_cast<char>(button.state));
    out.push_back(static_cast<char>(button.style));
    PutU32(out, static_cast<uint32_t>(button.stringIndex));
    // The length field has 16 bits, so longer text is cut to 65535 bytes. Empty text is written as
    // length 0 and therefore decodes as having no text.
    std::string text = button.hasText ? button.text.substr(0, 0xFFFF) : "";
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.push_back(static_cast<char>(text.size() >> 8));
    out += text;
  }
  return out;
}

std::optional<std::vector<ToolbarButton>> DecodeArrangement(const std::string& value) {
  Reader in(value);
  if (in.Bytes(4) != std::string(kMagic, 4) || in.U(4) != kVersion) return std::nullopt;
  uint32_t count = in.U(4);
  std::vector<ToolbarButton> buttons;
  // The count comes from the stored value, so the loop also stops at the first failed read instead
  // of running on to a count the data cannot fill.
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    // Fields that the stored value does not carry keep these zeros.
    ToolbarButton button{0, 0, 0, 0, 0, -1, false, "", 0};
    button.image = static_cast<int32_t>(in.U(4));
    button.command = static_cast<int32_t>(in.U(4));
    button.state = static_cast<BYTE>(in.U(1));
    button.style = static_cast<BYTE>(in.U(1));
    button.stringIndex = static_cast<int32_t>(in.U(4));
    size_t length = in.U(2);
    button.text = in.Bytes(length);
    button.hasText = length != 0;
    buttons.push_back(button);
  }
  // Drops everything, including a last button built from failed reads, when the data ends early or
  // bytes are left over.
  if (!in.Ok() || !in.AtEnd()) return std::nullopt;
  return buttons;
}

std::vector<ToolbarButton> RestoreArrangement(const std::vector<ToolbarButton>& current,
                                              const std::vector<ToolbarButton>& saved) {
  // Marks current buttons already taken, so repeated ids pair up in order: with two current
  // buttons of id 5 and three saved ones, the third comes back as saved. A current button with no
  // saved entry is not in the result.
  std::vector<bool> used(current.size(), false);
  std::vector<ToolbarButton> restored;
  for (const ToolbarButton& entry : saved) {
    const ToolbarButton* match = nullptr;
    if (!entry.IsSeparator()) {
      for (size_t i = 0; i < current.size() && match == nullptr; ++i) {
        if (!used[i] && !current[i].IsSeparator() && current[i].command == entry.command) {
          used[i] = true;
          match = &current[i];
        }
      }
    }
    restored.push_back(match != nullptr ? *match : entry);
  }
  return restored;
}

BOOL SaveArrangement(const TBSAVEPARAMSA& where, const std::vector<ToolbarButton>& buttons) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(where.hkr, where.pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  std::string value = EncodeArrangement(buttons);
  LSTATUS status = RegSetValueExA(key, where.pszValueName, 0, REG_BINARY,
                                  reinterpret_cast<const BYTE*>(value.data()),
                                  static_cast<DWORD>(value.size()));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? TRUE : FALSE;
}

std::optional<std::vector<ToolbarButton>> LoadArrangement(const TBSAVEPARAMSA& where) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(where.hkr, where.pszSubKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD size = 0;
  std::string value;
  // Without a buffer, this call only asks for the type and size; the second one fetches the bytes.
  LSTATUS status = RegQueryValueExA(key, where.pszValueName, nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && type == REG_BINARY) {
    value.resize(size);
    status = RegQueryValueExA(key, where.pszValueName, nullptr, &type,
                              reinterpret_cast<BYTE*>(value.data()), &size);
    // Fits the string to the size the second call reported, since the decoder rejects extra bytes.
    value.resize(size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
  return DecodeArrangement(value);
}
