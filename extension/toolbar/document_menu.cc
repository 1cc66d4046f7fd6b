/*
 * Builds the Document button's menu and carries out the item picked from it. ShowDocumentMenu
 * reads two settings, shows the menu with its check marks, then handles the returned id in turn:
 * an action goes to the hub, two items open the options sheet, and the last two change a setting.
 * The settings key is closed while the menu is up and opened again just for those last two. An
 * index into kActionItems serves as both the code posted to the hub and the number kept in
 * DocDefaultOption.
 */
#include "extension/toolbar/document_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "extension/core/hub_messages.h"
#include "extension/options/options_pages.h"
#include "extension/options/options_sheet.h"
#include "extension/pagetools/choose_folder.h"
#include "extension/pagetools/document_codes.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_menus.h"
#include "platform/win/menus/menu_template.h"
#include "platform/win/window.h"

namespace {

// The document actions' items, by code.
constexpr std::array<UINT, 6> kActionItems = {kSavePageAsTextItem,      kSavePageAsHtmlItem,
                                              kCopyPageAsTextItem,      kCopyPageAsHtmlItem,
                                              kCopySelectionAsTextItem, kCopySelectionAsHtmlItem};

constexpr DWORD kPromptWhenMissing = 1;
// Used as an index into kActionItems, so the enum's values and the array's order must agree.
constexpr DWORD kDefaultOptionWhenMissing = static_cast<DWORD>(DocumentCode::kCopySelectionAsHtml);

// The number setting `name`; a missing one is stored as `missing` first.
DWORD ReadOrStore(RegistryKey& key, std::string_view name, DWORD missing) {
  RegistryValue value{std::string(name)};
  // A value of another kind reads as 0 and is not overwritten: the prompt then shows unchecked,
  // and the default option is item 0, Save Page as Plain Text.
  if (key.Read(value)) return value.kind() == RegistryValue::Kind::Number ? value.number() : 0;
  value.SetNumber(missing);
  key.Write(value);
  return missing;
}

void StoreNumber(RegistryKey& key, std::string_view name, DWORD number) {
  RegistryValue value{std::string(name)};
  value.SetNumber(number);
  key.Write(value);
}

void ChooseSaveFolder(HWND toolbar, RegistryKey& key) {
  RegistryValue path{std::string(kDocSavePath)};
  // A missing or non-text path gives ChooseFolder an empty string. When it returns false, the
  // stored path stays as it was.
  std::string folder = key.Read(path) && path.kind() == RegistryValue::Kind::Text ? path.text() : "";
  if (!ChooseFolder(toolbar, folder, "Browse For Content Save Location")) return;
  path.SetText(folder);
  key.Write(path);
}

}  // namespace

void RegisterDocumentMenu(HINSTANCE module) {
  using Item = MenuTemplateItem;
  RegisterMenuTemplate(
      module, kDocumentMenu,
      {{Item::Popup("Doc Dropdown",
                    {Item::Item("Save Page as Plain Text", kSavePageAsTextItem),
                     Item::Item("Save Page as HTML", kSavePageAsHtmlItem), Item::Separator(),
                     Item::Item("Copy Page as Plain Text", kCopyPageAsTextItem),
                     Item::Item("Copy Page as HTML", kCopyPageAsHtmlItem), Item::Separator(),
                     Item::Item("Copy Selection as plain text", kCopySelectionAsTextItem),
                     Item::Item("Copy Selection as HTML", kCopySelectionAsHtmlItem), Item::Separator(),
                     Item::Item("Always Prompt For Location", kDocumentPromptItem), Item::Separator(),
                     Item::Item("Set Default Button Action...", kDocumentDefaultActionItem),
                     Item::Item("Set Save Location...", kDocumentSaveLocationItem),
                     Item::Item("Advanced Settings...", kDocumentAdvancedSettingsItem)})}});
}

void ShowDocumentMenu(HWND toolbar, HWND hub, HINSTANCE module) {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return;
  const DWORD prompt = ReadOrStore(key, kDocPromptPathFlag, kPromptWhenMissing);
  const DWORD option = ReadOrStore(key, kDocDefaultOption, kDefaultOptionWhenMissing);
  key.Close();

  const UINT item = TrackButtonMenu(toolbar, kCmdDocument, module, kDocumentMenu, [&](HMENU menu) {
    if (prompt == 1) CheckMenuItem(menu, kDocumentPromptItem, MF_BYCOMMAND | MF_CHECKED);
    // The number comes from the registry, so 6 or more must check nothing rather than index past
    // the array.
    if (option < kActionItems.size()) CheckMenuItem(menu, kActionItems[option], MF_BYCOMMAND | MF_CHECKED);
  });
  // The item ids do not follow the code order, hence the search: 211 is found at index 4, so 4 is
  // posted.
  for (size_t code = 0; code < kActionItems.size(); ++code) {
    if (item == kActionItems[code]) {
      PostMessageA(hub, HUB_DOCUMENT_COMMAND, code, 0);
      return;
    }
  }
  if (item == kDocumentDefaultActionItem || item == kDocumentAdvancedSettingsItem) {
    ShowOptionsSheet(module, kDocumentPage);
    return;
  }
  if (item != kDocumentPromptItem && item != kDocumentSaveLocationItem) return;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return;
  if (item == kDocumentPromptItem) {
    // Read again, since the setting may have changed while the menu was open. Exactly 1 becomes 0
    // and any other number becomes 1; a missing one is stored as 1, then turned to 0.
    StoreNumber(key, kDocPromptPathFlag, ReadOrStore(key, kDocPromptPathFlag, kPromptWhenMissing) == 1 ? 0 : 1);
  } else {
    ChooseSaveFolder(toolbar, key);
  }
}
