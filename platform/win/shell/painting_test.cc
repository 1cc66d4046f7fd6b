// Device contexts, GDI drawing, update areas and WM_PAINT, and window pictures.
#include <cairo.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/shell/gdi.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "testing/picture_probes.h"
#include "testing/test_home.h"
#include "testing/test_window.h"

namespace {

using picture_probes::Canvas;
using picture_probes::CountColor;
using picture_probes::InkBounds;
using picture_probes::WholePicture;

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// One drawing and four pixels to read back from it. `draw` is a plain function pointer, so its
// lambdas capture nothing and have to make and delete their own pens and brushes.
struct ShapeCase {
  const char* name;
  void (*draw)(HDC dc);
  struct Probe {
    int x, y;
    COLORREF color;
  } probes[4];
};

// A shape's right and bottom edges lie outside it: FillRect of {2, 3, 8, 9} colours x 2 to 7 and y
// 3 to 8, so (7, 8) is red while (8, 8) and (7, 9) stay white. Each case gets a new canvas, so a
// white probe means that the drawing did not touch the pixel.
TEST(GdiDrawingTest, ShapesCoverTheirPixelsAndNotTheEdgesTheyExclude) {
  const ShapeCase cases[] = {
      {"FillRect",
       [](HDC dc) {
         RECT r{2, 3, 8, 9};
         HBRUSH red = CreateSolidBrush(kRed);
         FillRect(dc, &r, red);
         DeleteObject(red);
       },
       {{2, 3, kRed}, {7, 8, kRed}, {8, 8, kWhite}, {7, 9, kWhite}}},
      {"FillRect with a system colour",
       [](HDC dc) {
         RECT r{0, 0, 4, 4};
         // FillRect takes a system colour as its index plus one in place of a brush handle; the
         // one keeps index 0 apart from a null handle. There is no object to delete afterwards.
         FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_HIGHLIGHT + 1)));
       },
       {{0, 0, GetSysColor(COLOR_HIGHLIGHT)}, {3, 3, GetSysColor(COLOR_HIGHLIGHT)}, {4, 4, kWhite}, {5, 0, kWhite}}},
      {"FrameRect",
       [](HDC dc) {
         RECT r{1, 1, 9, 9};
         FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       },
       {{1, 1, kBlack}, {8, 8, kBlack}, {4, 4, kWhite}, {9, 9, kWhite}}},
      {"Rectangle with a pen and a brush",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
         HBRUSH brush = CreateSolidBrush(kRed);
         HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
         Rectangle(dc, 0, 0, 10, 10);
         // The DC gets its own pen and brush back before the new ones are deleted, because a
         // selected object must not be deleted.
         SelectObject(dc, old_pen);
         SelectObject(dc, old_brush);
         DeleteObject(pen);
         DeleteObject(brush);
       },
       {{0, 0, kBlue}, {9, 9, kBlue}, {5, 5, kRed}, {10, 10, kWhite}}},
      {"LineTo stops before its end",
       [](HDC dc) {
         // No pen is selected here, so the line has the black pen that a new DC starts with.
         MoveToEx(dc, 2, 5, nullptr);
         LineTo(dc, 8, 5);
       },
       {{2, 5, kBlack}, {7, 5, kBlack}, {8, 5, kWhite}, {5, 4, kWhite}}},
      {"a null pen and brush draw nothing",
       [](HDC dc) {
         // Stock objects are selected and put back like others, but they belong to the system and
         // are not deleted.
         HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
         HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
         Rectangle(dc, 0, 0, 10, 10);
         MoveToEx(dc, 0, 5, nullptr);
         LineTo(dc, 10, 5);
         SelectObject(dc, old_pen);
         SelectObject(dc, old_brush);
       },
       {{0, 0, kWhite}, {9, 9, kWhite}, {5, 5, kWhite}, {0, 5, kWhite}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(12, 12);
    c.draw(canvas.dc());
    for (const auto& probe : c.probes) {
      EXPECT_EQ(GetPixel(canvas.dc(), probe.x, probe.y), probe.color) << probe.x << "," << probe.y;
    }
  }
}

