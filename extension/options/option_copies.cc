/*
 * Moves the option sheet's settings between a registry key and plain in-memory copies. Reading
 * fills in fallbacks first and lets each stored value of the right kind replace its own, so one
 * missing setting does not affect the others. Writing stores the copies under the same names. The
 * button list and the login choice change form on the way, so their two directions have to be kept
 * in step.
 */
#include "extension/options/option_copies.h"

#include <string_view>

#include "extension/settings/settings_table.h"

namespace {

constexpr DWORD kDefaultMinutes = 10;
// These three codes are what is stored for the login choice. Changing one would make settings
// saved earlier read back as a different choice.
constexpr DWORD kStayLoggedIn = 1;
constexpr DWORD kLogOutAfter = 2;
constexpr DWORD kLoginEachSession = 3;

// The reader of one sheet: each setting read on its own, a failure keeps the fallback.
class CopyReader {
 public:
  // Only a reference is kept, so the key has to outlive the reader; the writer below has the same
  // condition.
  explicit CopyReader(const RegistryKey& key) : key_(key) {}

  // The copy is assigned only after both the read and the kind check succeed, so a text value
  // stored under a numeric name leaves the caller's fallback in place.
  bool Number(std::string_view name, DWORD& copy) const {
    RegistryValue value{std::string(name)};
    if (!key_.Read(value) || value.kind() != RegistryValue::Kind::Number) return false;
    copy = value.number();
    return true;
  }
  bool Text(std::string_view name, std::string& copy) const {
    RegistryValue value{std::string(name)};
    if (!key_.Read(value) || value.kind() != RegistryValue::Kind::Text) return false;
    copy = value.text();
    return true;
  }

 private:
  const RegistryKey& key_;
};

class CopyWriter {
 public:
  explicit CopyWriter(RegistryKey& key) : key_(key) {}

  void Number(std::string_view name, DWORD number) {
    RegistryValue value{std::string(name)};
    value.SetNumber(number);
    key_.Write(value);
  }
  void Text(std::string_view name, const std::string& text) {
    RegistryValue value{std::string(name)};
    value.SetText(text);
    key_.Write(value);
  }

 private:
  RegistryKey& key_;
};

}  // namespace

OptionCopies ReadOptionCopies(const RegistryKey& key) {
  const CopyReader read(key);
  OptionCopies c;

  GeneralCopies& general = c.general;
  read.Number(kGenDisplayToolbarLabels, general.display_labels);
  read.Number(kGenDisplayProductLabel, general.display_product_label);
  read.Number(kGenDisableUpdateChecks, general.disable_update_checks);
  // The fallback shows the buttons when no list has been stored.
  std::string buttons = "111111111";
  read.Text(kGenVisibleButtonsArray, buttons);
  for (size_t i = 0; i < general.button_visible.size(); ++i) {
    // Only a '0' hides a button, and positions past the end of a short list count as visible. A
    // stored "101" hides the second button and shows the rest.
    general.button_visible[i] = i >= buttons.size() || buttons[i] != '0';
  }

  DatabaseCopies& database = c.database;
  read.Number(kDBEnableDisplayValues, database.display_values);
  read.Number(kDBEnableAutoLogin, database.auto_login);
  // A missing or unknown code ends in the last branch below, a login for each session.
  DWORD persist = 0;
  read.Number(kDBPersistLoginInfo, persist);
  database.minutes = kDefaultMinutes;
  if (persist == kStayLoggedIn) {
    database.stay_logged_in = 1;
  } else if (persist == kLogOutAfter) {
    database.log_out_after = 1;
    // In this mode the ten-minute default is dropped, so a missing time reads as 0. In the other
    // modes a stored time is not looked at and the copy stays at 10.
    database.minutes = 0;
    read.Number(kDBPersistTime, database.minutes);
  } else {
    database.login_each_session = 1;
  }

  read.Number(kDocDefaultOption, c.document.default_option);
  read.Text(kDocSavePath, c.document.save_path);
  read.Number(kDocEnableFormatting, c.document.enable_formatting);

  // Set before the read, so 1 remains when nothing usable is stored.
  c.browser.default_action = 1;
  read.Number(kBrowserDefaultAction, c.browser.default_action);

  ContentCopies& content = c.content;
  read.Number(kContentWalkMax, content.walk_max);
  read.Number(kContentSizeMin, content.size_min);
  read.Number(kContentPageLoadTimeout, content.page_load_timeout);
  read.Number(kContentPromptPath, content.prompt_path);
  read.Number(kContentSaveSubFolders, content.save_sub_folders);
  read.Number(kContentRestrictToSameDomain, content.restrict_to_same_domain);
  read.Number(kContentFollowImageLinksOnly, content.follow_image_links_only);

  VisualCopies& visual = c.visual;
  read.Number(kImageDownloadingEnabled, visual.image_enabled);
  read.Text(kImageSavePath, visual.image_path);
  read.Text(kImageFileTypes, visual.image_types);
  read.Number(kVideoDownloadingEnabled, visual.video_enabled);
  read.Text(kVideoSavePath, visual.video_path);
  read.Text(kVideoFileTypes, visual.video_types);

  read.Number(kAudioDownloadingEnabled, c.audio.audio_enabled);
  read.Text(kAudioSavePath, c.audio.audio_path);
  read.Text(kAudioFileTypes, c.audio.audio_types);
  return c;
}

