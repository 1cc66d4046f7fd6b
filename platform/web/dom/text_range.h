// A stretch of a document between two boundary points, as keys that compare in
// document order: the node's number and, in a text node, the byte offset. A point
// between children is the key of the child after it, or of the first node after the
// parent's subtree.
#pragma once

#include <compare>
#include <cstddef>

#include "platform/web/dom/document.h"

struct RangeKey {
  size_t order = 0;
  size_t offset = 0;
  auto operator<=>(const RangeKey&) const = default;
};

RangeKey KeyOf(Boundary point);

struct TextRange {
  RangeKey start;
  RangeKey end;

  // Whether any of the node's subtree lies inside the range.
  bool Touches(const Node& node) const {
    return RangeKey{node.Order(), 0} < end && RangeKey{node.SubtreeEnd(), 0} > start;
  }
  // The part of a text node's bytes inside the range, as [first, last); empty when
  // first >= last.
  void Clip(const Node& text, size_t& first, size_t& last) const;
};
