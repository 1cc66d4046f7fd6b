#include "platform/registry/handle_table.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, OpenKey> keys;
  // Values step by 4 like pointers; they stay far below the predefined roots.
  uintptr_t next = 0x1000;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be closed at exit
  return *table;
}

}  // namespace

HKEY AddHandle(OpenKey key) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  uintptr_t value = table.next;
  table.next += 4;
  table.keys.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

std::optional<OpenKey> FindHandle(HKEY handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.keys.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.keys.end()) return std::nullopt;
  return it->second;
}

bool RemoveHandle(HKEY handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  return table.keys.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}
