// The page as the document area paints it: pages served on loopback, loaded by a
// browser window, and probed in pictures of the area.
#include <cairo.h>

#include <cstdint>
#include <string>

#include "platform/web/browser/browser_test_support.h"
#include "platform/web/browser/frame_panes.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "testing/picture_probes.h"

namespace {

using picture_probes::CountColor;
using picture_probes::InkBounds;
using picture_probes::Near;
using picture_probes::WholePicture;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A PNG of `width` by `height` pixels of `color`, its last `clear_columns` columns
// fully transparent.
TestResponse Png(int width, int height, COLORREF color, int clear_columns = 0) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_rectangle(cr, 0, 0, width - clear_columns, height);
  cairo_fill(cr);
  cairo_destroy(cr);
  TestResponse response;
  response.content_type = "image/png";
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &response.body);
  cairo_surface_destroy(surface);
  return response;
}

// The number of runs of columns in `area` that hold ink (pixels far from white): the
// separate marks drawn there, such as the dots of a password.
int InkRuns(const WindowPicture& picture, RECT area) {
  int runs = 0;
  bool inked = false;
  for (int x = area.left; x < area.right; ++x) {
    const bool ink = CountColor(picture, {x, area.top, x + 1, area.bottom}, kWhite, 100) < area.bottom - area.top;
    if (ink && !inked) ++runs;
    inked = ink;
  }
  return runs;
}

// Pages laid out in the system's fonts, as a user's browser lays them out.
class PagePaintTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    UseFixedTextMeasure(false);
    server_.Serve("/red.png", Png(15, 10, kRed));
    server_.Serve("/half-clear.png", Png(20, 10, kRed, 5));
    server_.Serve("/blue.png", Png(12, 8, kBlue));
    server_.Serve("/red-frame.html", Page(Html("red", "<img src='/red.png'>")));
    server_.Serve("/blue-frame.html", Page(Html("blue", "<img src='/blue.png'>")));
    log_ = MakeComObject<EventLog>();
    window_ = &Open(log_.Get());
    area_ = FindDescendantOfClass(window_->frame, kDocumentAreaClass);
    ASSERT_NE(area_, nullptr);
  }
  void TearDown() override { UseFixedTextMeasure(true); }

  // The picture of the document area once `html` is loaded.
  WindowPicture Show(const std::string& html) {
    const std::string path = "/page" + std::to_string(++pages_) + ".html";
    server_.Serve(path, Page(html));
    EXPECT_EQ(Navigate(window_->browser.Get(), server_.Url(path)), S_OK);
    EXPECT_TRUE(log_->WaitFor(DISPID_DOCUMENTCOMPLETE, path));
    WindowPicture picture;
    EXPECT_TRUE(PaintWindow(area_, &picture));
    return picture;
  }
  WindowPicture ShowBody(const std::string& body) { return Show(Html("test", body)); }

  ComPtr<EventLog> log_;
  BrowserWindow* window_ = nullptr;
  HWND area_ = nullptr;
  int pages_ = 0;
};

TEST_F(PagePaintTest, HeadingsStandOutAndLinksAreBlueAndUnderlined) {
  const RECT heading = InkBounds(ShowBody("<h1>Hg</h1>"), {0, 0, 400, 200}, kWhite);
  const RECT paragraph = InkBounds(ShowBody("<p>Hg</p>"), {0, 0, 400, 200}, kWhite);
  ASSERT_GT(paragraph.bottom, paragraph.top) << "the paragraph's text is painted";
  EXPECT_GT(heading.bottom - heading.top, (paragraph.bottom - paragraph.top) * 3 / 2);
  EXPECT_GE(paragraph.left, 8) << "inside the page's margin";

  const WindowPicture link = ShowBody("<p><a href='/next.html'>Next page</a> plain</p>");
  const RECT ink = InkBounds(link, WholePicture(link), kWhite);
  const COLORREF blue = RGB(0, 0, 238);
  int widest_blue_row = 0;
  for (int y = ink.top; y < ink.bottom; ++y) {
    widest_blue_row = std::max(widest_blue_row, CountColor(link, {ink.left, y, ink.right, y + 1}, blue, 40));
  }
  EXPECT_GT(widest_blue_row, 30) << "an underline under the link's words";
  EXPECT_LT(widest_blue_row, ink.right - ink.left - 10) << "the plain word is not part of the link";
  EXPECT_GT(CountColor(link, ink, RGB(0, 0, 0), 60), 10) << "the plain word in black";
}

