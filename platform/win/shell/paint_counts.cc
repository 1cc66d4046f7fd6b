/*
 * Keeps process-wide atomic totals that drawing code adds to and GetPaintCounts copies out.
 */
#include "platform/win/shell/paint_counts.h"

#include <atomic>

namespace {

std::atomic<uint64_t> rectangles{0};
std::atomic<uint64_t> area{0};
std::atomic<uint64_t> strings{0};
std::atomic<uint64_t> characters{0};

}  // namespace

// These are four separate loads, so a result taken while another thread draws may hold a rectangle
// without its area.
PaintCounts GetPaintCounts() {
  return {rectangles.load(std::memory_order_relaxed), area.load(std::memory_order_relaxed),
          strings.load(std::memory_order_relaxed), characters.load(std::memory_order_relaxed)};
}

namespace tkgdi {

void CountRectangle(double width, double height) {
  rectangles.fetch_add(1, std::memory_order_relaxed);
  // An empty or negative size counts as a rectangle but adds no area. Fractions are cut off, so
  // 2.5 by 3 adds 7.
  if (width > 0 && height > 0) area.fetch_add(static_cast<uint64_t>(width * height), std::memory_order_relaxed);
}

void CountString(size_t bytes) {
  strings.fetch_add(1, std::memory_order_relaxed);
  characters.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace tkgdi
