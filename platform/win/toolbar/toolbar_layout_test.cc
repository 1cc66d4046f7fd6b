// Item rectangles. Label widths follow the shared text measure in the default font
// (11 high: most characters 6 wide, "i" and "l" 3), so "Login" is 27, "Fill" 15 and
// "Save" 24 pixels wide; a line is 13 high.
#include "platform/win/toolbar/toolbar_test_support.h"

namespace {

class ToolbarLayoutTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    // The row is Login, Fill, a separator and Save, at indexes 0 to 3, and the loops below count
    // on these four. Save lacks BTNS_AUTOSIZE, so it is the one that shows the shared width.
    toolbar_ = CreateListToolbar(0, "Login\0Fill\0Save\0", {Button(3, 107, TBSTATE_ENABLED, BTNS_BUTTON, 2)});
  }

  std::vector<LONG> Widths() {
    std::vector<LONG> widths;
    for (int i = 0; i < 4; ++i) {
      RECT rect = ItemRect(toolbar_, i);
      widths.push_back(rect.right - rect.left);
    }
    return widths;
  }

  // The rectangles abut from x = 0 and add up to TB_GETMAXSIZE; returns the total.
  LONG CheckRowAndTotal() {
    SIZE max{};
    EXPECT_TRUE(SendMessageA(toolbar_, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max)));
    LONG x = 0;
    for (int i = 0; i < 4; ++i) {
      RECT rect{};
      // A hidden button gives no rectangle. Skipping it leaves x as it was, so the next item must
      // start at the same place.
      if (!SendMessageA(toolbar_, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect))) continue;
      EXPECT_EQ(rect.left, x) << i;
      x = rect.right;
    }
    EXPECT_EQ(max.cx, x);
    return x;
  }

  HWND toolbar_ = nullptr;
};

TEST_F(ToolbarLayoutTest, ListStyleButtonsFromPicturesLabelsPaddingAndArrows) {
  // Login: 5 + 16 + 4 + 27 + 14 (arrow); Fill: 5 + 16 + 4 + 15; separator 8; Save is
  // not auto-sized and takes the shared width 5 + 16 + 4 + 24.
  EXPECT_EQ(Widths(), (std::vector<LONG>{66, 40, 8, 49}));
  EXPECT_EQ(CheckRowAndTotal(), 163);
  EXPECT_EQ(ItemRect(toolbar_, 0), (RECT{0, 0, 66, 22}));  // the button size's height
  RECT byCommand{};
  ASSERT_TRUE(SendMessageA(toolbar_, TB_GETRECT, 106, reinterpret_cast<LPARAM>(&byCommand)));
  EXPECT_EQ(byCommand, ItemRect(toolbar_, 1));
}