TEST_F(PagePaintTest, ImagesShowTheirPicturesOverTheWhitePage) {
  const WindowPicture picture = ShowBody("<img src='/half-clear.png'><img src='/red.png'>");
  EXPECT_EQ(CountColor(picture, WholePicture(picture), kRed), 15 * 10 + 15 * 10) << "each picture once, whole";
  // The first picture's clear columns show the page's white, not black.
  const RECT red = InkBounds(picture, {0, 0, picture.width, picture.height}, kWhite);
  ASSERT_GT(red.right, red.left);
  EXPECT_EQ(CountColor(picture, {red.left + 15, red.top, red.left + 20, red.top + 10}, kWhite), 5 * 10)
      << "clear pixels blended over the page";
  EXPECT_EQ(CountColor(picture, WholePicture(picture), RGB(0, 0, 0)), 0) << "no unblended pixel";

  const WindowPicture missing = ShowBody("<img src='/none.png' width='60' height='30'>");
  EXPECT_EQ(CountColor(missing, WholePicture(missing), GetSysColor(COLOR_BTNSHADOW)), 2 * 60 + 2 * 30 - 4)
      << "an image that did not come is a framed box of its size";
}

TEST_F(PagePaintTest, FormFieldsShowTheirValues) {
  struct Case {
    const char* field;
    int marks;  // separate marks inside the field
  } cases[] = {
      {"<input name='user' value=''>", 0},
      {"<input type='password' value=''>", 0},
      {"<input type='password' value='secret'>", 6},
      {"<input type='password' value='\xC3\xA9t\xC3\xA9'>", 3},  // a dot a character, not a byte
      {"<input type='checkbox'>", 0},
      {"<input type='checkbox' checked>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const WindowPicture picture = ShowBody(std::string("<form>") + c.field + "</form>");
    RECT box = InkBounds(picture, WholePicture(picture), kWhite);
    ASSERT_GT(box.right - box.left, 10) << "the field's box";
    InflateRect(&box, -3, -3);
    EXPECT_EQ(InkRuns(picture, box), c.marks);
  }
  const WindowPicture text = ShowBody("<form><input name='user' value='Ada Lovelace'></form>");
  RECT box = InkBounds(text, WholePicture(text), kWhite);
  InflateRect(&box, -3, -3);
  EXPECT_GE(InkRuns(text, box), 6) << "the typed text";
}

TEST_F(PagePaintTest, FramesAreBoxesHoldingTheirDocuments) {
  const WindowPicture frameset =
      Show("<html><frameset cols='50%,50%'><frame src='/red-frame.html'><frame src='/blue-frame.html'></frameset></html>");
  const int half = frameset.width / 2;
  EXPECT_EQ(CountColor(frameset, {0, 0, half, frameset.height}, kRed), 15 * 10);
  EXPECT_EQ(CountColor(frameset, {half, 0, frameset.width, frameset.height}, kBlue), 12 * 8);
  EXPECT_EQ(frameset.ColorAt(0, 0), GetSysColor(COLOR_BTNSHADOW)) << "a sunken edge around the first";
  EXPECT_EQ(frameset.ColorAt(half, 0), GetSysColor(COLOR_BTNSHADOW)) << "and around the second";

  // The inline frame's document is cut at its box, 16 by 10 pixels inside its edge:
  // the picture at (8, 8) in it shows 8 of its columns and 2 of its rows.
  const WindowPicture inline_frame = ShowBody("<iframe src='/blue-frame.html' width='20' height='14'></iframe>");
  EXPECT_EQ(CountColor(inline_frame, WholePicture(inline_frame), kBlue), 8 * 2);
  // Its sunken edge: the light lines at the right and bottom are white like the page.
  const RECT box = InkBounds(inline_frame, WholePicture(inline_frame), kWhite);
  EXPECT_EQ(box.right - box.left, 19);
  EXPECT_EQ(box.bottom - box.top, 13);
}

}  // namespace
