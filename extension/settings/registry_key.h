// At most one open registry key, named by a full path written as text that begins
// with the root name ("HKEY_CURRENT_USER\Software\..."). Every operation returns true
// on success and false on failure; nothing is shown to the user and no error code is
// kept. A key object belongs to one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extension/settings/registry_value.h"
#include "platform/registry/registry.h"

class RegistryKey {
 public:
  // ReadOnly requests KEY_READ; ReadWrite requests KEY_READ | KEY_WRITE. Any other
  // value given is treated as ReadOnly.
  enum class Mode { ReadOnly, ReadWrite };

  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens (with `create`, creates or opens) the key at `path`, closing any key open
  // before. The root name may be in any case; short forms such as "HKCU" are refused.
  // A path of only a root name opens the root itself.
  bool Open(std::string_view path, Mode mode, bool create);

  // Closes the key and drops the path. False when no key was open.
  bool Close();

  // Fills `value` from the value of the open key named value.name(). Text and binary
  // data read as Text up to the first zero byte, DWORD data as Number. Data longer
  // than 1024 bytes, other types and missing values fail; every failure leaves
  // `value` cleared.
  bool Read(RegistryValue& value) const;

  // Stores `value` under its name: Text as REG_SZ without a terminating zero byte,
  // Number as REG_DWORD, Binary as REG_BINARY. Kind None fails.
  bool Write(const RegistryValue& value);

  // Creates (or opens) the sub-key `name` below the open key and closes it at once.
  // `mode` becomes this key object's mode; the open handle keeps its access.
  bool CreateSubKey(std::string_view name, Mode mode);

  // Deletes the sub-key `name` below the open key with everything below it.
  bool DeleteSubKey(std::string_view name);

  bool DeleteValue(std::string_view name);

  bool IsOpen() const { return handle_ != nullptr; }
  // The open handle, owned by this object (null when none); valid until the next
  // Open or Close.
  HKEY handle() const { return handle_; }
  Mode mode() const { return mode_; }
  // The path last opened, split at backslashes; the first entry is the root name in
  // upper case. Empty when no key is open.
  const std::vector<std::string>& components() const { return components_; }

 private:
  HKEY handle_ = nullptr;
  std::vector<std::string> components_;
  Mode mode_ = Mode::ReadOnly;
};
