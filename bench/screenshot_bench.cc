// Pictures of a browser window of 1024 by 768 pixels with the extension's toolbar, the
// side panel showing 500 items and a page of 200 elements, each against a baseline
// measured in the same run:
//  - painting the picture (PaintWindow: every window's WM_PAINT), against cairo alone
//    filling as many rectangles, covering as many pixels, and drawing as many strings,
//    of the same mean length, on one surface of that size, as the picture painted (the
//    window system counts them, platform/win/shell/paint_counts.h);
//  - writing the picture as a PNG (WritePicture), against cairo_surface_write_to_png
//    of a surface holding the same pixels.
// The side panel is shown logged out, its tree then given 500 items through the tree
// view's own messages: painting does not depend on where the items came from.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "bench/browser_site.h"
#include "bench/goals.h"
#include "extension/core/module_ids.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"
#include "platform/win/shell/paint_counts.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/window_thread_call.h"

namespace {

// The window, the size check in Scene and the cairo drawing surface share these two numbers, so
// the screenshot and its baseline work on the same 1024 by 768 = 786432 pixels.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPanelItems = 500;
constexpr int kPageElements = 200;  // five per section

// Builds the page as one string. The loop makes 200 / 5 = 40 sections, numbered 0 to 39, and the
// integer division drops any remainder, so kPageElements should stay a multiple of five.
std::string ElementsPage() {
  std::string html = "<!DOCTYPE html><html><head><title>Elements</title></head><body>\n";
  for (int i = 0; i < kPageElements / 5; ++i) {
    const std::string n = std::to_string(i);
    html += "<h2>Section " + n + "</h2>\n<p>The running text of section " + n +
            ", a sentence long enough to wrap in a narrow column.</p>\n<a href=\"/s" + n + ".html\">Link " + n +
            "</a>\n<form name=\"f" + n + "\"><input name=\"q\" value=\"value " + n + "\"><input type=\"checkbox\" name=\"c\" checked></form>\n";
  }
  return html + "</body></html>";
}

// Searches the frame's descendants, not just its direct children, for the first window of the tree
// view class; null when there is none yet. The callback captures nothing, as a Win32 callback
// must, so the address of the result travels through the LPARAM.
HWND FindTree(HWND frame) {
  HWND found = nullptr;
  EnumChildWindows(
      frame,
      [](HWND window, LPARAM found) {
        char name[64];
        if (GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, WC_TREEVIEWA) == 0) {
          *reinterpret_cast<HWND*>(found) = window;
          // FALSE ends the enumeration, which keeps a later tree from replacing the first one
          // found.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The browser window of the pictures, set up once, with the counts of its first picture.
class Scene {
 public:
  // The first benchmark to call this pays for the whole setup, outside its timed loop. A failed
  // setup is not tried again: the reason stays in error(), which each benchmark checks before it
  // uses anything else here.
  static Scene& Get() {
    static Scene scene;
    return scene;
  }

  const std::string& error() const { return error_; }
  HWND frame() const { return frame_; }
  const WindowPicture& picture() const { return picture_; }
  const PaintCounts& painted() const { return painted_; }
  std::string PngPath(const char* name) const { return BrowserSite::Get().folder() + "/" + name; }

 private:
  // The order matters: the page is served before it is loaded, the window gets its size before it
  // is painted, and the tree is filled before the counts are taken. Each failure sets error_ and
  // returns, leaving the later members at their defaults.
  Scene() {
    BrowserSite& site = BrowserSite::Get();
    if (!site.ok()) {
      error_ = "the extension could not be registered";
      return;
    }
    site.Serve("/elements.html", ElementsPage());
    if (!window_.Load("/elements.html")) {
      error_ = "the page did not load";
      return;
    }
    frame_ = window_.windows().frame();
    try {
      // The flags make the call ignore the null window and the 0, 0 position, so only the size
      // changes.
      OnWindowThread(frame_, [&] { SetWindowPos(frame_, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE); });
    } catch (const CommandError& e) {
      error_ = e.what();
      return;
    }
    // The bar is named by its class id in string form, and both arguments are passed as pointers
    // to variants, which must outlive the call.
    Variant panel(GuidToString(CLSID_VBANDTavisko)), shown(true);
    if (FAILED(window_.windows().browser()->ShowBrowserBar(panel.Pointer(), shown.Pointer(), nullptr))) {
      error_ = "the side panel did not show";
      return;
    }
    HWND tree = nullptr;
    // The tree may appear some time after the bar is shown, so this looks up to 500 times with 10
    // ms between tries, about 5 seconds in all, and stops at the first hit.
    for (int i = 0; i < 500 && (tree = FindTree(frame_)) == nullptr; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (tree == nullptr) {
      error_ = "the side panel has no tree";
      return;
    }
    // One structure serves all the insertions: only the parent and the text change, and TVI_LAST
    // keeps the items in the order they are sent.
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    std::string folder_label = "Bench items";
    insert.item.pszText = folder_label.data();
    auto folder = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // The folder is itself an item, so it gets 499 children to make 500 in total. SendMessageA
    // returns only after the tree has handled the message, so each label lives long enough.
    for (int i = 0; i < kPanelItems - 1; ++i) {
      std::string label = "Item " + std::to_string(i) + " of the side panel";
      insert.hParent = folder;
      insert.item.pszText = label.data();
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
    // Expanding comes after the insertions, because an item without children has nothing to
    // expand; left collapsed, the folder would hide the 499 others.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    // The counts are running totals, so the work of one picture is the difference between the
    // readings on either side of PaintWindow.
    const PaintCounts before = GetPaintCounts();
    if (!PaintWindow(frame_, &picture_) || picture_.width != kWidth || picture_.height != kHeight) {
      error_ = "the window's picture is not " + std::to_string(kWidth) + "x" + std::to_string(kHeight);
      return;
    }
    const PaintCounts after = GetPaintCounts();
    painted_ = {after.rectangles - before.rectangles, after.area - before.area, after.strings - before.strings,
                after.characters - before.characters};
  }

  SiteWindow window_;
  HWND frame_ = nullptr;
  WindowPicture picture_;
  PaintCounts painted_;
  // Empty means that the setup succeeded and the other members can be used.
  std::string error_;
};

void SetPaintedCounters(benchmark::State& state, const PaintCounts& painted) {
  state.counters["rectangles"] = static_cast<double>(painted.rectangles);
  state.counters["pixels"] = static_cast<double>(painted.area);
  state.counters["strings"] = static_cast<double>(painted.strings);
}

void BM_BrowserScreenshot(benchmark::State& state) {
  Scene& scene = Scene::Get();
  if (!scene.error().empty()) return state.SkipWithError(scene.error().c_str());
  WindowPicture picture;
  for (auto _ : state) {
    if (!PaintWindow(scene.frame(), &picture)) return state.SkipWithError("the window could not be painted");
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  // These are the counts of the scene's first picture, not of the loop, so they do not grow with
  // the number of iterations.
  SetPaintedCounters(state, scene.painted());
}
BENCHMARK(BM_BrowserScreenshot)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the screenshot's rectangles filled and strings drawn by cairo alone,
// the rectangles all of the screenshot's mean area.
void BM_CairoRectanglesAndStrings(benchmark::State& state) {
  Scene& scene = Scene::Get();
  if (!scene.error().empty()) return state.SkipWithError(scene.error().c_str());
  const PaintCounts& painted = scene.painted();
  // The mean string length, rounded down: 1000 characters in 30 strings give 33. The zero checks
  // here and below avoid dividing by zero when nothing was counted.
  const size_t length = painted.strings ? painted.characters / painted.strings : 0;
  const double mean_area = painted.rectangles ? static_cast<double>(painted.area) / painted.rectangles : 0;
  // Makes the rectangle about four times as wide as high while keeping its area: a mean of 10000
  // pixels gives a width of 200 and a height of 50. The width stops at that of the surface, and
  // the height then grows to make up for it.
  const double width = std::min<double>(kWidth, std::ceil(std::sqrt(mean_area) * 2));
  const double height = width > 0 ? mean_area / width : 0;
  std::string text;
  while (text.size() < length) text += "Sample text ";
  // The loop above overshoots by less than one phrase; the cut makes the length exact.
  text.resize(length);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (uint64_t i = 0; i < painted.rectangles; ++i) {
      cairo_set_source_rgb(cr, (i % 3) / 2.0, (i % 5) / 4.0, (i % 7) / 6.0);
      cairo_rectangle(cr, static_cast<double>(i * 37 % kWidth), static_cast<double>(i * 23 % kHeight), width,
                      height);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (uint64_t i = 0; i < painted.strings; ++i) {
      // The multipliers scatter the strings. The start stays below x = 824, leaving 200 pixels to
      // the right, and the baseline lies between 12 and 767, so text of size 11 is not drawn above
      // the top edge. String 50 starts at 178, 106.
      cairo_move_to(cr, static_cast<double>(i * 53 % (kWidth - 200)), static_cast<double>(12 + i * 17 % (kHeight - 12)));
      cairo_show_text(cr, text.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  SetPaintedCounters(state, painted);
}
BENCHMARK(BM_CairoRectanglesAndStrings)->UseRealTime()->Unit(benchmark::kMillisecond);

// Writes the picture that Scene already holds, so no painting is timed; each iteration writes to
// the same path.
void BM_ScreenshotPng(benchmark::State& state) {
  Scene& scene = Scene::Get();
  if (!scene.error().empty()) return state.SkipWithError(scene.error().c_str());
  const std::string path = scene.PngPath("screenshot.png");
  for (auto _ : state) {
    if (!WritePicture(scene.picture(), path)) return state.SkipWithError("the picture could not be written");
  }
}
BENCHMARK(BM_ScreenshotPng)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: cairo writing a surface that holds the picture's pixels.
void BM_CairoWriteToPng(benchmark::State& state) {
  Scene& scene = Scene::Get();
  if (!scene.error().empty()) return state.SkipWithError(scene.error().c_str());
  const WindowPicture& picture = scene.picture();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copies row by row because cairo chooses the stride, which may be larger than the four bytes
  // per pixel of a row.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, &picture.pixels[static_cast<size_t>(y) * picture.width],
                static_cast<size_t>(picture.width) * 4);
  // Cairo must be told that its pixels were changed directly, or it may go on using what it had
  // cached for the surface.
  cairo_surface_mark_dirty(surface);
  const std::string path = scene.PngPath("cairo.png");
  for (auto _ : state) {
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      state.SkipWithError("cairo could not write the picture");
      break;
    }
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoWriteToPng)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The first benchmark may take at most three times as long as the second: 12 ms against a baseline
// of 4 ms just meets the goal. The names carry the suffix that UseRealTime adds, so they must
// change along with the registrations above.
TAVISKO_GOAL("screenshot_1024x768_vs_cairo_drawing", "BM_BrowserScreenshot/real_time",
             "BM_CairoRectanglesAndStrings/real_time", 3.0);
TAVISKO_GOAL("screenshot_png_vs_cairo_write_to_png", "BM_ScreenshotPng/real_time", "BM_CairoWriteToPng/real_time",
             1.5);