TEST(GdiDrawingTest, BitBltCopiesPixelsWithTheirAlphaBetweenBitmaps) {
  BITMAPINFO info{};
  // The negative height asks for top-down rows, so pixel (x, y) is at index y * 4 + x. At 32 bits
  // a pixel the rows need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  // The pixel is laid out as 0xAARRGGBB, while a COLORREF is 0x00BBGGRR. The low byte 0xC8 is
  // therefore blue 200, the same colour as kBlue.
  static_cast<uint32_t*>(bits)[1 * 4 + 2] = 0xFF0000C8;  // opaque blue at (2, 1)
  BITMAP shape;
  ASSERT_EQ(GetObjectA(dib, sizeof(shape), &shape), static_cast<int>(sizeof(shape)));
  EXPECT_EQ(shape.bmWidth, 4);
  EXPECT_EQ(shape.bmHeight, 4);
  EXPECT_EQ(shape.bmBits, bits);

  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, dib);
  EXPECT_EQ(GetPixel(source, 2, 1), kBlue);
  Canvas canvas(10, 10);
  // The block covers x and y from 5 to 8. Source pixel (2, 1) lands at (5 + 2, 5 + 1) = (7, 6),
  // and (4, 4) is just outside.
  ASSERT_TRUE(BitBlt(canvas.dc(), 5, 5, 4, 4, source, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(canvas.dc(), 7, 6), kBlue);
  EXPECT_EQ(GetPixel(canvas.dc(), 4, 4), kWhite) << "outside the block";
  EXPECT_EQ(GetPixel(canvas.dc(), 10, 0), CLR_INVALID) << "outside the bitmap";
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 1, 1, source, 0, 0, 0x00EE0086)) << "an operation not known";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(dib);

  info.bmiHeader.biHeight = 4;  // bottom-up rows are not made here
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // A bitmap without width is refused, not made empty.
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
}

TEST(GdiDrawingTest, DeletedOrWindowDcsRefuseWhatTheyCannotDo) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(dc));
  RECT r{0, 0, 1, 1};
  // The stale handle value is used on purpose: drawing calls have to notice that the DC is gone
  // and fail, not draw.
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));

  HWND window = CreateTestWindow();
  HDC window_dc = GetDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 2, 2);
  // SelectObject normally returns the object it replaces, so null here means that the bitmap was
  // refused.
  EXPECT_EQ(SelectObject(window_dc, bitmap), nullptr) << "a bitmap goes into memory DCs only";
  // Outside a picture a window DC draws nowhere, and says so to GetPixel.
  EXPECT_NE(FillRect(window_dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(GetPixel(window_dc, 0, 0), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(window, window_dc), 1);
  DeleteObject(bitmap);
  DestroyWindow(window);
}

// WM_PAINT does not wait in the queue like a posted message. It is handed out while the window has
// an update area and nothing else is waiting, so the test drives it by invalidating and
// validating.
TEST(UpdateAreaTest, MessageLoopPaintsOnlyWhenNothingElseWaits) {
  HWND window = CreateTestWindow();
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) << "a new window has no update area";
  RECT part{5, 5, 10, 10};
  InvalidateRect(window, &part, FALSE);
  RECT other{20, 0, 30, 4};
  InvalidateRect(window, &other, TRUE);
  RECT update;
  // GetUpdateRect reports one rectangle around both parts: {5, 5, 10, 10} and {20, 0, 30, 4} give
  // {5, 0, 30, 10}.
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update.left, 5);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.right, 30);
  EXPECT_EQ(update.bottom, 10);

  PostMessageA(window, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER)) << "posted messages come before WM_PAINT";
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  // PM_REMOVE does not use up a WM_PAINT, so the same message comes again. Only validating the
  // area ends it, which BeginPaint does during the dispatch below.
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT)) << "until the window is validated";
  DispatchMessageA(&msg);  // DefWindowProcA paints it
  // With a null rectangle the call only tells whether there is an update area.
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));

  // Null means the whole client area, for InvalidateRect and ValidateRect alike. Validating the
  // single pixel at (0, 0) therefore leaves the window waiting for its paint, and validating null
  // ends that.
  InvalidateRect(window, nullptr, FALSE);
  RECT small{0, 0, 1, 1};
  ValidateRect(window, &small);
  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "a part that does not cover the area";
  ValidateRect(window, nullptr);
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  DestroyWindow(window);
  EXPECT_FALSE(InvalidateRect(window, nullptr, TRUE));
}

