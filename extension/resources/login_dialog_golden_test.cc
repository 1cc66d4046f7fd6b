// The "Database Login" dialog laid out from its template, with a password typed and a
// path filled in, in the system's fonts, against its golden picture (testing/golden_pictures.h tells how
// goldens are made again).
#include <gtest/gtest.h>

#include "extension/resources/database_dialogs.h"
#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/shell/window_picture.h"
#include "testing/golden_pictures.h"
#include "testing/picture_probes.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

using LoginDialogGoldenTest = picture_probes::SystemFontsTest;

TEST_F(LoginDialogGoldenTest, GoldenPictureFilledIn) {
  RegisterDatabaseDialogResources(TestResourceModule());
  HWND dialog =
      CreateDialogParamA(TestResourceModule(), MAKEINTRESOURCEA(kLoginDialogId), nullptr, PlainDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextA(dialog, kLoginPasswordId, "secret");
  SetDlgItemTextA(dialog, kLoginPathId, "/home/ann/Desktop/Tavisko/MyTKDB.xml");
  WindowPicture picture;
  ASSERT_TRUE(PaintWindow(dialog, &picture));
  EXPECT_TRUE(golden_pictures::MatchesGolden(picture, "login_dialog"));
  DestroyWindow(dialog);
}

}  // namespace
