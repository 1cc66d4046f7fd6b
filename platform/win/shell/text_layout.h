// Text in a LOGFONTA, laid out for measuring and drawing: with pango in the system's
// fonts, or by the fixed character table of text_measure.h. Internal to the window
// system; text_measure.h states which measure a process uses.
#pragma once

#include <cairo.h>

#include <string_view>

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

namespace tktext {

// True when the fixed table measures text (UseFixedTextMeasure, or the environment).
bool FixedMeasure();

struct LineMetrics {
  LONG ascent;
  LONG descent;
  LONG average_width;  // of a lower-case letter
  LONG max_width;      // of the widest common letter
};

// One line's width and height (ascent + descent, also for an empty text).
SIZE Measure(const LOGFONTA& font, std::string_view text);
LineMetrics Metrics(const LOGFONTA& font);

// Draws one line with its top-left corner at (x, y) in the source colour of `cr`,
// anti-aliased, in the system's fonts (whichever measure is chosen). Bytes that are
// not UTF-8 are shown as replacement characters.
void Draw(cairo_t* cr, const LOGFONTA& font, std::string_view text, double x, double y);

}  // namespace tktext