// A window that fills its client area with the colour in its user data, and tries to
// fill far beyond it too.
LRESULT CALLBACK SpillingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
  // The fill starts 500 pixels above and to the left of the client area. If the DC were not
  // clipped, it would run over the parent, the siblings and the frame, which the picture tests
  // would see as wrong colours.
  RECT beyond{-500, -500, 500, 500};
  FillRect(dc, &beyond, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
  return 0;
}

// Makes a top-level window for a null parent and a child otherwise. `frame` holds edges, which
// become a position and a size: {45, 5, 55, 15} is 10 by 10 at (45, 5). A child's position is
// relative to its parent's client area.
HWND CreateSpilling(HWND parent, COLORREF color, RECT frame, DWORD style = WS_VISIBLE) {
  // The static registers the class once, at the first call, however many windows are made.
  static const ATOM atom = RegisterTestClass("PaintingTestSpilling", SpillingProc);
  HWND hwnd = CreateWindowExA(0, MAKEINTATOM(atom), "", (parent ? WS_CHILD : 0) | style, frame.left,
                              frame.top, frame.right - frame.left, frame.bottom - frame.top, parent,
                              nullptr, nullptr, nullptr);
  // SpillingProc reads the colour from here at each WM_PAINT, so it has to be set before the
  // window is painted.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(color));
  return hwnd;
}

TEST(WindowPictureTest, ChildrenArePaintedInZOrderAndClippedToTheirParents) {
  // This window lacks WS_VISIBLE and is pictured all the same, because it is the one asked for. A
  // child without that style is left out.
  HWND top = CreateSpilling(nullptr, kWhite, {0, 0, 60, 40}, 0);
  // In the picture the panel covers x 10 to 39 and y 10 to 29. Its child `upper` at {5, 5, 15, 15}
  // then covers 15 to 24 both ways.
  HWND panel = CreateSpilling(top, kBlue, {10, 10, 40, 30});
  // First among its siblings is on top: `upper` covers `lower` where they overlap.
  HWND upper = CreateSpilling(panel, kRed, {5, 5, 15, 15});
  // In the picture this is x 20 to 59 and y 10 to 19. The panel ends at x 39, so only 20 of the 40
  // columns show.
  CreateSpilling(panel, kBlack, {10, 0, 50, 10});  // lower; reaches past the panel
  CreateSpilling(top, kRed, {45, 5, 55, 15}, 0);    // hidden
  ASSERT_NE(upper, nullptr);

  WindowPicture picture;
  ASSERT_TRUE(PaintWindow(top, &picture));
  ASSERT_EQ(picture.width, 60);
  ASSERT_EQ(picture.height, 40);
  EXPECT_EQ(picture.ColorAt(0, 0), kWhite);
  EXPECT_EQ(picture.ColorAt(12, 28), kBlue);
  EXPECT_EQ(picture.ColorAt(17, 17), kRed) << "the top child over the other";
  EXPECT_EQ(picture.ColorAt(30, 12), kBlack);
  EXPECT_EQ(picture.ColorAt(45, 12), kWhite) << "the lower child is cut at its parent's edge";
  EXPECT_EQ(picture.ColorAt(50, 10), kWhite) << "the hidden child is left out";
  // Blue is what the children leave of the panel: 600, less 100 for `upper`, less 200 for the
  // visible part of the lower child, plus the 5 by 5 overlap that was taken off twice. That makes
  // 325.
  EXPECT_EQ(CountColor(picture, WholePicture(picture), kBlue), 30 * 20 - 10 * 10 - 20 * 10 + 5 * 5);
  EXPECT_EQ(picture.AlphaAt(0, 0), 255);
  // Destroying the top window destroys its children too. The handle value is kept to show that
  // painting it now fails.
  DestroyWindow(top);
  EXPECT_FALSE(PaintWindow(top, &picture));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(WindowPictureTest, PngIsValidAndOfTheWindowsSize) {
  TestFolder folder;
  HWND top = CreateSpilling(nullptr, kRed, {0, 0, 33, 21}, 0);
  const std::string path = folder.path() + "/window.png";
  ASSERT_TRUE(WriteWindowPicture(top, path));
  cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
  // cairo returns a surface object even when reading fails and puts the error in its status, so
  // this comes before the size checks.
  ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(read), 33);
  EXPECT_EQ(cairo_image_surface_get_height(read), 21);
  cairo_surface_destroy(read);
  // The folder "missing" does not exist and is not made for the picture, so the write fails.
  EXPECT_FALSE(WriteWindowPicture(top, folder.path() + "/missing/window.png"));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  DestroyWindow(top);
}

