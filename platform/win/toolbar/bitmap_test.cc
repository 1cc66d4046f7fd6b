// Bitmap and icon resources drawn from SVG: their pixels in each colour depth, how
// image lists and DrawIconEx blend them, and the window system's own icons.
#include "platform/win/toolbar/bitmap.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/win/toolbar/image_list.h"
#include "platform/win/toolbar/toolbar_test_support.h"
#include "platform/win/window.h"
#include "testing/picture_probes.h"

namespace {

using picture_probes::Canvas;
using picture_probes::Near;

HINSTANCE Module(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kKey = RGB(224, 223, 227);

// Four pixels in a row: opaque red, blue a quarter covered, green three quarters
// covered, and nothing.
constexpr char kRowSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="1" viewBox="0 0 4 1">
  <rect x="0" y="0" width="1" height="1" fill="#ff0000"/>
  <rect x="1" y="0" width="1" height="1" fill="#0000ff" fill-opacity="0.25"/>
  <rect x="2" y="0" width="1" height="1" fill="#00ff00" fill-opacity="0.75"/>
</svg>)";

// A 4 by 4 icon: blue a quarter covered.
constexpr char kFaintSquareSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4" viewBox="0 0 4 4">
  <rect width="4" height="4" fill="#0000ff" fill-opacity="0.25"/>
</svg>)";

// The colour pixel (x, 0) of `bitmap` holds, alpha dropped.
COLORREF BitmapColor(HBITMAP bitmap, int x) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF color = GetPixel(dc, x, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  return color;
}

// What each depth makes of each pixel: 32 bits keep the colour (and its alpha), 24
// bits lay it over white, 8 bits make the pixels covered less than half the
// transparent colour and lay the others over it.
TEST(SvgBitmapTest, EachDepthTurnsTheDrawingIntoItsPixels) {
  struct Case {
    int depth;
    int x;
    COLORREF color;
  } cases[] = {
      {32, 0, RGB(255, 0, 0)}, {32, 1, RGB(0, 0, 255)},     {32, 2, RGB(0, 255, 0)},
      {24, 0, RGB(255, 0, 0)}, {24, 1, RGB(191, 191, 255)}, {24, 2, RGB(64, 255, 64)}, {24, 3, kWhite},
      {8, 0, RGB(255, 0, 0)},  {8, 1, kKey},                {8, 2, RGB(56, 247, 57)},  {8, 3, kKey},
  };
  HINSTANCE module = Module(0x5300);
  for (int depth : {32, 24, 8}) ASSERT_TRUE(RegisterBitmapResourceSvg(module, depth, kRowSvg, 4, 1, depth, kKey));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, pixel " << c.x);
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(c.depth));
    ASSERT_NE(bitmap, nullptr);
    BitmapShape shape{};
    ASSERT_TRUE(GetBitmapShape(bitmap, &shape));
    EXPECT_EQ(shape.bitsPerPixel, c.depth);
    EXPECT_EQ(shape.width, 4);
    EXPECT_TRUE(Near(BitmapColor(bitmap, c.x), c.color, 2)) << std::hex << BitmapColor(bitmap, c.x);
  }
}

// Drawn through image lists over white: the 32-bit picture blends by its alpha, the
// 8-bit one loses its transparent colour in a masked list and keeps it in another.
TEST(SvgBitmapTest, ImageListsBlendTheAlphaAndDropTheTransparentColour) {
  HINSTANCE module = Module(0x5400);
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 32, kRowSvg, 4, 1, 32, CLR_NONE));
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 8, kRowSvg, 4, 1, 8, kKey));
  struct Case {
    const char* name;
    int id;
    bool masked;
    COLORREF quarter;  // the pixel covered a quarter
    COLORREF empty;    // the pixel not covered
  } cases[] = {
      {"alpha", 32, false, RGB(191, 191, 255), kWhite},
      {"8-bit masked", 8, true, kWhite, kWhite},
      {"8-bit unmasked", 8, false, kKey, kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HIMAGELIST list = ImageList_Create(4, 1, (c.masked ? ILC_MASK : 0) | ILC_COLOR32, 1, 1);
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(c.id));
    ASSERT_EQ(c.masked ? ImageList_AddMasked(list, bitmap, kKey) : ImageList_Add(list, bitmap, nullptr), 0);
    Canvas cell(16, 16);
    ASSERT_TRUE(ImageList_Draw(list, 0, cell.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(cell.dc(), 0, 0), RGB(255, 0, 0));
    EXPECT_TRUE(Near(GetPixel(cell.dc(), 1, 0), c.quarter, 2)) << std::hex << GetPixel(cell.dc(), 1, 0);
    EXPECT_EQ(GetPixel(cell.dc(), 3, 0), c.empty);
    EXPECT_EQ(GetPixel(cell.dc(), 0, 1), kWhite) << "nothing below the picture";
    ImageList_Destroy(list);
  }
}

