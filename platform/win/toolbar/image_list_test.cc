/*
 * Exercises image lists together with the bitmap and icon resources that feed them. Tests that
 * need resources register them under a module handle of their own, load them by number, pass the
 * handles to a list, and compare the returned indexes, counts and error codes. Nothing here
 * removes a registration, so each such test uses a different module value to keep its resource
 * numbers apart from the others.
 */
#include "platform/win/toolbar/image_list.h"

#include <gtest/gtest.h>

#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

namespace {

// The number serves only as a key for registering and looking up resources; no module is loaded
// for it.
HINSTANCE Module(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

// Each strip width added to a 16 by 16 list: the images it gives and the index returned.
TEST(ImageListTest, StripGivesOneImagePerWholeCell) {
  // Whole cells only: 256 / 16 gives 16, 250 / 16 gives 15 with 10 columns left over, and 15 is
  // narrower than one cell.
  struct Case {
    int width;
    int added;
  } cases[] = {{256, 16}, {16, 1}, {250, 15}, {15, 0}};
  HINSTANCE module = Module(0x5000);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(RegisterBitmapResource(module, 100 + i, cases[i].width, 16, 8));
  }
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 12, 1);
  ASSERT_NE(list, nullptr);
  int expectedCount = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].width);
    HBITMAP strip = LoadBitmapA(module, MAKEINTRESOURCEA(100 + i));
    ASSERT_NE(strip, nullptr);
    int first = ImageList_AddMasked(list, strip, RGB(224, 223, 227));
    // The first new index equals the count before the call: 0, 16 and 17 for the first three
    // strips. The 15-wide strip returns -1 and leaves the count at 32.
    EXPECT_EQ(first, cases[i].added == 0 ? -1 : expectedCount);
    expectedCount += cases[i].added;
    EXPECT_EQ(ImageList_GetImageCount(list), expectedCount);
  }
  int cx = 0;
  int cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageListTest, LoadImageTakesDepthAndMaskFromTheStrip) {
  HINSTANCE module = Module(0x5100);
  ASSERT_TRUE(RegisterBitmapResource(module, 7, 256, 16, 32));
  // CLR_NONE leaves ILC_MASK out, so the flags are just the depth of the registered strip.
  HIMAGELIST alpha = ImageList_LoadImageA(module, MAKEINTRESOURCEA(7), 16, 1, CLR_NONE,
                                          IMAGE_BITMAP, LR_CREATEDIBSECTION);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(alpha), 16);
  EXPECT_EQ(ImageListFlags(alpha), ILC_COLOR32);

  // The same strip cut into cells twice as wide gives 256 / 32 = 8 images, and a real colour adds
  // ILC_MASK to the depth.
  HIMAGELIST masked = ImageList_LoadImageA(module, MAKEINTRESOURCEA(7), 32, 1, RGB(1, 2, 3),
                                           IMAGE_BITMAP, 0);
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(masked), 8);
  EXPECT_EQ(ImageListFlags(masked), ILC_COLOR32 | ILC_MASK);
  ImageList_Destroy(alpha);
  ImageList_Destroy(masked);
}

TEST(ImageListTest, MissingResourcesAndBadArgumentsFail) {
  HINSTANCE module = Module(0x5200);
  ASSERT_TRUE(RegisterBitmapResource(module, 1, 16, 16, 8));
  // Cleared first so that the code checked below must come from the failed load.
  SetLastError(0);
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(2)), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);  // ERROR_RESOURCE_NAME_NOT_FOUND
  // Number 1 exists under 0x5200 only, so a lookup has to match the module as well as the number.
  EXPECT_EQ(LoadBitmapA(Module(0x5201), MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadBitmapA(module, "named"), nullptr);
  // Resource 1 exists, but the type is refused, which gives a different error from a number that
  // is not found.
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_CURSOR, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), 1813u);  // ERROR_RESOURCE_TYPE_NOT_FOUND
  // A bitmap resource is no icon.
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);
  // A depth of 7 is refused at registration, while 8 and 32 are accepted by the tests here.
  EXPECT_FALSE(RegisterBitmapResource(module, 3, 16, 16, 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ImageList_LoadImageA(module, MAKEINTRESOURCEA(9), 16, 1, CLR_NONE, IMAGE_BITMAP, 0),
            nullptr);
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
}

TEST(ImageListTest, DestroyedOrMadeUpListIsDetected) {
  HINSTANCE module = Module(0x5300);
  ASSERT_TRUE(RegisterBitmapResource(module, 1, 32, 16, 8));
  HBITMAP strip = LoadBitmapA(module, MAKEINTRESOURCEA(1));
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 10);
  // The strip holds two images; the result is the index of the first, not how many were added.
  ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
  ASSERT_TRUE(ImageList_Destroy(list));

  // The variable still holds the old handle value, so the calls below check that each function
  // reports failure for it in its own way: FALSE, -1 or 0.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_Add(list, strip, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  int cx = 0;
  int cy = 0;
  EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy));
  HIMAGELIST madeUp = reinterpret_cast<HIMAGELIST>(uintptr_t{0x1234});
  EXPECT_EQ(ImageList_AddIcon(madeUp, reinterpret_cast<HICON>(uintptr_t{1})), -1);
  HIMAGELIST live = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  // The opposite case: the list is live but the bitmap handle is made up, and the list must stay
  // empty.
  EXPECT_EQ(ImageList_Add(live, reinterpret_cast<HBITMAP>(uintptr_t{0x99}), nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(live), 0);
  ImageList_Destroy(live);
}

// An icon resource loads as one handle of its own size, at its size or unsized, and
// not as a bitmap; a list takes one image from it.
TEST(ImageListTest, IconResourcesLoadAtTheirOwnSize) {
  HINSTANCE module = Module(0x5400);
  ASSERT_TRUE(RegisterIconResource(module, 120, 16));
  HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(120), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  ASSERT_NE(icon, nullptr);
  // A size of 0 by 0 asks for the icon's own size and must return the very handle the 16 by 16
  // load gave.
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(120), IMAGE_ICON, 0, 0, 0), icon);
  SetLastError(0);
  // A size other than the icon's own fails; the icon is not scaled to fit.
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(120), IMAGE_ICON, 32, 32, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(120)), nullptr);
  EXPECT_FALSE(GetBitmapShape(static_cast<HBITMAP>(icon), nullptr));
  // A zero size and a number that does not fit in 16 bits are both refused. The load of 121
  // afterwards shows that the refused registration left nothing behind.
  EXPECT_FALSE(RegisterIconResource(module, 121, 0));
  EXPECT_FALSE(RegisterIconResource(module, 0x10000, 16));
  EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(121), IMAGE_ICON, 0, 0, 0), nullptr);

  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 10);
  EXPECT_EQ(ImageList_AddIcon(list, static_cast<HICON>(icon)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  ImageList_Destroy(list);
}

TEST(ImageListTest, IconsAddOneImageEach) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 10);
  // This handle comes from no resource, yet the list accepts it and counts an image for it; only
  // the null icon below is refused.
  HICON icon = reinterpret_cast<HICON>(uintptr_t{0x4242});
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  // Replacing returns the index it was given and adds nothing, so the final count is still 2.
  // Index 2 is then one past the end and fails.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 2, icon), -1);
  EXPECT_EQ(ImageList_AddIcon(list, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  ImageList_Destroy(list);
}

}  // namespace
