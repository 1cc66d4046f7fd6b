// The options sheet's copies of the settings, one group per page, and how they are read
// from the settings key when the sheet opens and written back after OK. Numbers are
// 32-bit, folders and type lists text. The pages' controls exchange data with these
// copies only; nothing here shows anything.
#pragma once

#include <array>
#include <string>

#include "extension/settings/registry_key.h"
#include "platform/base/hresult.h"

struct GeneralCopies {
  DWORD display_labels = 0;
  DWORD display_product_label = 0;
  DWORD disable_update_checks = 0;
  std::array<bool, 9> button_visible{};  // Login, Form Fill, ..., Help
};

// Exactly one of the three radio buttons is on after reading; the pages may turn
// them all off (a page never shown keeps what was read).
struct DatabaseCopies {
  DWORD display_values = 0;
  DWORD auto_login = 0;
  DWORD stay_logged_in = 0;   // DBPersistLoginInfo 1
  DWORD log_out_after = 0;    // DBPersistLoginInfo 2, with the minutes
  DWORD login_each_session = 0;  // DBPersistLoginInfo 3
  DWORD minutes = 0;
};

struct DocumentCopies {
  DWORD default_option = 0;
  std::string save_path;
  DWORD enable_formatting = 0;
};

struct BrowserCopies {
  DWORD default_action = 0;
};

struct ContentCopies {
  DWORD walk_max = 0;
  DWORD size_min = 0;
  DWORD page_load_timeout = 0;
  DWORD prompt_path = 0;
  DWORD save_sub_folders = 0;
  DWORD restrict_to_same_domain = 0;
  DWORD follow_image_links_only = 0;
};

struct VisualCopies {
  DWORD image_enabled = 0;
  std::string image_path;
  std::string image_types;
  DWORD video_enabled = 0;
  std::string video_path;
  std::string video_types;
};

struct AudioCopies {
  DWORD audio_enabled = 0;
  std::string audio_path;
  std::string audio_types;
};

struct OptionCopies {
  GeneralCopies general;
  DatabaseCopies database;
  DocumentCopies document;
  BrowserCopies browser;
  ContentCopies content;
  VisualCopies visual;
  AudioCopies audio;
};

// The minutes that the "Log out after" choice allows.
inline constexpr DWORD kMaxLogoutMinutes = 999;

// Reads every copy from the open settings key, each setting on its own. A setting that
// is missing or of the other kind leaves its copy at 0 or empty text, except: the
// buttons are visible unless their character of GenVisibleButtonsArray is "0" (all
// visible when it cannot be read); DBPersistLoginInfo 1 and anything but 2 give 10
// minutes, 2 reads DBPersistTime (0 when unreadable); BrowserDefaultAction is 1 when
// unreadable.
OptionCopies ReadOptionCopies(const RegistryKey& key);

// Writes every copy back to the open key in the sheet's order: numbers as DWORD, texts
// as strings, the buttons as nine characters "1" (visible) or "0", and
// DBPersistLoginInfo as 1, 2 (followed by DBPersistTime) or 3 by the first radio
// button that is on. A write that fails is passed over.
void WriteOptionCopies(RegistryKey& key, const OptionCopies& copies);
