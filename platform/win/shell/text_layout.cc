#include "platform/win/shell/text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/win/shell/paint_counts.h"
#include "platform/win/shell/text_measure.h"

namespace {

// -1: not chosen yet (the environment decides on first use), else 0 or 1.
std::atomic<int> fixed_measure{-1};

// ---- The fixed table ----
constexpr std::string_view kNarrow = " .,:;'!|`ijlI";
constexpr std::string_view kWide = "mwMW@";

LONG CeilDiv(LONG a, LONG b) { return (a + b - 1) / b; }

LONG FixedHeight(const LOGFONTA& font) {
  LONG height = std::labs(font.lfHeight);
  return height == 0 ? 11 : height;
}

LONG FixedDescent(LONG height) { return std::max<LONG>(1, height / 5); }

// A byte's share of the width: UTF-8 continuation bytes add nothing, so a text measures
// the same however it is cut into parts.
LONG ByteWidth(unsigned char c, LONG height) {
  if (c >= 0x80) return c >= 0xC0 ? CeilDiv(height, 2) : 0;
  if (c < 0x20 || c == 0x7F) return 0;
  if (kNarrow.find(static_cast<char>(c)) != std::string_view::npos) return CeilDiv(height, 4);
  if (kWide.find(static_cast<char>(c)) != std::string_view::npos) return CeilDiv(3 * height, 4);
  return CeilDiv(height, 2);
}

// ---- Pango ----
// Each thread lays text out in its own context over its own font map (pango's default
// font map is per thread), so threads never share pango objects.
struct ThreadFonts {
  PangoContext* context = nullptr;
  ~ThreadFonts() {
    if (context) g_object_unref(context);
  }
  PangoContext* Get() {
    if (context == nullptr) {
      context = pango_font_map_create_context(pango_cairo_font_map_get_default());
      pango_cairo_context_set_resolution(context, 96);
      // Whole-pixel advances, so that what is measured is what is drawn.
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      pango_cairo_context_set_font_options(context, options);
      cairo_font_options_destroy(options);
    }
    return context;
  }
};

thread_local ThreadFonts thread_fonts;

bool FaceIsOneOf(const char* face, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (strcasecmp(face, name) == 0) return true;
  }
  return false;
}

// The system's font for a face: monospaced and serif faces keep their kind, every
// other face (the GUI's "MS Shell Dlg", "Tahoma", an unknown one) is the GUI font.
const char* Family(const LOGFONTA& font) {
  constexpr BYTE kFixedPitch = 1;
  constexpr BYTE kModernFamily = 0x30;
  constexpr BYTE kRomanFamily = 0x10;
  if (FaceIsOneOf(font.lfFaceName, {"Courier New", "Courier", "Lucida Console", "Consolas",
                                    "Fixedsys", "Terminal"}) ||
      (font.lfPitchAndFamily & 0x03) == kFixedPitch || (font.lfPitchAndFamily & 0xF0) == kModernFamily) {
    return "DejaVu Sans Mono";
  }
  if (FaceIsOneOf(font.lfFaceName, {"Times New Roman", "Times", "Georgia"}) ||
      (font.lfPitchAndFamily & 0xF0) == kRomanFamily) {
    return "DejaVu Serif";
  }
  return "DejaVu Sans";
}

// A negative height is the characters' height, a positive one the whole cell's
// (DejaVu's cell is about 1.16 of its character height).
double PixelSize(const LOGFONTA& font) {
  if (font.lfHeight < 0) return -font.lfHeight;
  if (font.lfHeight > 0) return std::max(1.0, std::round(font.lfHeight / 1.164));
  return 11;
}

PangoFontDescription* Describe(const LOGFONTA& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, Family(font));
  pango_font_description_set_absolute_size(description, PixelSize(font) * PANGO_SCALE);
  pango_font_description_set_weight(description,
                                    font.lfWeight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  if (font.lfItalic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
  return description;
}

PangoLayout* NewLayout(const LOGFONTA& font, std::string_view text) {
  PangoLayout* layout = pango_layout_new(thread_fonts.Get());
  PangoFontDescription* description = Describe(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (font.lfUnderline || font.lfStrikeOut) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.lfUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.lfStrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  // One line: control characters (line breaks included) take no room, as in the
  // fixed measure; tabs go to pango's tab stops.
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line += c;
  }
  if (g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) {
    pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
  } else {
    gchar* valid = g_utf8_make_valid(line.data(), static_cast<gssize>(line.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
  return layout;
}

}  // namespace

void UseFixedTextMeasure(bool fixed) { fixed_measure.store(fixed ? 1 : 0); }

namespace tktext {

bool FixedMeasure() {
  int chosen = fixed_measure.load();
  if (chosen < 0) {
    const char* measure = std::getenv("TAVISKO_TEXT_MEASURE");
    int from_environment = measure != nullptr && std::strcmp(measure, "fixed") == 0 ? 1 : 0;
    fixed_measure.compare_exchange_strong(chosen, from_environment);
    chosen = fixed_measure.load();
  }
  return chosen == 1;
}

SIZE Measure(const LOGFONTA& font, std::string_view text) {
  if (FixedMeasure()) {
    const LONG height = FixedHeight(font);
    LONG width = 0;
    for (char c : text) width += ByteWidth(static_cast<unsigned char>(c), height);
    return {width, height + FixedDescent(height)};
  }
  // Painting measures the same labels again and again (a tree measures every item it
  // shows on each paint): sizes are kept per thread, as its fonts are, and forgotten
  // all at once when there are many.
  constexpr size_t kKeptSizes = 4096;
  thread_local std::unordered_map<std::string, SIZE> sizes;
  std::string key(Family(font));
  // The size in 1/64 pixels: formatting a double would cost more than the lookup saves.
  key += '\0' + std::to_string(std::lround(PixelSize(font) * 64)) + '\0' + std::to_string(font.lfWeight >= 600) +
         std::to_string(font.lfItalic != 0) + std::to_string(font.lfUnderline != 0) +
         std::to_string(font.lfStrikeOut != 0) + '\0';
  key += text;
  if (auto known = sizes.find(key); known != sizes.end()) return known->second;
  PangoLayout* layout = NewLayout(font, text);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  if (sizes.size() >= kKeptSizes) sizes.clear();
  sizes.emplace(std::move(key), SIZE{width, height});
  return {width, height};
}

LineMetrics Metrics(const LOGFONTA& font) {
  if (FixedMeasure()) {
    const LONG height = FixedHeight(font);
    return {height, FixedDescent(height), CeilDiv(height, 2), CeilDiv(3 * height, 4)};
  }
  PangoFontDescription* description = Describe(font);
  PangoFontMetrics* metrics = pango_context_get_metrics(thread_fonts.Get(), description, nullptr);
  pango_font_description_free(description);
  LineMetrics line{PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics)),
                   PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics)),
                   PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics)), 0};
  pango_font_metrics_unref(metrics);
  line.max_width = Measure(font, "W").cx;
  return line;
}

void Draw(cairo_t* cr, const LOGFONTA& font, std::string_view text, double x, double y) {
  if (text.empty()) return;
  tkgdi::CountString(text.size());
  PangoLayout* layout = NewLayout(font, text);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_new_path(cr);
  g_object_unref(layout);
}

}  // namespace tktext
