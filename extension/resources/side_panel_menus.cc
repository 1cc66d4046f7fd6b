/*
 * Defines the side panel's context menus as resources, one for each PanelMenu value. Command()
 * makes an item from its text and command, and Register() wraps a menu's items in one pop-up and
 * stores it under the menu's number.
 */
#include "extension/resources/side_panel_menus.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/win/menus/menu_template.h"

namespace {

using Item = MenuTemplateItem;

// The command's enum value becomes the item's id, the number Windows reports when the item is
// chosen.
Item Command(std::string text, PanelCommand command) { return Item::Item(std::move(text), static_cast<UINT>(command)); }

// A loaded menu resource is a menu bar, which cannot be shown as a context menu itself; the user
// of the menu takes the pop-up at position 0 with GetSubMenu.
void Register(HINSTANCE module, PanelMenu menu, std::string title, std::vector<Item> items) {
  RegisterMenuTemplate(module, static_cast<int>(menu), {{Item::Popup(std::move(title), std::move(items))}});
}

}  // namespace

void RegisterLoggedOutMenu(HINSTANCE module) {
  using C = PanelCommand;
  Register(module, PanelMenu::kLoggedOut, "Logged Out",
           {Command("Open Default Database", C::kOpenDefaultDatabase), Item::Separator(),
            Command("Open Database", C::kOpenDatabase), Command("Create New Database", C::kCreateNewDatabase)});
}

void RegisterSidePanelMenus(HINSTANCE module) {
  using C = PanelCommand;
  // Calling the function the toolbar uses keeps the two menus alike.
  RegisterLoggedOutMenu(module);
  Register(module, PanelMenu::kDatabase, "Database Popup",
           {Command("Rename Database", C::kRenameDatabase),
            Command("Change Database Password", C::kChangeDatabasePassword), Item::Separator(),
            Command("Close Database", C::kCloseDatabase), Command("Open Different Database", C::kOpenDifferentDatabase),
            Command("Create New Database", C::kCreateNewDatabase)});
  Register(module, PanelMenu::kPersonalBranch, "Userdata",
           {Command("New Folder", C::kNewFolder), Command("New Item", C::kNewItem)});
  // "Delete Folder" sends the same kDelete as the web-form menus' "Delete", so a handler must look
  // at the node to know what to delete. Personal items have their own kDeleteItem.
  Register(module, PanelMenu::kPersonalFolder, "Userdata",
           {Command("Edit Folder Notes", C::kEditFolderNotes), Command("Delete Folder", C::kDelete), Item::Separator(),
            Command("New Folder", C::kNewFolder), Command("New Item", C::kNewItem)});
  Register(module, PanelMenu::kPersonalItem, "Userdata",
           {Command("Copy Item's Name to Clipboard", C::kCopyName),
            Command("Copy Item's Value to Clipboard", C::kCopyValue), Item::Separator(),
            Command("Edit Item", C::kEditItem), Command("Delete Item", C::kDeleteItem)});
  Register(module, PanelMenu::kWebFormEntry, "Userdata",
           {Command("Navigate To Site", C::kNavigateToSite), Item::Separator(), Command("Delete", C::kDelete)});
  Register(module, PanelMenu::kWebFormValue, "Userdata",
           {Command("Delete", C::kDelete), Command("Copy Value", C::kCopyValue)});
  Register(module, PanelMenu::kFolderNotes, "Notes",
           {Command("Edit Notes", C::kEditNotes), Command("Delete Notes", C::kDeleteNotes)});
}
