// How much the process's device contexts have drawn since it started, for benchmarks
// that weigh painting against cairo drawing the same number of rectangles and strings
// on one surface. Counted by every thread (relaxed counters; read from any thread).
// Pictures drawn by image lists are not counted.
#pragma once

#include <cstddef>
#include <cstdint>

struct PaintCounts {
  uint64_t rectangles = 0;  // filled rectangles (a frame is four), lines and bitmap copies
  uint64_t area = 0;        // the pixels they cover (before clipping; a line its length)
  uint64_t strings = 0;     // lines of text drawn
  uint64_t characters = 0;  // the bytes of those lines
};

// The counts so far; a benchmark subtracts the counts before a picture from those after.
PaintCounts GetPaintCounts();

namespace tkgdi {

// For the window system's drawing code: one rectangle of `width` by `height` pixels,
// one line of `bytes` bytes drawn.
void CountRectangle(double width, double height);
void CountString(size_t bytes);

}  // namespace tkgdi
