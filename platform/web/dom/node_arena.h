// Storage for a document's nodes, in document order: blocks of many nodes each, so that
// building a large page costs a few allocations instead of one per node. Nodes never
// move, and live as long as the arena.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/web/dom/node.h"

class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena() {
    for (size_t i = 0; i < size_; ++i) (*this)[i].~Node();
  }

  // A new node at the end, numbered size() - 1.
  Node* Add(Document* document, NodeType type) {
    if (size_ == blocks_.size() * kBlockSize) blocks_.emplace_back(new Slot[kBlockSize]);
    Node* node = new (&blocks_.back()[size_ % kBlockSize]) Node(document, type);
    ++size_;
    return node;
  }

  size_t size() const { return size_; }
  Node& operator[](size_t i) const {
    return *std::launder(reinterpret_cast<Node*>(&blocks_[i / kBlockSize][i % kBlockSize]));
  }

 private:
  // Raw room for one node; Add constructs it in place.
  struct Slot {
    alignas(Node) std::byte bytes[sizeof(Node)];
  };
  static constexpr size_t kBlockSize = 4096;

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  size_t size_ = 0;
};
