// The toolbar's look, logged out, with its default buttons and labels in the system's
// fonts, against its golden picture (testing/golden_pictures.h tells how goldens are
// made again).
#include <gtest/gtest.h>

#include "extension/dbclient/login_state.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"
#include "testing/golden_pictures.h"
#include "testing/picture_probes.h"
#include "testing/test_home.h"
#include "testing/test_window.h"

namespace {

using ToolbarGoldenTest = picture_probes::SystemFontsTest;

TEST_F(ToolbarGoldenTest, GoldenPictureLoggedOut) {
  TestHome home;
  LoginState login;
  HWND parent = CreatePlainWindow("band", WS_OVERLAPPEDWINDOW, {0, 0, 800, 40});
  ASSERT_NE(parent, nullptr);
  {
    CToolbarCtrl toolbar(login, nullptr);
    HWND window = toolbar.Create(parent);
    ASSERT_NE(window, nullptr);
    // The whole row, as wide as its buttons need.
    SIZE row{};
    ASSERT_TRUE(SendMessageA(window, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&row)));
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, row.cx, row.cy, SWP_NOZORDER | SWP_NOMOVE));
    WindowPicture picture;
    ASSERT_TRUE(PaintWindow(window, &picture));
    EXPECT_TRUE(golden_pictures::MatchesGolden(picture, "toolbar"));
  }
  DestroyWindow(parent);
}

}  // namespace
