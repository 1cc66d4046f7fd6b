// The notes popup's lines and its size, on a window of its own.
#include "extension/sidepanel/note_tip.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/win/shell/gdi.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/window.h"
#include "testing/picture_probes.h"

namespace {

SIZE Measure(const std::string& line) {
  LOGFONTA description{};
  SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof description, &description, 0);
  HFONT font = CreateFontIndirectA(&description);
  SIZE size = MeasureText(font, line);
  DeleteObject(font);
  return size;
}

// Each line is as high as it measures plus 2; the popup is the widest line, placed at
// x = 2, plus 5 wide; a line feed at the end adds an empty line.
TEST(NoteTipTest, LinesAreSplitAtLineFeedsAndLaidOutInTheIconTitleFont) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one line", {"one line"}},
      {"first\nsecond, the wider", {"first", "second, the wider"}},
      {"ends in a line feed\n", {"ends in a line feed", ""}},
      {"\n\nafter two", {"", "", "after two"}},
  };
  NoteTip tip;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(tip.Show(nullptr, c.text, POINT{100, 50}));
    EXPECT_EQ(tip.lines(), c.lines);
    int height = 0;
    int width = 0;
    for (const std::string& line : c.lines) {
      height += Measure(line).cy + 2;
      width = std::max(width, static_cast<int>(Measure(line).cx));
    }
    RECT box{};
    ASSERT_TRUE(GetWindowRect(tip.window(), &box));
    EXPECT_EQ(box.bottom - box.top, height);
    EXPECT_EQ(box.right - box.left, width + 2 + 5);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 50 + NoteTip::kBelowClick);
    EXPECT_TRUE(IsWindowVisible(tip.window()));
  }
  EXPECT_EQ(GetWindowLongPtrA(tip.window(), GWL_STYLE) & (WS_POPUP | WS_BORDER), WS_POPUP | WS_BORDER);
  tip.Hide();
  EXPECT_FALSE(IsWindowVisible(tip.window()));
}

using NoteTipPaintTest = picture_probes::SystemFontsTest;

// The popup is the tool-tip background with each line's text in the tool-tip text
// colour, each line within its own band and from x = 2 on.
TEST_F(NoteTipPaintTest, LinesArePaintedInTheToolTipColours) {
  NoteTip tip;
  ASSERT_TRUE(tip.Show(nullptr, "first line\nthe second", POINT{10, 10}));
  WindowPicture picture;
  ASSERT_TRUE(PaintWindow(tip.window(), &picture));
  const COLORREF background = GetSysColor(COLOR_INFOBK);
  const COLORREF text = GetSysColor(COLOR_INFOTEXT);
  ASSERT_FALSE(picture_probes::Near(background, text, 64));
  EXPECT_TRUE(picture_probes::Near(picture.ColorAt(picture.width - 1, picture.height - 1), background));
  const int first_height = Measure("first line").cy;
  const RECT bands[] = {{0, 0, picture.width, first_height},
                        {0, first_height + 2, picture.width, picture.height}};
  for (const RECT& band : bands) {
    SCOPED_TRACE(band.top);
    const RECT ink = picture_probes::InkBounds(picture, band, background);
    EXPECT_GE(ink.left, 2);
    EXPECT_GT(ink.right, ink.left);
    EXPECT_GT(picture_probes::CountColor(picture, band, text, 40), 0);
  }
}

}  // namespace
