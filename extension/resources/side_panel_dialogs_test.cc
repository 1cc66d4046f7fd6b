#include "extension/resources/side_panel_dialogs.h"

#include <gtest/gtest.h>

#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/dialogs/edit.h"

namespace {

// A module of its own, so that the banner found is the one these dialogs registered.
HINSTANCE SidePanelModule() {
  static char anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

// The controls the dialogs' code and their users rely on: ids, kinds, captions, the
// texts exactly as the user reads them, and the notes field taking several lines.
TEST(SidePanelDialogResourcesTest, TemplatesHoldTheirControls) {
  RegisterSidePanelDialogResources(SidePanelModule());
  const ExpectedDialog dialogs[] = {
      {kItemDialogId, "Create a New Item", 196, 135,
       {{-1, "Static", "#143", SS_BITMAP},
        {-1, "Static", "Create a new database item", 0},
        {-1, "Static", "Name:", 0},
        {325, "Edit", "", WS_TABSTOP},
        {-1, "Static", "Value:", 0},
        {326, "Edit", "", WS_TABSTOP},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", 0}}},
      {kNotesDialogId, "Folder Notes", 196, 135,
       {{-1, "Static", "#143", SS_BITMAP},
        {-1, "Static", "Enter any important details about this folder ", 0},
        {327, "Edit", "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", 0}}},
  };
  for (const ExpectedDialog& expected : dialogs) {
    ExpectDialogTemplate(SidePanelModule(), expected);
    ExpectPicturesFillTheirControls(SidePanelModule(), expected.id);
  }

  // Neither single-line field is masked, and the value field is no multi-line one.
  DialogTemplate item;
  ASSERT_TRUE(FindDialogTemplate(SidePanelModule(), MAKEINTRESOURCEA(kItemDialogId), &item));
  for (const DialogItem& control : item.items) {
    if (control.class_name == "Edit") {
      EXPECT_EQ(control.style & (ES_PASSWORD | ES_MULTILINE | ES_READONLY), 0u) << control.id;
    }
  }
}

}  // namespace
