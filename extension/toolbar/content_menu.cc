/*
 * Defines a drop-down menu and runs one round of it: three numbers are read from the settings key,
 * the matching items are checked, and the picked item is carried out. The values read beforehand
 * drive both the check marks and the toggles, and the key stays open to take the new value. Search
 * items post a message to the hub instead of storing anything, and only they yield true.
 */
#include "extension/toolbar/content_menu.h"

#include <string>
#include <string_view>

#include "extension/core/hub_messages.h"
#include "extension/options/options_pages.h"
#include "extension/options/options_sheet.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_menus.h"
#include "platform/win/menus/menu_template.h"
#include "platform/win/window.h"

namespace {

// The depth codes of HUB_CONTENT_START for the three search items.
constexpr WPARAM kOnePageCode = 2;
// Each code is the page count plus one; code 1 is what the button's own click posts.
constexpr WPARAM kTwoPagesCode = 3;
constexpr WPARAM kThreePagesCode = 4;

// The number stored under `name`; when it is missing (or not a number) 1 is stored
// and used.
DWORD NumberOrOne(RegistryKey& key, std::string_view name) {
  RegistryValue value{std::string(name)};
  // A stored number comes back unchanged, even one the menu has no item for, such as 7, so the
  // caller has to check ranges.
  if (key.Read(value) && value.kind() == RegistryValue::Kind::Number) return value.number();
  value.SetNumber(1);
  key.Write(value);
  return 1;
}

void Store(RegistryKey& key, std::string_view name, DWORD number) {
  RegistryValue value{std::string(name)};
  value.SetNumber(number);
  key.Write(value);
}

}  // namespace

void RegisterContentMenu(HINSTANCE module) {
  using Item = MenuTemplateItem;
  RegisterMenuTemplate(
      module, kContentMenu,
      {{Item::Popup("Image Dropdown",
                    {Item::Item("Search This Page", kSearchThisPageItem),
                     Item::Item("Search Two Pages", kSearchTwoPagesItem),
                     Item::Item("Search Three Pages", kSearchThreePagesItem), Item::Separator(),
                     Item::Popup("Set Default Button Search Depth",
                                 {Item::Item("One Page", kDefaultDepthOneItem),
                                  Item::Item("Two Pages", kDefaultDepthTwoItem),
                                  Item::Item("Three Pages", kDefaultDepthThreeItem)}),
                     Item::Separator(), Item::Item("Create Sub Directories", kCreateSubDirectoriesItem),
                     Item::Item("Always Prompt For Location", kContentPromptItem), Item::Separator(),
                     Item::Item("Advanced Settings...", kContentAdvancedSettingsItem)})}});
}

bool ShowContentMenu(HWND toolbar, HWND hub, HINSTANCE module) {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return false;
  const DWORD prompt = NumberOrOne(key, kContentPromptPath);
  const DWORD sub_folders = NumberOrOne(key, kContentSaveSubFolders);
  const DWORD depth = NumberOrOne(key, kContentWalkDepth);
  const UINT item = TrackButtonMenu(toolbar, kCmdContent, module, kContentMenu, [&](HMENU menu) {
    if (prompt == 1) CheckMenuItem(menu, kContentPromptItem, MF_BYCOMMAND | MF_CHECKED);
    if (sub_folders == 1) CheckMenuItem(menu, kCreateSubDirectoriesItem, MF_BYCOMMAND | MF_CHECKED);
    // MF_BYCOMMAND also searches submenus, so the depth items can be marked through the outer
    // menu's handle.
    const UINT depth_items[] = {kDefaultDepthOneItem, kDefaultDepthTwoItem, kDefaultDepthThreeItem};
    // Depth 2 picks index 1, the "Two Pages" item. The test keeps the index inside the array: 0 or
    // 7 marks nothing and stays stored until a depth is picked.
    if (depth >= 1 && depth <= 3) CheckMenuItem(menu, depth_items[depth - 1], MF_BYCOMMAND | MF_CHECKED);
  });
  switch (item) {
    case kSearchThisPageItem:
      // Posting only queues the request, so true means that a walk was asked for, not that it has
      // run.
      PostMessageA(hub, HUB_CONTENT_START, kOnePageCode, 0);
      return true;
    case kSearchTwoPagesItem:
      PostMessageA(hub, HUB_CONTENT_START, kTwoPagesCode, 0);
      return true;
    case kSearchThreePagesItem:
      PostMessageA(hub, HUB_CONTENT_START, kThreePagesCode, 0);
      return true;
    // The setting holds the page count itself, 1 to 3, not the message code that is one higher.
    case kDefaultDepthOneItem: Store(key, kContentWalkDepth, 1); break;
    case kDefaultDepthTwoItem: Store(key, kContentWalkDepth, 2); break;
    case kDefaultDepthThreeItem: Store(key, kContentWalkDepth, 3); break;
    // Just 1 counts as on, matching the check marks: 1 becomes 0, while a stored 2 shows no mark
    // and becomes 1.
    case kContentPromptItem: Store(key, kContentPromptPath, prompt == 1 ? 0 : 1); break;
    case kCreateSubDirectoriesItem: Store(key, kContentSaveSubFolders, sub_folders == 1 ? 0 : 1); break;
    case kContentAdvancedSettingsItem: ShowOptionsSheet(module, kGeneralContentPage); break;
    default: break;
  }
  return false;
}
