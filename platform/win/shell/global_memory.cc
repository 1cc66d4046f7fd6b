/*
 * Keeps global memory blocks in one mutex-guarded table, keyed by the handle's integer value.
 * GlobalAlloc builds a block and enters it, the calls that take a handle look it up under the
 * mutex, and GlobalFree erases the entry. The mutex guards the table, not the bytes: callers use
 * the pointer from GlobalLock after the mutex is released, so they must not free the block
 * meanwhile.
 */
#include "platform/win/shell/global_memory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win/window.h"

namespace {

struct Block {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  bool movable = false;
  UINT locks = 0;
};

// Movable handles are odd numbers and block addresses are aligned, so the two kinds of
// handle never collide in one table.
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Block> blocks;
  // Goes 1, 3, 5 and so on; read and advanced under the mutex.
  uintptr_t next_movable = 1;
};

Table& Blocks() {
  static Table* table = new Table;  // never destroyed: blocks may be freed during exit
  return *table;
}

uintptr_t Key(HGLOBAL mem) { return reinterpret_cast<uintptr_t>(mem); }

// The live block of `mem`, or null after setting ERROR_INVALID_HANDLE. Call locked.
Block* Find(Table& table, HGLOBAL mem) {
  auto it = table.blocks.find(Key(mem));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if ((flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Block block;
  // The trailing () zeroes the bytes. A request for 0 bytes allocates 1, while `size` stays 0.
  block.data.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
  if (!block.data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block.size = bytes;
  block.movable = (flags & GMEM_MOVEABLE) != 0;
  Table& table = Blocks();
  std::lock_guard lock(table.mutex);
  // Taken before the move below empties `block.data`.
  uintptr_t key = reinterpret_cast<uintptr_t>(block.data.get());
  if (block.movable) {
    key = table.next_movable;
    table.next_movable += 2;
  }
  table.blocks.emplace(key, std::move(block));
  return reinterpret_cast<HGLOBAL>(key);
}

void* GlobalLock(HGLOBAL mem) {
  Table& table = Blocks();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, mem);
  if (block == nullptr) return nullptr;
  // The count stops at 255 to fit GMEM_LOCKCOUNT, so after 256 locks the 255th unlock already
  // reaches zero.
  if (block->movable && block->locks < GMEM_LOCKCOUNT) ++block->locks;
  return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Table& table = Blocks();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, mem);
  if (block == nullptr) return FALSE;
  // A fixed block always ends here, since GlobalLock never raises its count.
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

size_t GlobalSize(HGLOBAL mem) {
  Table& table = Blocks();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, mem);
  return block == nullptr ? 0 : block->size;
}

UINT GlobalFlags(HGLOBAL mem) {
  Table& table = Blocks();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, mem);
  return block == nullptr ? GMEM_INVALID_HANDLE : block->locks;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Table& table = Blocks();
  std::lock_guard lock(table.mutex);
  // Erasing destroys the Block and with it the bytes, so pointers from GlobalLock dangle even if
  // the count was above zero.
  if (table.blocks.erase(Key(mem)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  return nullptr;
}
