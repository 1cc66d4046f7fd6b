/*
 * Holds the defaults that the first run writes and turns one row into a RegistryValue ready to be
 * stored. Number, Text and Folder build the rows; FirstRunValue then goes by the row's kind and
 * in_data_folder to choose the setter and the text.
 */
#include "extension/settings/settings_table.h"

#include <string>

#include "extension/core/maker_site.h"

namespace {

constexpr FirstRunSetting Number(std::string_view name, DWORD value) {
  return {name, SettingKind::Number, value, {}, false};
}

constexpr FirstRunSetting Text(std::string_view name, std::string_view value) {
  return {name, SettingKind::Text, 0, value, false};
}

// The kind stays Text; only the last field marks the text as a suffix that is incomplete without
// the data folder.
constexpr FirstRunSetting Folder(std::string_view name, std::string_view suffix) {
  return {name, SettingKind::Text, 0, suffix, true};
}

}  // namespace

// The size is also fixed in the header. A surplus row would not compile, but a missing one would
// leave a last entry with an empty name.
const std::array<FirstRunSetting, 31> kFirstRunSettings = {
    Number(kGenDisableUpdateChecks, 0),
    Number(kGenDisplayToolbarLabels, 1),
    Number(kGenDisplayProductLabel, 1),
    Text(kGenVisibleButtonsArray, "111111111"),
    Number(kBrowserDefaultAction, 1),
    Number(kContentPromptPath, 0),
    Number(kContentWalkDepth, 2),
    Number(kContentWalkMax, 200),
    Number(kContentSizeMin, 10000),
    Number(kContentPageLoadTimeout, 30000),
    Number(kContentSaveSubFolders, 0),
    Number(kContentRestrictToSameDomain, 0),
    Number(kContentFollowImageLinksOnly, 1),
    Number(kImageDownloadingEnabled, 1),
    Folder(kImageSavePath, "/My Web Content/Images"),
    Text(kImageFileTypes, "jpg,jpeg,png"),
    Number(kAudioDownloadingEnabled, 1),
    Folder(kAudioSavePath, "/My Web Content/Audio"),
    Text(kAudioFileTypes, "mp3,wma,wav"),
    Number(kVideoDownloadingEnabled, 1),
    Folder(kVideoSavePath, "/My Web Content/Video"),
    Text(kVideoFileTypes, "mov,mpg,mpeg,avi,wmv"),
    Folder(kDocSavePath, "/My Web Docs"),
    Number(kDocPromptPathFlag, 0),
    Number(kDocEnableFormatting, 1),
    Number(kDocDefaultOption, 4),
    Number(kDBEnableDisplayValues, 0),
    Number(kDBEnableAutoLogin, 0),
    Number(kDBPersistLoginInfo, 3),
    Number(kDBPersistTime, 10),
    // The maker's reserved host: nothing leaves the machine until a user names a real one.
    Text(kGenUpdateHost, kMakerHost),
};

RegistryValue FirstRunValue(const FirstRunSetting& setting, std::string_view data_folder) {
  RegistryValue value{std::string(setting.name)};
  if (setting.kind == SettingKind::Number) {
    value.SetNumber(setting.number);
  } else if (setting.in_data_folder) {
    // "D:\Home" and "/My Web Docs" give "D:\Home/My Web Docs". Without the test for an empty
    // folder the bare suffix would be stored as a path.
    value.SetText(data_folder.empty() ? std::string() : std::string(data_folder) + std::string(setting.text));
  } else {
    value.SetText(std::string(setting.text));
  }
  return value;
}
