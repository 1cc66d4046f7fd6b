#include "extension/dbclient/remembered_login.h"

#include <algorithm>

#include "extension/dbclient/setting_values.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/window.h"
#include "shared/cipher/value_cipher.h"

namespace {

constexpr size_t kDigitsPerBlock = 16;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool IsTypedText(std::string_view text) {
  const bool has_control = std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  return !has_control && IsValidUtf8(text);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  return upper;
}

// The settings key opened for writing, or a message to the user when it cannot be.
bool OpenForWriting(RegistryKey& key) {
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false)) return true;
  MessageBoxA(GetDesktopWindow(), "Error accessing the Windows Registry.", "Tavisko Error", MB_ICONERROR);
  return false;
}

void WriteText(RegistryKey& key, std::string_view name, std::string_view text) {
  RegistryValue value{std::string(name)};
  value.SetText(std::string(text));
  key.Write(value);
}

}  // namespace

std::string RememberedLoginKey() {
  std::optional<std::string> key = ReadTextSetting(kRememberedLoginKey);
  // Text reads stop at the first zero byte, so a key of the full size has none.
  if (key && key->size() == kRememberedLoginKeySize) return *key;
  return std::string(kDefaultRememberedLoginKey);
}

std::string ReadRememberedPath() { return ReadTextSetting(kDBLastDBPath).value_or(""); }

std::string ReadRememberedPassword() {
  const std::string hex = ReadTextSetting(kDBLastDBPassword).value_or("");
  if (hex.size() % kDigitsPerBlock != 0 || !std::all_of(hex.begin(), hex.end(), IsHexDigit)) return "";
  const std::string key = RememberedLoginKey();
  std::string password = DecipherNarrowFromHex(key, hex);
  // Enciphering what came out must give the stored digits back: that holds only when
  // the last block ended in zero padding and no earlier block held a zero byte.
  if (EncipherNarrowToHex(key, password) != Upper(hex) || !IsTypedText(password)) return "";
  return password;
}

void SaveRememberedLogin(std::string_view path, std::string_view password) {
  RegistryKey key;
  if (!OpenForWriting(key)) return;
  WriteText(key, kDBLastDBPath, path);
  WriteText(key, kDBLastDBPassword, EncipherNarrowToHex(RememberedLoginKey(), password));
  key.Close();
  StampLoginTime();
}

void ForgetRememberedPassword() {
  RegistryKey key;
  if (OpenForWriting(key)) WriteText(key, kDBLastDBPassword, "");
}

void StampLoginTime() {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false)) return;
  RegistryValue value{std::string(kDBLastLoginTime)};
  value.SetNumber(static_cast<DWORD>(ClockNow()));
  key.Write(value);
}
