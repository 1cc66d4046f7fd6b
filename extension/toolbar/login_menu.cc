/*
 * Picks one of two menus by the login state and turns the chosen id into calls on the shared
 * LoginState. Switching to another database or creating one logs out first.
 */
#include "extension/toolbar/login_menu.h"

#include <string>

#include "extension/dbclient/login_dialog.h"
#include "extension/options/options_pages.h"
#include "extension/options/options_sheet.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_menus.h"
#include "extension/wizard/create_new_database.h"

void ShowLoginMenu(HWND toolbar, bool logged_in, LoginState& login, HINSTANCE module) {
  UINT item = TrackButtonMenu(toolbar, kCmdLogin, module, logged_in ? kDatabaseMenu : kLoggedOutMenu);
  RunLoginMenuItem(item, login, module);
}

void RunLoginMenuItem(UINT item, LoginState& login, HINSTANCE module) {
  switch (item) {
    case kOpenDefaultDatabaseItem:
      LoginToDatabase(login, module);
      break;
    case kOpenDatabaseItem:
    case kOpenDifferentDatabaseItem:
      // Done without asking whether a database is open. If the login that follows does not
      // succeed, nothing here reopens the earlier one.
      LogOut(login);
      LoginToDatabase(login, module);
      break;
    case kCloseDatabaseItem:
      LogOut(login);
      break;
    case kCreateNewDatabaseItem: {
      LogOut(login);
      // CreateNewDatabase needs these two strings as arguments; their contents are dropped when
      // the case ends.
      std::string file_name, directory;
      CreateNewDatabase(login, module, file_name, directory);
      break;
    }
    case kDatabaseAdvancedSettingsItem:
      ShowOptionsSheet(module, kDatabasePage);
      break;
    default:
      break;
  }
}