// A top-level window with a caption is pictured inside its caption and border; its own
// painting (which tries to fill far beyond its client area) stays inside them.
TEST(WindowPictureTest, CaptionedWindowsShowTheirFrameAroundTheClientArea) {
  struct Case {
    const char* name;
    DWORD style;
    int border;  // 0: no frame drawn
  } cases[] = {
      {"resizable", WS_OVERLAPPEDWINDOW, 4},
      {"dialog frame", WS_CAPTION | WS_SYSMENU, 3},
      {"no caption", WS_POPUP | WS_BORDER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = CreateSpilling(nullptr, kBlue, {0, 0, 60, 40}, c.style);
    // A second window of the same style, there to take the activation away later so that the
    // inactive caption can be pictured.
    HWND other = CreateSpilling(nullptr, kRed, {0, 0, 10, 10}, c.style);
    SetWindowTextA(top, "Title");
    // The caption's colour depends on which window is active, so this has to come before the first
    // picture.
    SetActiveWindow(top);
    ASSERT_EQ(GetForegroundWindow(), top);
    WindowPicture active;
    ASSERT_TRUE(PaintWindow(top, &active, PictureFrame::kWithFrame));
    const int caption = c.border > 0 ? GetSystemMetrics(SM_CYCAPTION) : 0;
    // The 60 by 40 given at creation is the client area, and the frame goes around it. A resizable
    // window is thus 60 + 2 * 4 = 68 wide and 48 plus the caption high, with its client area at
    // (4, 4 + caption).
    EXPECT_EQ(active.width, 60 + 2 * c.border);
    EXPECT_EQ(active.height, 40 + 2 * c.border + caption);
    EXPECT_EQ(active.client.x, c.border);
    EXPECT_EQ(active.client.y, c.border + caption);
    EXPECT_EQ(CountColor(active, WholePicture(active), kBlue), 60 * 40) << "the client area, and only it";
    if (c.border > 0) {
      EXPECT_EQ(active.ColorAt(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << "a raised border";
      EXPECT_EQ(active.ColorAt(active.width - 1, active.height - 1), GetSysColor(COLOR_3DDKSHADOW));
      // The caption's gradient starts in the caption colour.
      EXPECT_TRUE(picture_probes::Near(active.ColorAt(c.border, c.border), GetSysColor(COLOR_ACTIVECAPTION), 3));
      // The caption between the borders, without its lowest row. The title is looked for in the
      // first 40 columns and the close button in the last 20. Lower limits on the pixel counts are
      // enough, so exact glyph shapes do not matter.
      const RECT bar{c.border, c.border, active.width - c.border, c.border + caption - 1};
      EXPECT_GT(CountColor(active, {bar.left, bar.top, bar.left + 40, bar.bottom}, GetSysColor(COLOR_CAPTIONTEXT), 60), 5)
          << "the title";
      EXPECT_GT(CountColor(active, {bar.right - 20, bar.top, bar.right, bar.bottom}, GetSysColor(COLOR_BTNFACE)), 20)
          << "the close button";
      SetActiveWindow(other);
      WindowPicture inactive;
      ASSERT_TRUE(PaintWindow(top, &inactive, PictureFrame::kWithFrame));
      EXPECT_TRUE(picture_probes::Near(inactive.ColorAt(c.border, c.border), GetSysColor(COLOR_INACTIVECAPTION), 3));
    }
    // Without the frame argument the picture is the client area alone, whatever the window's
    // style.
    WindowPicture client_only;
    ASSERT_TRUE(PaintWindow(top, &client_only));
    EXPECT_EQ(client_only.width, 60);
    EXPECT_EQ(client_only.client.y, 0);
    DestroyWindow(other);
    DestroyWindow(top);
  }
}

// A window that writes its text at (2, 2) in the default GUI font.
LRESULT CALLBACK TextProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT all;
  GetClientRect(hwnd, &all);
  // The white fill comes first: the test finds the text by looking for pixels that differ from
  // white.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // GetWindowTextA cuts a longer title to 63 bytes and ends it with a null, so strlen stays inside
  // the buffer.
  char text[64];
  GetWindowTextA(hwnd, text, sizeof(text));
  TextOutA(dc, 2, 2, text, static_cast<int>(strlen(text)));
  EndPaint(hwnd, &ps);
  return 0;
}

class TextPaintingTest : public picture_probes::SystemFontsTest {};

TEST_F(TextPaintingTest, DrawnTextStaysInsideItsMeasuredExtent) {
  static const ATOM atom = RegisterTestClass("PaintingTestText", TextProc);
  // The last text is UTF-8 with two-byte letters, 5 bytes for 3 characters, so bytes and glyphs
  // differ in number.
  for (const char* text : {"Login", "Wij", "Database Wizard", "\xC3\xA9t\xC3\xA9"}) {
    SCOPED_TRACE(text);
    HWND window = CreateWindowExA(0, MAKEINTATOM(atom), text, 0, 0, 0, 200, 30, nullptr, nullptr,
                                  nullptr, nullptr);
    WindowPicture picture;
    ASSERT_TRUE(PaintWindow(window, &picture));
    const SIZE size = MeasureText(nullptr, text);
    const RECT ink = InkBounds(picture, WholePicture(picture), kWhite);
    // Stops here when nothing was drawn, since the limits below say nothing about an empty
    // rectangle.
    ASSERT_LT(ink.left, ink.right) << "some text is drawn";
    // TextProc draws at (2, 2), so the ink has to lie between there and 2 plus the measured size.
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.right, 2 + size.cx);
    EXPECT_LE(ink.bottom, 2 + size.cy);
    EXPECT_GT(ink.right - ink.left, size.cx / 2) << "the text fills most of its width";
    DestroyWindow(window);
  }
}

TEST_F(TextPaintingTest, MeasureFollowsTheChoiceOfMeasure) {
  const SIZE fonts = MeasureText(nullptr, "mmmm");
  UseFixedTextMeasure(true);
  const SIZE fixed = MeasureText(nullptr, "mmmm");
  // Turned off before the checks, so that the last measurement below uses the fonts again.
  UseFixedTextMeasure(false);
  EXPECT_EQ(fixed.cx, 4 * 9) << "the fixed table";
  EXPECT_NE(fonts.cx, fixed.cx);
  // This needs each letter's advance to be rounded before adding. With an advance of 8.3 and only
  // the sum rounded, two letters would give 17 and four 33, not 34.
  EXPECT_EQ(MeasureText(nullptr, "mm").cx * 2, fonts.cx) << "whole-pixel advances add up";
}

TEST_F(TextPaintingTest, DrawTextAlignsAndClipsToItsRectangle) {
  Canvas canvas(120, 40);
  const SIZE size = MeasureText(nullptr, "Options");
  // For a text 50 wide, say, the three starts would be 10, 10 + 25 = 35 and 110 - 50 = 60.
  struct Case {
    UINT format;
    LONG left;  // where the text starts in the rectangle {10, 5, 110, 35}
  } cases[] = {{DT_LEFT, 10}, {DT_CENTER, 10 + (100 - size.cx) / 2}, {DT_RIGHT, 110 - size.cx}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Canvas one(120, 40);
    RECT r{10, 5, 110, 35};
    SetBkMode(one.dc(), TRANSPARENT);
    // The result is the height of the text, here that of one line, also when DT_VCENTER moves it
    // down.
    ASSERT_EQ(DrawTextA(one.dc(), "Options", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER), size.cy);
    // Scans column by column from the left. The break leaves only the inner loop, and the outer
    // one ends because `first` is no longer negative, so `first` is the leftmost column with ink,
    // or -1 without any.
    LONG first = -1;
    for (int x = 0; x < 120 && first < 0; ++x) {
      for (int y = 0; y < 40; ++y) {
        if (!picture_probes::Near(GetPixel(one.dc(), x, y), kWhite, 24)) {
          first = x;
          break;
        }
      }
    }
    EXPECT_GE(first, c.left);
    EXPECT_LE(first, c.left + 3) << "a glyph's side bearing at most";
  }
  // A rectangle narrower than the text cuts it off.
  RECT narrow{0, 0, 12, 40};
  DrawTextA(canvas.dc(), "Options", -1, &narrow, DT_LEFT);
  // Column 14 is beyond the rectangle's right edge at 12, so ink there would be text that was not
  // cut off.
  for (int y = 0; y < 40; ++y) EXPECT_EQ(GetPixel(canvas.dc(), 14, y), kWhite) << y;
}

}  // namespace
