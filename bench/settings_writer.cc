// tksettings_writer: writes values into the settings key of the current user's hive
// in a loop until it is killed, so that a benchmark can read while another process
// writes. "WriterCount" counts the writes done; "WriterText" changes with it.
#include <cstdio>
#include <string>

#include "platform/registry/registry.h"

int main() {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tavisko", 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  for (DWORD count = 1; status == ERROR_SUCCESS; ++count) {
    std::string text = "written " + std::to_string(count);
    status = RegSetValueExA(key, "WriterText", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size()));
    if (status == ERROR_SUCCESS) {
      status = RegSetValueExA(key, "WriterCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                              sizeof count);
    }
  }
  std::fprintf(stderr, "tksettings_writer: registry error %d\n", static_cast<int>(status));
  return 1;
}
