#include "extension/settings/first_run.h"

#include <algorithm>

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/rpc/file_lock.h"
#include "platform/rpc/run_folder.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/shell/shell_folders.h"
#include "platform/win/window.h"

namespace {

// Held while a first run writes; in the run folder, with a name no server's file has.
constexpr char kFirstRunLockFile[] = "settings.first-run.lock";
constexpr int kFirstRunLockWait = 10000;

bool Holds(RegistryKey& key, const FirstRunSetting& setting) {
  RegistryValue value{std::string(setting.name)};
  const RegistryValue::Kind kind =
      setting.kind == SettingKind::Number ? RegistryValue::Kind::Number : RegistryValue::Kind::Text;
  return key.Read(value) && value.kind() == kind;
}

bool HoldsEverySetting(RegistryKey& key) {
  return std::all_of(kFirstRunSettings.begin(), kFirstRunSettings.end(),
                     [&](const FirstRunSetting& setting) { return Holds(key, setting); });
}

// The lock only keeps two first runs apart: when it cannot be had (a run folder that is
// refused, a holder that takes too long), the first run goes on without it.
void LockFirstRun(FileLock& lock) {
  std::string run_folder;
  if (SUCCEEDED(OpenRunFolder(&run_folder))) lock.Acquire(JoinPath(run_folder, kFirstRunLockFile), kFirstRunLockWait);
}

}  // namespace

bool FirstRunFinished() {
  RegistryKey key;
  return key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false) && HoldsEverySetting(key);
}

std::optional<std::string> WriteFirstRunDefaults() {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, /*create=*/true)) {
    MessageBoxA(GetDesktopWindow(), "Error accessing the Windows Registry. Please contact support.",
                "Tavisko Error", MB_ICONERROR);
    return std::nullopt;
  }
  FileLock lock;
  LockFirstRun(lock);
  if (HoldsEverySetting(key)) return std::nullopt;

  // A home without a desktop folder is common here: it is made, as a desktop session
  // would make it.
  char desktop[MAX_PATH] = "";
  std::string data_folder;
  if (SHGetSpecialFolderPathA(GetDesktopWindow(), desktop, CSIDL_DESKTOPDIRECTORY, TRUE)) {
    data_folder = JoinPath(desktop, "Tavisko");
    const std::string content = JoinPath(data_folder, "My Web Content");
    for (const std::string& folder : {data_folder, JoinPath(data_folder, "My Web Docs"), content,
                                      JoinPath(content, "Images"), JoinPath(content, "Audio"),
                                      JoinPath(content, "Video")}) {
      CreateFolder(folder);  // one that exists already, or cannot be made, is passed over
    }
  }
  for (const FirstRunSetting& setting : kFirstRunSettings) {
    if (!Holds(key, setting)) key.Write(FirstRunValue(setting, data_folder));
  }
  return data_folder;
}