TEST(SvgBitmapTest, TheSameDrawingKeepsItsBitmapAnotherReplacesIt) {
  HINSTANCE module = Module(0x5500);
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 1, kRowSvg, 4, 1, 32, CLR_NONE));
  HBITMAP first = LoadBitmapA(module, MAKEINTRESOURCEA(1));
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 1, kRowSvg, 4, 1, 32, CLR_NONE));
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(1)), first);
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 1, kRowSvg, 4, 1, 24, CLR_NONE));
  HBITMAP opaque = LoadBitmapA(module, MAKEINTRESOURCEA(1));
  EXPECT_NE(opaque, first);
  EXPECT_TRUE(Near(BitmapColor(opaque, 3), kWhite, 0));
  EXPECT_TRUE(Near(BitmapColor(first, 1), RGB(0, 0, 255), 2)) << "the bitmap loaded before keeps its pixels";
  // A shape without pixels replaces the drawing, and the drawing again replaces that.
  ASSERT_TRUE(RegisterBitmapResource(module, 1, 4, 1, 24));
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 1, kRowSvg, 4, 1, 24, CLR_NONE));
  HBITMAP again = LoadBitmapA(module, MAKEINTRESOURCEA(1));
  EXPECT_NE(again, opaque);
  EXPECT_TRUE(Near(BitmapColor(again, 0), RGB(255, 0, 0), 0));

  HICON icon = nullptr;
  ASSERT_TRUE(RegisterIconResourceSvg(module, 2, kFaintSquareSvg, 4));
  icon = LoadIconA(module, MAKEINTRESOURCEA(2));
  ASSERT_TRUE(RegisterIconResourceSvg(module, 2, kFaintSquareSvg, 4));
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(2)), icon);
}

TEST(SvgBitmapTest, BadDrawingsSizesAndDepthsAreRefused) {
  struct Case {
    const char* name;
    std::string svg;
    int size;
    int depth;
    DWORD error;
  } cases[] = {
      {"not a drawing", "a picture", 4, 32, ERROR_INVALID_DATA},
      {"cut short", std::string(kRowSvg).substr(0, 60), 4, 32, ERROR_INVALID_DATA},
      {"empty", "", 4, 32, ERROR_INVALID_DATA},
      {"no size", kRowSvg, 0, 32, ERROR_INVALID_PARAMETER},
      {"16 bits", kRowSvg, 4, 16, ERROR_INVALID_PARAMETER},
  };
  HINSTANCE module = Module(0x5600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_FALSE(RegisterBitmapResourceSvg(module, 1, c.svg, c.size, 1, c.depth, kKey));
    EXPECT_EQ(GetLastError(), c.error);
    if (c.depth != 32) continue;
    SetLastError(0);
    EXPECT_FALSE(RegisterIconResourceSvg(module, 1, c.svg, c.size));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(1)), nullptr);
}

// An icon blends by its alpha wherever it is drawn: by DrawIconEx and from an image
// list it was added to.
TEST(SvgIconTest, IconsBlendByTheirAlpha) {
  HINSTANCE module = Module(0x5700);
  ASSERT_TRUE(RegisterIconResourceSvg(module, 5, kFaintSquareSvg, 4));
  HICON icon = LoadIconA(module, MAKEINTRESOURCEA(5));
  ASSERT_NE(icon, nullptr);
  int size = 0;
  ASSERT_TRUE(GetIconSize(icon, &size));
  EXPECT_EQ(size, 4);
  const COLORREF blended = RGB(191, 191, 255);
  {
    Canvas cell(16, 16);
    ASSERT_TRUE(DrawIconEx(cell.dc(), 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_TRUE(Near(GetPixel(cell.dc(), 2, 2), blended, 2)) << std::hex << GetPixel(cell.dc(), 2, 2);
    EXPECT_TRUE(Near(GetPixel(cell.dc(), 5, 5), blended, 2));
    EXPECT_EQ(GetPixel(cell.dc(), 1, 1), kWhite);
    EXPECT_EQ(GetPixel(cell.dc(), 6, 6), kWhite);
  }
  {
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    ASSERT_EQ(ImageList_AddIcon(list, icon), 0);
    Canvas cell(16, 16);
    ASSERT_TRUE(ImageList_Draw(list, 0, cell.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_TRUE(Near(GetPixel(cell.dc(), 3, 3), blended, 2));
    EXPECT_EQ(GetPixel(cell.dc(), 4, 4), kWhite) << "the rest of a larger image stays clear";
    ImageList_Destroy(list);
  }
  Canvas cell(16, 16);
  SetLastError(0);
  EXPECT_FALSE(DrawIconEx(cell.dc(), 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(DrawIcon(cell.dc(), 0, 0, reinterpret_cast<HICON>(intptr_t{0x7777})));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(DrawIcon(nullptr, 0, 0, icon));
}

// The message boxes' signs: 32 by 32, clear at the corners, each in colours of its own.
TEST(SystemIconTest, EachSignIsItsOwnPicture) {
  const LPCSTR names[] = {IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION};
  COLORREF centres[4] = {};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    HICON icon = LoadIconA(nullptr, names[i]);
    ASSERT_NE(icon, nullptr);
    int size = 0;
    ASSERT_TRUE(GetIconSize(icon, &size));
    EXPECT_EQ(size, 32);
    Canvas cell(32, 32);
    ASSERT_TRUE(DrawIcon(cell.dc(), 0, 0, icon));
    EXPECT_EQ(GetPixel(cell.dc(), 0, 0), kWhite);
    EXPECT_EQ(GetPixel(cell.dc(), 31, 0), kWhite);
    // Low and left of the middle, where each sign shows its ground rather than its mark.
    centres[i] = GetPixel(cell.dc(), 12, 25);
    EXPECT_FALSE(Near(centres[i], kWhite, 40));
    for (int j = 0; j < i; ++j) EXPECT_FALSE(Near(centres[i], centres[j], 8)) << j;
  }
  SetLastError(0);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32600)), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);  // ERROR_RESOURCE_NAME_NOT_FOUND
}

}  // namespace
