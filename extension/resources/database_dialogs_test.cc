#include "extension/resources/database_dialogs.h"

#include <gtest/gtest.h>

#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/dialogs/edit.h"

namespace {

// The controls the dialogs' code and their users rely on: ids, kinds, captions and
// the masking of password fields.
TEST(DatabaseDialogResourcesTest, TemplatesHoldTheirControls) {
  RegisterDatabaseDialogResources(TestResourceModule());
  const ExpectedDialog dialogs[] = {
      {kLoginDialogId, "Database Login", 216, 162,
       {{307, "Edit", "", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
        {-1, "Static", "Password:", 0},
        {315, "Edit", "", ES_AUTOHSCROLL | WS_TABSTOP},
        {-1, "Static", "File Path:", 0},
        {-1, "Button", "Current Database Location", BS_GROUPBOX},
        {IDOK, "Button", "Login", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", 0},
        {322, "Button", "Database Wizard", 0},
        {-1, "Static", "#143", SS_BITMAP}}},
      {kChangePasswordDialogId, "Change Password", 216, 150,
       {{356, "Edit", "", ES_PASSWORD | WS_TABSTOP},
        {-1, "Static", "Old Password:", 0},
        {308, "Edit", "", ES_PASSWORD | WS_TABSTOP},
        {-1, "Static", "New Password:", 0},
        {309, "Edit", "", ES_PASSWORD | WS_TABSTOP},
        {-1, "Static", "Confirm Password:", 0},
        {357, "Button", "Change", BS_DEFPUSHBUTTON},
        {358, "Button", "Cancel", 0},
        {-1, "Static", "#143", SS_BITMAP}}},
  };
  for (const ExpectedDialog& expected : dialogs) {
    ExpectDialogTemplate(TestResourceModule(), expected);
    // The banner is a picture of the module that fills its place.
    ExpectPicturesFillTheirControls(TestResourceModule(), expected.id);
  }
}

}  // namespace
