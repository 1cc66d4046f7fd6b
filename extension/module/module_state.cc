#include "extension/module/module_state.h"

#include "extension/dbclient/login_dialog.h"
#include "extension/wizard/open_database_page.h"

LoginState& ModuleLoginState() {
  static LoginState state;
  // The login dialog's "Database Wizard" button opens the wizard, which sits above it.
  static const bool wizard_handed_over = (SetDatabaseWizardPage(&OpenDatabasePage), true);
  (void)wizard_handed_over;
  return state;
}

HINSTANCE ModuleInstance() {
  // Resources are looked up by this handle; any address unique to the module will do.
  static char anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}
