// The extension's settings: the key they live under, every value name, and the values
// that the first run writes with their defaults. The first-run routine, the options
// sheet and every reader take the names from here.
#pragma once

#include <array>
#include <string_view>

#include "extension/settings/registry_value.h"
#include "platform/base/hresult.h"

inline constexpr std::string_view kSettingsKeyPath = "HKEY_CURRENT_USER\\Software\\Orvane\\Tavisko";

// Written at first run, in this order: the thirty values of the product's first run,
// then the update host.
inline constexpr std::string_view kGenDisableUpdateChecks = "GenDisableUpdateChecks";
inline constexpr std::string_view kGenDisplayToolbarLabels = "GenDisplayToolbarLabels";
inline constexpr std::string_view kGenDisplayProductLabel = "GenDisplayProductLabel";
inline constexpr std::string_view kGenVisibleButtonsArray = "GenVisibleButtonsArray";
inline constexpr std::string_view kBrowserDefaultAction = "BrowserDefaultAction";
inline constexpr std::string_view kContentPromptPath = "ContentPromptPath";
inline constexpr std::string_view kContentWalkDepth = "ContentWalkDepth";
inline constexpr std::string_view kContentWalkMax = "ContentWalkMax";
inline constexpr std::string_view kContentSizeMin = "ContentSizeMin";
inline constexpr std::string_view kContentPageLoadTimeout = "ContentPageLoadTimeout";
inline constexpr std::string_view kContentSaveSubFolders = "ContentSaveSubFolders";
inline constexpr std::string_view kContentRestrictToSameDomain = "ContentRestrictToSameDomain";
inline constexpr std::string_view kContentFollowImageLinksOnly = "ContentFollowImageLinksOnly";
inline constexpr std::string_view kImageDownloadingEnabled = "ImageDownloadingEnabled";
inline constexpr std::string_view kImageSavePath = "ImageSavePath";
inline constexpr std::string_view kImageFileTypes = "ImageFileTypes";
inline constexpr std::string_view kAudioDownloadingEnabled = "AudioDownloadingEnabled";
inline constexpr std::string_view kAudioSavePath = "AudioSavePath";
inline constexpr std::string_view kAudioFileTypes = "AudioFileTypes";
inline constexpr std::string_view kVideoDownloadingEnabled = "VideoDownloadingEnabled";
inline constexpr std::string_view kVideoSavePath = "VideoSavePath";
inline constexpr std::string_view kVideoFileTypes = "VideoFileTypes";
inline constexpr std::string_view kDocSavePath = "DocSavePath";
inline constexpr std::string_view kDocPromptPathFlag = "DocPromptPathFlag";
inline constexpr std::string_view kDocEnableFormatting = "DocEnableFormatting";
inline constexpr std::string_view kDocDefaultOption = "DocDefaultOption";
inline constexpr std::string_view kDBEnableDisplayValues = "DBEnableDisplayValues";
inline constexpr std::string_view kDBEnableAutoLogin = "DBEnableAutoLogin";
inline constexpr std::string_view kDBPersistLoginInfo = "DBPersistLoginInfo";
inline constexpr std::string_view kDBPersistTime = "DBPersistTime";
// The host of the maker's web server that the update check asks (host, or host:port).
inline constexpr std::string_view kGenUpdateHost = "GenUpdateHost";

// Absent until their owners first write them.
inline constexpr std::string_view kGenLastUpdateCheckTime = "GenLastUpdateCheckTime";  // Number
inline constexpr std::string_view kGenPromptForUpdate = "GenPromptForUpdate";          // Number
inline constexpr std::string_view kDBLastDBPath = "DBLastDBPath";                      // Text
inline constexpr std::string_view kDBLastDBPassword = "DBLastDBPassword";              // Text
inline constexpr std::string_view kDBLastLoginTime = "DBLastLoginTime";                // Number
// The toolbar control's saved arrangement: binary value "State" of the sub-key "Toolbar".
inline constexpr std::string_view kToolbarSubKey = "Toolbar";
inline constexpr std::string_view kToolbarStateValue = "State";

enum class SettingKind { Number, Text };

struct FirstRunSetting {
  std::string_view name;
  SettingKind kind;
  DWORD number;  // the default of a Number setting
  // The default of a Text setting; with in_data_folder, a suffix such as
  // "/My Web Docs" that is appended to the user's data folder.
  std::string_view text;
  bool in_data_folder;
};

extern const std::array<FirstRunSetting, 31> kFirstRunSettings;

// The value that the first run writes for `setting`, given the data folder (which
// has no trailing separator). Without a data folder (empty), a folder setting is empty.
RegistryValue FirstRunValue(const FirstRunSetting& setting, std::string_view data_folder);
