// A popup menu's window as it paints the menu.
#include <gtest/gtest.h>

#include "platform/win/menus/menu.h"
#include "platform/win/menus/menu_paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_picture.h"
#include "testing/picture_probes.h"
#include "testing/test_window.h"

namespace {

using picture_probes::CountColor;

// Paints the menu while it is being tracked, then counts pixels of the expected colours in the
// areas where each row should show its marks and label.
TEST(MenuPaintTest, ItemsShowTheirMarksAndState) {
  HWND owner = CreatePlainWindow("Owner", WS_OVERLAPPED | WS_VISIBLE, {0, 0, 300, 200});
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 202, "One Page");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 228, "Search This Page");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Depth");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 204, "Advanced Settings...");
  AppendMenuA(menu, MF_STRING, 205, "Plain");
  WindowPicture picture;
  // The hook gets the menu window while TrackPopupMenuEx is still running. WM_CANCELMODE ends the
  // tracking, so that the call returns and the picture can be examined.
  SetModalHook([&](HWND window) {
    EXPECT_TRUE(PaintWindow(window, &picture));
    SendMessageA(window, WM_CANCELMODE, 0, 0);
  });
  TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 30, owner, nullptr);
  SetModalHook(nullptr);
  ASSERT_GT(picture.width, 0);

  const COLORREF text = GetSysColor(COLOR_MENUTEXT);
  const int right = picture.width;
  auto row = [](int index) {  // rows: item, separator, item, item, item
    // Row 2 starts at 20 + 8 + 0 = 28 and row 4 at 68. Index 1 would give 8, so the separator's
    // area is written out by hand below.
    const int top = index == 0 ? 0 : kMenuItemHeight + kMenuSeparatorHeight + (index - 2) * kMenuItemHeight;
    return std::pair<int, int>{top, top + kMenuItemHeight};
  };
  auto check_room = [&](int index) {
    return RECT{0, row(index).first, kMenuLabelLeft, row(index).second};
  };
  auto arrow_room = [&](int index) {
    return RECT{right - kMenuArrowRoom, row(index).first, right - 2, row(index).second};
  };
  auto label = [&](int index) {
    // PaintMenu insets a row by 2 before it adds kMenuLabelLeft, so labels start at 20.
    return RECT{kMenuLabelLeft + 2, row(index).first, right - kMenuArrowRoom, row(index).second};
  };
  EXPECT_GE(CountColor(picture, check_room(0), text), 15) << "the check mark";
  // Row 4 is the plain item: finding no text colour here shows that the pixels counted in row 0
  // come from the check mark.
  EXPECT_EQ(CountColor(picture, check_room(4), text), 0);
  EXPECT_EQ(CountColor(picture, arrow_room(2), text), 16) << "the sub-menu's arrow";
  EXPECT_EQ(CountColor(picture, arrow_room(4), text), 0);
  EXPECT_GT(CountColor(picture, {3, kMenuItemHeight, right - 3, kMenuItemHeight + kMenuSeparatorHeight},
                       GetSysColor(COLOR_BTNSHADOW)), 10)
      << "the separator";
  EXPECT_EQ(CountColor(picture, label(3), text, 40), 0) << "the disabled item is grey";
  EXPECT_GT(CountColor(picture, label(3), GetSysColor(COLOR_GRAYTEXT), 30), 5);
  EXPECT_GT(CountColor(picture, label(4), text, 40), 5);
  // This destroys sub as well, since it is attached to an item of menu.
  DestroyMenu(menu);
  DestroyWindow(owner);
}

}  // namespace
