/*
 * Checks text measuring, then the system queries. The expected widths are worked out from the
 * fixed character table, and nothing here selects that measure, so the tests count on
 * TAVISKO_TEXT_MEASURE=fixed being set for the run. MeasureText serves as the yardstick: its
 * numbers are pinned first, then device contexts and DrawTextA are compared with it. Fonts,
 * windows and contexts made by a test are released by it, and several releases are themselves
 * under test.
 */
#include "platform/win/shell/text_measure.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/win/shell/system_info.h"
#include "testing/test_window.h"

namespace {

HFONT FontOfHeight(LONG height) {
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
}

TEST(TextMeasureTest, WidthsFollowTheCharacterTable) {
  // Height 11: narrow 3, average 6, wide 9; lines 13 high.
  struct Case {
    const char* text;
    LONG width;
  };
  // The widths come from ceil(11 / 4) = 3, ceil(11 / 2) = 6 and ceil(33 / 4) = 9, the line from 11
  // + 11 / 5 = 13. The null font passed below must therefore resolve to a height of 11. The tab in
  // the last case adds nothing.
  for (const Case& c : {Case{"", 0}, Case{"i", 3}, Case{"a", 6}, Case{"m", 9},
                        Case{"Login", 6 + 6 + 6 + 3 + 6}, Case{"W i", 9 + 3 + 3},
                        Case{"\xC3\xA9t\xC3\xA9", 6 + 6 + 6},  // "été": one width per character
                        Case{"a\tb", 12}}) {
    SCOPED_TRACE(c.text);
    SIZE size = MeasureText(nullptr, c.text);
    EXPECT_EQ(size.cx, c.width);
    EXPECT_EQ(size.cy, 13);
  }
  HFONT big = FontOfHeight(-20);  // narrow 5, average 10, wide 15; lines 24 high
  SIZE size = MeasureText(big, "ima");
  EXPECT_EQ(size.cx, 5 + 15 + 10);
  EXPECT_EQ(size.cy, 24);
  HFONT cell = FontOfHeight(20);  // the sign of the height does not matter
  EXPECT_EQ(MeasureText(cell, "ima").cx, size.cx);
  DeleteObject(big);
  DeleteObject(cell);
}

TEST(TextMeasureTest, PartsAddUpToTheWhole) {
  HFONT font = FontOfHeight(-13);
  for (std::string text : {"Save web page as text", "Copy \xE2\x80\x9Cselection\xE2\x80\x9D",
                           "MyTKDB.xml - Folder Notes"}) {
    const LONG whole = MeasureText(font, text).cx;
    // Every cut, also inside a UTF-8 sequence, measured right part first.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      // A lead byte carries the whole width and continuation bytes none. At height 13, cutting the
      // opening quote after its first byte puts 7 on the left and 0 on the right, so the sum
      // holds.
      LONG right = MeasureText(font, std::string_view(text).substr(cut)).cx;
      LONG left = MeasureText(font, std::string_view(text).substr(0, cut)).cx;
      EXPECT_EQ(left + right, whole) << text << " cut at " << cut;
    }
  }
  DeleteObject(font);
}

TEST(TextMeasureTest, DeviceContextMeasuresItsSelectedFont) {
  HWND window = CreateTestWindow();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  HFONT font = FontOfHeight(-16);
  HGDIOBJ old = SelectObject(dc, font);
  EXPECT_EQ(old, GetStockObject(DEFAULT_GUI_FONT));

  SIZE size{};
  // Six bytes only, so the result is that of "Folder"; at height 16 the line is 16 + 3 = 19 high,
  // which tmHeight has to match.
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Folder Notes", 6, &size));
  EXPECT_EQ(size.cx, MeasureText(font, "Folder").cx);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
  EXPECT_EQ(metrics.tmHeight, size.cy);
  EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
  EXPECT_EQ(metrics.tmAveCharWidth, MeasureText(font, "a").cx);

  // A deleted font is no longer measured; the default takes its place.
  EXPECT_EQ(SelectObject(dc, old), font);
  // The font was selected out first; a second deletion then fails because the handle no longer
  // names an object.
  ASSERT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc, font), nullptr);
  EXPECT_EQ(MeasureText(font, "abc").cx, MeasureText(nullptr, "abc").cx);

  EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "released only with its own window";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  SetLastError(0);
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "a", 1, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DestroyWindow(window);
}

