#include "extension/resources/database_dialogs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

namespace {

HINSTANCE Module() {
  static char anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

struct ExpectedItem {
  int id;  // -1 for a label, frame or picture
  const char* class_name;
  std::string text;
  DWORD styles;  // bits that must be set
};

struct ExpectedDialog {
  int id;
  const char* title;
  int cx, cy;
  std::vector<ExpectedItem> items;  // each must be present
};

// The controls the dialogs' code and their users rely on: ids, kinds, captions and
// the masking of password fields.
TEST(DatabaseDialogResourcesTest, TemplatesHoldTheirControls) {
  RegisterDatabaseDialogResources(Module());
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
    SCOPED_TRACE(expected.title);
    DialogTemplate dialog;
    ASSERT_TRUE(FindDialogTemplate(Module(), MAKEINTRESOURCEA(expected.id), &dialog));
    EXPECT_EQ(dialog.title, expected.title);
    EXPECT_EQ(dialog.cx, expected.cx);
    EXPECT_EQ(dialog.cy, expected.cy);
    for (const ExpectedItem& item : expected.items) {
      SCOPED_TRACE(item.text.empty() ? std::to_string(item.id) : item.text);
      int found = 0;
      for (const DialogItem& actual : dialog.items) {
        if (actual.id != item.id || actual.class_name != item.class_name || actual.text != item.text) continue;
        ++found;
        const DWORD kind = actual.style & (item.class_name == std::string("Button") ? 0xF : SS_TYPEMASK);
        if (item.styles & 0xF) {
          EXPECT_EQ(kind, item.styles & 0xF);
        }
        EXPECT_EQ(actual.style & item.styles & ~0xFu, item.styles & ~0xFu);
      }
      EXPECT_EQ(found, 1);
    }
  }
  // The banner is a picture of the module.
  BitmapShape banner{};
  ASSERT_TRUE(GetBitmapShape(LoadBitmapA(Module(), MAKEINTRESOURCEA(kDatabaseBannerId)), &banner));
  EXPECT_GT(banner.width, 0);
}

}  // namespace