TEST_F(ToolbarLayoutTest, EachSettingChangesTheWidthsItShould) {
  // Where labels need BTNS_SHOWTEXT none shows: Login is 5 + 16 + 14 = 35, Fill 21, and Save rises
  // from 21 to the button size 24. With labels below, the wider of picture and label counts: Login
  // 5 + 27 + 14 = 46, Fill 5 + 16 = 21, Save 5 + 24 = 29. The wide button size moves Save alone,
  // as auto-sized buttons ignore it.
  struct Case {
    const char* what;
    UINT message;
    LPARAM value;
    std::vector<LONG> widths;
  } cases[] = {
      {"padding 7", TB_SETPADDING, MAKELONG(7, 6), {68, 42, 8, 51}},
      {"no separate arrows", TB_SETEXTENDEDSTYLE, 0, {52, 40, 8, 49}},
      {"labels only with BTNS_SHOWTEXT", TB_SETEXTENDEDSTYLE,
       TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS, {35, 21, 8, 24}},
      {"labels below", TB_SETSTYLE, WS_CHILD | WS_VISIBLE, {46, 21, 8, 29}},
      {"wide buttons", TB_SETBUTTONSIZE, MAKELONG(60, 22), {66, 40, 8, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings are read first and put back after the case, so that cases do not add up. The
    // button size is not read; it goes back to the literal 24 by 22.
    LRESULT style = SendMessageA(toolbar_, TB_GETSTYLE, 0, 0);
    LRESULT extended = SendMessageA(toolbar_, TB_GETEXTENDEDSTYLE, 0, 0);
    LRESULT padding = SendMessageA(toolbar_, TB_GETPADDING, 0, 0);
    SendMessageA(toolbar_, c.message, 0, c.value);
    EXPECT_EQ(Widths(), c.widths);
    CheckRowAndTotal();
    SendMessageA(toolbar_, TB_SETSTYLE, 0, style);
    SendMessageA(toolbar_, TB_SETEXTENDEDSTYLE, 0, extended);
    SendMessageA(toolbar_, TB_SETPADDING, 0, padding);
    SendMessageA(toolbar_, TB_SETBUTTONSIZE, 0, MAKELONG(24, 22));
  }
  // Labels below the pictures make the row higher: 16 + 2 + 13 + padding 0.
  SendMessageA(toolbar_, TB_SETSTYLE, 0, WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(ItemRect(toolbar_, 0).bottom, 31);
}

TEST_F(ToolbarLayoutTest, HiddenButtonsTakeNoRoom) {
  ASSERT_TRUE(SendMessageA(toolbar_, TB_HIDEBUTTON, 106, MAKELONG(TRUE, 0)));
  // Distinct starting values show that the failed call leaves the rectangle as it was.
  RECT rect{1, 2, 3, 4};
  EXPECT_FALSE(SendMessageA(toolbar_, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect)));
  EXPECT_EQ(rect, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(ItemRect(toolbar_, 2), (RECT{66, 0, 74, 22}));  // the separator follows Login
  EXPECT_EQ(CheckRowAndTotal(), 163 - 40);

  SendMessageA(toolbar_, TB_HIDEBUTTON, 106, MAKELONG(FALSE, 0));
  // The full total returns, so hiding a button does not discard it or its width.
  EXPECT_EQ(CheckRowAndTotal(), 163);
}

TEST_F(ToolbarLayoutTest, HitTestFindsButtonsAndSeparators) {
  // Right and bottom edges are outside: 65 is Login's last pixel and 66 Fill's first, 162 is in
  // Save and 163 past the row, and y = 22 is below it. A separator gives its index negated, -2 for
  // index 2; a point off the row gives -1.
  struct Case {
    POINT point;
    LRESULT index;
  } cases[] = {{{0, 0}, 0}, {{65, 21}, 0}, {{66, 5}, 1}, {{110, 5}, -2}, {{162, 5}, 3},
               {{163, 5}, -1}, {{10, 22}, -1}, {{-1, 5}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.x);
    EXPECT_EQ(SendMessageA(toolbar_, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&c.point)), c.index);
  }
}

TEST_F(ToolbarLayoutTest, ImageListSetsThePictureSize) {
  HIMAGELIST list = ImageList_Create(24, 20, ILC_COLOR32, 1, 1);
  EXPECT_EQ(SendMessageA(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)), 0);
  EXPECT_EQ(SendMessageA(toolbar_, TB_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(list));
  EXPECT_EQ(Widths()[1], 5 + 24 + 4 + 15);
  // A bitmap size set later overrides the one taken from the image list, so Fill goes from 48 back
  // to 40.
  SendMessageA(toolbar_, TB_SETBITMAPSIZE, 0, MAKELONG(16, 16));
  EXPECT_EQ(Widths()[1], 40);
  ImageList_Destroy(list);
}

TEST_F(ToolbarLayoutTest, AutoSizeFitsTheParentsWidthAndTheButtonsHeight) {
  SendMessageA(toolbar_, TB_AUTOSIZE, 0, 0);
  RECT client{};
  GetClientRect(toolbar_, &client);
  // The width is the parent's, not the 163 that the buttons take.
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 22);

  HWND fixed = CreateToolbar(CCS_NORESIZE);
  SendMessageA(fixed, TB_AUTOSIZE, 0, 0);
  GetClientRect(fixed, &client);
  // CCS_NORESIZE makes TB_AUTOSIZE leave the window at the size it was created with.
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 30);
}

}  // namespace
