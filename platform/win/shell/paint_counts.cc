#include "platform/win/shell/paint_counts.h"

#include <atomic>

namespace {

std::atomic<uint64_t> rectangles{0};
std::atomic<uint64_t> strings{0};
std::atomic<uint64_t> characters{0};

}  // namespace

PaintCounts GetPaintCounts() {
  return {rectangles.load(std::memory_order_relaxed), strings.load(std::memory_order_relaxed),
          characters.load(std::memory_order_relaxed)};
}

namespace tkgdi {

void CountRectangle() { rectangles.fetch_add(1, std::memory_order_relaxed); }

void CountString(size_t bytes) {
  strings.fetch_add(1, std::memory_order_relaxed);
  characters.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace tkgdi
