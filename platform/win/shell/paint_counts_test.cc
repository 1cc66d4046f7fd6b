// The counts of what was drawn, which benchmarks weigh painting by: what reaches pixels
// counts once, what draws nowhere does not.
#include "platform/win/shell/paint_counts.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/win/shell/gdi.h"
#include "platform/win/shell/text_measure.h"
#include "testing/test_window.h"

namespace {

// The totals run for the whole process, so a test can only look at differences. Anything another
// thread draws in between would be counted too.
PaintCounts Since(const PaintCounts& before) {
  const PaintCounts now = GetPaintCounts();
  return {now.rectangles - before.rectangles, now.area - before.area, now.strings - before.strings,
          now.characters - before.characters};
}

TEST(PaintCountsTest, CountWhatReachesPixels) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT box{0, 0, 20, 20};
  struct Case {
    const char* what;
    std::function<void()> draw;
    uint64_t rectangles, area, strings, characters;
  };
  // The 20 by 20 box fills 400 pixels. Its frame counts four sides of 20, 80 in all, though the
  // outline has only 76 distinct pixels: the corners count twice. "ab\ncde" is two strings of 2
  // and 3 bytes, without the newline. The measuring case has to follow the rectangle cases,
  // because DT_CALCRECT writes the text's size into the shared box.
  const Case cases[] = {
      {"a filled rectangle", [&] { FillRect(dc, &box, black); }, 1, 400, 0, 0},
      {"a frame: its four sides", [&] { FrameRect(dc, &box, black); }, 4, 80, 0, 0},
      {"a line", [&] { MoveToEx(dc, 0, 0, nullptr); LineTo(dc, 10, 0); }, 1, 10, 0, 0},
      {"two lines of text", [&] { DrawTextA(dc, "ab\ncde", -1, &box, DT_LEFT); }, 0, 0, 2, 5},
      {"one line of text", [&] { TextOutA(dc, 0, 0, "hello", 5); }, 0, 0, 1, 5},
      {"an empty text", [&] { TextOutA(dc, 0, 0, "", 0); }, 0, 0, 0, 0},
      {"a rectangle measured, not drawn", [&] { DrawTextA(dc, "ab", -1, &box, DT_CALCRECT); }, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, so that one case's drawing does not show up in the next.
    const PaintCounts before = GetPaintCounts();
    c.draw();
    const PaintCounts counted = Since(before);
    EXPECT_EQ(counted.rectangles, c.rectangles) << c.what;
    EXPECT_EQ(counted.area, c.area) << c.what;
    EXPECT_EQ(counted.strings, c.strings) << c.what;
    EXPECT_EQ(counted.characters, c.characters) << c.what;
  }
  // The old bitmap goes back first, since GDI objects must not be deleted while a DC has them
  // selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);

  // A window's DC outside a picture draws nowhere, and counts nothing.
  HWND window = CreateTestWindow();
  HDC window_dc = GetDC(window);
  const PaintCounts before = GetPaintCounts();
  FillRect(window_dc, &box, black);
  TextOutA(window_dc, 0, 0, "hello", 5);
  const PaintCounts counted = Since(before);
  EXPECT_EQ(counted.rectangles, 0u);
  EXPECT_EQ(counted.strings, 0u);
  ReleaseDC(window, window_dc);
  DestroyWindow(window);
}

}  // namespace
