#include "extension/sidepanel/key_name.h"

std::string CleanKeyName(std::string_view name) {
  std::string cleaned(name);
  for (char& c : cleaned) {
    // Bytes of a UTF-8 sequence are 0x80 or above, so no character is split.
    if (c == '\\' || c == '/') c = '-';
  }
  return cleaned;
}
