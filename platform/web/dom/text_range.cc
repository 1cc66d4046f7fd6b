/*
 * Turns boundary points into keys that compare in document order, and cuts a text node's bytes to
 * a range of such keys.
 */
#include "platform/web/dom/text_range.h"

#include <algorithm>

RangeKey KeyOf(Boundary point) {
  const Node& node = *point.node;
  if (node.IsText()) return {node.Order(), std::min(point.offset, node.Data().size())};
  if (point.offset < node.Children().size()) return {node.Children()[point.offset]->Order(), 0};
  return {node.SubtreeEnd(), 0};
}

void TextRange::Clip(const Node& text, size_t& first, size_t& last) const {
  size_t size = text.Data().size();
  size_t order = text.Order();
  // A text before the range gets `first` equal to its size, and one after it gets `last` equal to
  // 0, so both come out empty.
  first = start.order == order ? start.offset : start.order < order ? 0 : size;
  last = end.order == order ? end.offset : end.order > order ? size : 0;
  first = std::min(first, size);
  last = std::min(last, size);
}