TEST(TextMeasureTest, DrawTextCalculatesTheRectangle) {
  HDC dc = CreateCompatibleDC(nullptr);
  const LONG line = MeasureText(nullptr, "").cy;
  struct Case {
    const char* text;
    UINT format;
    const char* widest;  // the line whose width the rectangle takes
    LONG lines;
  };
  // The last case ends in a line break and so counts an empty second line: at 13 pixels a line the
  // bottom is 7 + 26 = 33.
  for (const Case& c : {Case{"short\nmuch longer line\r\nmid", 0, "much longer line", 3},
                        Case{"a\nb", DT_SINGLELINE, "ab", 1},
                        Case{"&File", 0, "File", 1},
                        Case{"Save && Fill", 0, "Save & Fill", 1},
                        Case{"&File", DT_NOPREFIX, "&File", 1},
                        Case{"last\n", 0, "last", 2}}) {
    SCOPED_TRACE(c.text);
    // An empty rectangle away from the origin shows that the result is relative to left and top.
    RECT rect{5, 7, 5, 7};
    int height = DrawTextA(dc, c.text, -1, &rect, c.format | DT_CALCRECT);
    EXPECT_EQ(height, c.lines * line);
    EXPECT_EQ(rect.right - rect.left, MeasureText(nullptr, c.widest).cx);
    EXPECT_EQ(rect.bottom, 7 + c.lines * line);
  }
  RECT rect{0, 0, 1, 1};
  // Four bytes are drawn, and the full line height is returned although the box clips nearly all
  // of it.
  EXPECT_EQ(DrawTextA(dc, "wide text", 4, &rect, 0), line);
  EXPECT_EQ(rect.right, 1) << "only DT_CALCRECT changes the rectangle";
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(SystemInfoTest, ReportsVersionFivePointOne) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);

  OSVERSIONINFOEXA extended{};
  extended.dwOSVersionInfoSize = sizeof(extended);
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)));
  EXPECT_EQ(extended.dwMinorVersion, 1u);
  EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);

  OSVERSIONINFOA wrong{};
  wrong.dwOSVersionInfoSize = sizeof(info) - 1;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExA(&wrong));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(SystemInfoTest, IconTitleFontAndColourBrushes) {
  LOGFONTA font{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0));
  EXPECT_STREQ(font.lfFaceName, "Tahoma");
  HFONT created = CreateFontIndirectA(&font);
  LOGFONTA back{};
  EXPECT_EQ(GetObjectA(created, sizeof(back), &back), static_cast<int>(sizeof(back)));
  EXPECT_EQ(back.lfHeight, font.lfHeight);
  DeleteObject(created);
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(font), nullptr, 0));

  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // The work area is the whole screen, with nothing set aside for a taskbar.
  EXPECT_EQ(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(work.bottom - work.top, GetSystemMetrics(SM_CYSCREEN));

  // System colour brushes are stock objects: the same each time, never deleted.
  HBRUSH tip = GetSysColorBrush(COLOR_INFOBK);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_INFOBK), tip);
  EXPECT_NE(GetSysColorBrush(COLOR_INFOTEXT), tip);
  // Deleting a stock object reports success but does nothing, which the selection below proves by
  // still accepting the brush.
  EXPECT_TRUE(DeleteObject(tip));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(dc, tip), nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), tip);
  DeleteDC(dc);
  // Index 25 is a gap in the scheme: it has no brush, while GetSysColor answers 0, the same as
  // black.
  EXPECT_EQ(GetSysColorBrush(25), nullptr);
  EXPECT_EQ(GetSysColor(25), 0u);
}

}  // namespace
