#include "extension/settings/first_run.h"

#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/shell/shell_folders.h"
#include "platform/win/window.h"

std::optional<std::string> WriteFirstRunDefaults() {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, /*create=*/true)) {
    MessageBoxA(GetDesktopWindow(), "Error accessing the Windows Registry. Please contact support.",
                "Tavisko Error", MB_ICONERROR);
    return std::nullopt;
  }
  char desktop[MAX_PATH] = "";
  SHGetSpecialFolderPathA(GetDesktopWindow(), desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
  if (desktop[0] == '\0') return std::nullopt;

  const std::string data_folder = JoinPath(desktop, "Tavisko");
  const std::string content = JoinPath(data_folder, "My Web Content");
  for (const std::string& folder : {data_folder, JoinPath(data_folder, "My Web Docs"), content,
                                    JoinPath(content, "Images"), JoinPath(content, "Audio"),
                                    JoinPath(content, "Video")}) {
    CreateFolder(folder);  // one that exists already, or cannot be made, is passed over
  }
  for (const FirstRunSetting& setting : kFirstRunSettings) key.Write(FirstRunValue(setting, data_folder));
  return data_folder;
}
