// Image lists drawing their pictures, and toolbars painting their buttons.
#include <gtest/gtest.h>

#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/toolbar/image_list.h"
#include "platform/win/toolbar/toolbar_test_support.h"
#include "testing/picture_probes.h"

namespace {

using picture_probes::Canvas;
using picture_probes::CountColor;
using picture_probes::Near;
using picture_probes::SamePixels;
using picture_probes::SolidBitmap;

// The colour the tests expect wherever a picture leaves the canvas untouched.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Fills one list in two ways, two cells with alpha and one with a mask colour, then draws single
// cells on fresh canvases and probes pixels inside and outside the picture.
TEST(ImageListDrawTest, PicturesBlendByTheirAlphaAndLoseTheirMaskColour) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 1);
  HBITMAP half_red = SolidBitmap(32, 16, 0x80800000);  // red at half opacity, two cells
  // Add returns the index of the first new cell. The 32-pixel bitmap is cut into cells 0 and 1, so
  // the masked picture below becomes cell 2 and the count 3.
  ASSERT_EQ(ImageList_Add(list, half_red, nullptr), 0);
  // A magenta cell with a black 4 by 4 square, magenta made transparent.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP masked = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ old = SelectObject(dc, masked);
  RECT all{0, 0, 16, 16}, square{4, 4, 8, 8};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, magenta);
  FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The bitmap has to leave the DC before the image list can read it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ASSERT_EQ(ImageList_AddMasked(list, masked, RGB(255, 0, 255)), 2);
  ASSERT_EQ(ImageList_GetImageCount(list), 3);

  {
    Canvas cell(16, 16);
    ASSERT_TRUE(ImageList_Draw(list, 1, cell.dc(), 0, 0, ILD_NORMAL));
    // The red is stored already multiplied by its alpha, 0x80. Over white, red gives 128 + 127 =
    // 255 while green and blue keep only 127 of the white; the tolerance of 2 allows for rounding.
    EXPECT_TRUE(Near(GetPixel(cell.dc(), 8, 8), RGB(255, 127, 127), 2)) << std::hex << GetPixel(cell.dc(), 8, 8);
  }
  {
    Canvas cell(16, 16);
    ASSERT_TRUE(ImageList_Draw(list, 2, cell.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(cell.dc(), 0, 0), kWhite) << "the mask colour is clear";
    // The black square covers pixels 4 to 7 both ways, so (5, 5) lies in it and (0, 0) on the
    // masked colour.
    EXPECT_EQ(GetPixel(cell.dc(), 5, 5), RGB(0, 0, 0));
  }
  {
    Canvas plain(16, 16), selected(16, 16);
    ImageList_Draw(list, 2, plain.dc(), 0, 0, ILD_NORMAL);
    ImageList_Draw(list, 2, selected.dc(), 0, 0, ILD_SELECTED);
    EXPECT_NE(GetPixel(selected.dc(), 5, 5), GetPixel(plain.dc(), 5, 5)) << "tinted when selected";
    EXPECT_EQ(GetPixel(selected.dc(), 0, 0), kWhite) << "only the picture is tinted";
  }
  Canvas cell(16, 16);
  // Index 3 is one past the last of the three cells; this and a null list must both make the draw
  // report failure.
  EXPECT_FALSE(ImageList_Draw(list, 3, cell.dc(), 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(nullptr, 0, cell.dc(), 0, 0, ILD_NORMAL));
  ImageList_Destroy(list);
  DeleteObject(half_red);
  DeleteObject(masked);
}

// Fixture for painting tests. BlueToolbar must run before Picture has anything to show, and it
// leaves its image list in images_ so that TearDown can destroy it.
class ToolbarPaintTest : public ToolbarTest {
 protected:
  // A toolbar of solid blue pictures: Login (a drop-down with its own arrow), Fill,
  // a separator, and Save, which `extra` describes.
  HWND BlueToolbar(BYTE save_state, BYTE save_style = BTNS_AUTOSIZE) {
    // The literal's own closing zero ends the label list after Save. The shared helper puts two
    // buttons and a separator first, so Save is item 3 and uses label 2.
    HWND toolbar = CreateListToolbar(TBSTYLE_FLAT, "Login\0Fill\0Save\0",
                                     {Button(0, 107, save_state, save_style, 2)});
    images_ = ImageList_Create(16, 16, ILC_COLOR32, 3, 1);
    // Opaque blue with 0xC8 = 200, which the tests look for as RGB(0, 0, 200). The 48 pixels make
    // cells 0 to 2, used by Save, Login and Fill.
    HBITMAP blue = SolidBitmap(48, 16, 0xFF0000C8);
    ImageList_Add(images_, blue, nullptr);
    // The image list keeps its own copy of the pixels, so the bitmap can go at once.
    DeleteObject(blue);
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    return toolbar;
  }
  void TearDown() override {
    // Destroys the parent, and the toolbar with it, first, because the toolbar refers to the image
    // list as long as it lives.
    ToolbarTest::TearDown();
    ImageList_Destroy(images_);
  }
  WindowPicture Picture() {
    WindowPicture picture;
    // The toolbar sits at the parent's client origin, so its item rectangles can be used as they
    // are to probe the parent's picture.
    EXPECT_TRUE(PaintWindow(parent_, &picture));
    return picture;
  }
  HIMAGELIST images_ = nullptr;
};

TEST_F(ToolbarPaintTest, ButtonsShowTheirPictureAndState) {
  HWND toolbar = BlueToolbar(TBSTATE_ENABLED);
  const RECT save = ItemRect(toolbar, 3);
  const WindowPicture released = Picture();
  EXPECT_EQ(CountColor(released, save, RGB(0, 0, 200)), 16 * 16) << "the whole picture, once";
  EXPECT_EQ(released.ColorAt(save.left, save.top), GetSysColor(COLOR_BTNFACE)) << "flat: no edge";

  SendMessageA(toolbar, TB_PRESSBUTTON, 107, TRUE);
  const WindowPicture pressed = Picture();
  EXPECT_EQ(pressed.ColorAt(save.left, save.top), GetSysColor(COLOR_BTNSHADOW)) << "sunken";
  // Released again before checking, so that the next picture shows the checked state alone.
  SendMessageA(toolbar, TB_PRESSBUTTON, 107, FALSE);
  SendMessageA(toolbar, TB_CHECKBUTTON, 107, TRUE);
  const WindowPicture checked = Picture();
  EXPECT_EQ(checked.ColorAt(save.left, save.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_GT(CountColor(checked, save, GetSysColor(COLOR_3DHIGHLIGHT)), 20) << "a lighter face";
  // Both states share the sunken edge and the one-pixel shift; the highlighted face is what sets
  // them apart.
  EXPECT_FALSE(SamePixels(pressed, checked, save));
  EXPECT_TRUE(SamePixels(released, Picture(), ItemRect(toolbar, 0))) << "the other buttons stay";
}

TEST_F(ToolbarPaintTest, SeparatorsArrowsAndDisabledLabelsAreDrawn) {
  HWND toolbar = BlueToolbar(0);  // Save disabled
  const WindowPicture picture = Picture();
  const RECT separator = ItemRect(toolbar, 2);
  EXPECT_GT(CountColor(picture, separator, GetSysColor(COLOR_BTNSHADOW)), 5);
  EXPECT_GT(CountColor(picture, separator, GetSysColor(COLOR_BTNHIGHLIGHT)), 5);
  const RECT login = ItemRect(toolbar, 0);
  const RECT arrow{login.right - 14, login.top, login.right, login.bottom};
  // Login is enabled, so its arrow has the normal text colour. An exact count also proves that no
  // label pixel of that colour strays into the strip.
  EXPECT_EQ(CountColor(picture, arrow, GetSysColor(COLOR_BTNTEXT)), 5 + 3 + 1) << "a three-row arrow";
  const RECT save = ItemRect(toolbar, 3);
  // Leaves out the first 16 pixels, on the picture's side, to look at the label.
  const RECT save_label{save.left + 16, save.top, save.right, save.bottom};
  EXPECT_EQ(CountColor(picture, save_label, GetSysColor(COLOR_BTNTEXT), 40), 0);
  EXPECT_GT(CountColor(picture, save_label, GetSysColor(COLOR_GRAYTEXT), 30), 0);
  const RECT fill = ItemRect(toolbar, 1);
  // The same probe on the enabled Fill button finds text, so the zero count for Save comes from
  // its state and not from the probe.
  EXPECT_GT(CountColor(picture, {fill.left + 16, fill.top, fill.right, fill.bottom}, GetSysColor(COLOR_BTNTEXT), 40), 0);
}

}  // namespace