void WriteOptionCopies(RegistryKey& key, const OptionCopies& c) {
  CopyWriter write(key);
  write.Number(kGenDisableUpdateChecks, c.general.disable_update_checks);
  write.Number(kGenDisplayToolbarLabels, c.general.display_labels);
  write.Number(kGenDisplayProductLabel, c.general.display_product_label);
  std::string buttons;
  // One character per button in array order, the form the reader indexes: shown, hidden, shown
  // gives "101".
  for (bool visible : c.general.button_visible) buttons += visible ? '1' : '0';
  write.Text(kGenVisibleButtonsArray, buttons);

  write.Number(kContentWalkMax, c.content.walk_max);
  write.Number(kContentSizeMin, c.content.size_min);
  write.Number(kContentPageLoadTimeout, c.content.page_load_timeout);
  write.Number(kContentPromptPath, c.content.prompt_path);
  write.Number(kContentSaveSubFolders, c.content.save_sub_folders);
  write.Number(kContentRestrictToSameDomain, c.content.restrict_to_same_domain);
  write.Number(kContentFollowImageLinksOnly, c.content.follow_image_links_only);

  write.Number(kImageDownloadingEnabled, c.visual.image_enabled);
  write.Text(kImageSavePath, c.visual.image_path);
  write.Text(kImageFileTypes, c.visual.image_types);
  write.Number(kVideoDownloadingEnabled, c.visual.video_enabled);
  write.Text(kVideoSavePath, c.visual.video_path);
  write.Text(kVideoFileTypes, c.visual.video_types);
  write.Number(kAudioDownloadingEnabled, c.audio.audio_enabled);
  write.Text(kAudioSavePath, c.audio.audio_path);
  write.Text(kAudioFileTypes, c.audio.audio_types);

  write.Number(kDocDefaultOption, c.document.default_option);
  write.Text(kDocSavePath, c.document.save_path);
  write.Number(kDocEnableFormatting, c.document.enable_formatting);

  write.Number(kDBEnableDisplayValues, c.database.display_values);
  write.Number(kDBEnableAutoLogin, c.database.auto_login);
  // The flags are tested in order, so staying logged in wins if both are set, and with neither set
  // a login for each session is stored.
  if (c.database.stay_logged_in == 1) {
    write.Number(kDBPersistLoginInfo, kStayLoggedIn);
  } else if (c.database.log_out_after == 1) {
    write.Number(kDBPersistLoginInfo, kLogOutAfter);
    // The time is written only for this choice; under the others a time stored earlier stays in
    // the registry untouched.
    write.Number(kDBPersistTime, c.database.minutes);
  } else {
    write.Number(kDBPersistLoginInfo, kLoginEachSession);
  }
  write.Number(kBrowserDefaultAction, c.browser.default_action);
}
