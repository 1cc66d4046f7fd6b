/*
 * Maps handle values to live objects and passes status events to their callbacks. One mutex guards
 * both the map and the next value, and it is held only for work on the table, not while a callback
 * runs. Lookups hand out shared pointers, so an object that one thread removes stays alive while
 * another still uses it.
 */
#include "platform/inet/internet_handles.h"

#include <map>
#include <mutex>

namespace {

struct Table {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<InternetObject>> objects;  // guarded by mutex
  // Values step by 4 like pointers and are never reused.
  uintptr_t next = 0xCC0000;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be closed at exit
  return *table;
}

uintptr_t Key(HINTERNET handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

void InternetObject::Notify(DWORD status, const void* info, DWORD length) const {
  // Read once, so that the value checked is also the value called.
  INTERNET_STATUS_CALLBACK callback = callback_;
  if (callback == nullptr || callback == INTERNET_INVALID_STATUS_CALLBACK) return;
  callback(handle_, context_, status, const_cast<void*>(info), length);
}

void InternetObject::NotifyCreated() const {
  // The result lives on this stack frame, so a callback may use it only until it returns.
  INTERNET_ASYNC_RESULT result{reinterpret_cast<DWORD_PTR>(handle_), ERROR_SUCCESS};
  Notify(INTERNET_STATUS_HANDLE_CREATED, &result, sizeof result);
}

void InternetObject::NotifyComplete(DWORD_PTR value, DWORD error) const {
  INTERNET_ASYNC_RESULT result{value, error};
  Notify(INTERNET_STATUS_REQUEST_COMPLETE, &result, sizeof result);
}

HINTERNET AddHandle(std::shared_ptr<InternetObject> object) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  uintptr_t value = table.next;
  table.next += 4;
  // Set before the object enters the map, so whoever finds it there sees its handle.
  object->handle_ = reinterpret_cast<HINTERNET>(value);
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HINTERNET>(value);
}

std::shared_ptr<InternetObject> FindHandle(HINTERNET handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(Key(handle));
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

// An unknown handle gives an empty vector and sets no error; the caller does that.
std::vector<std::shared_ptr<InternetObject>> RemoveHandleTree(HINTERNET handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::vector<std::shared_ptr<InternetObject>> removed;
  auto it = table.objects.find(Key(handle));
  if (it == table.objects.end()) return removed;
  removed.push_back(it->second);
  table.objects.erase(it);
  // Breadth first; a child was added after its parent, so its value is larger.
  for (size_t i = 0; i < removed.size(); ++i) {
    HINTERNET parent = removed[i]->handle();
    // Closing session 0xCC0000 with connection 0xCC0004 and request 0xCC0008 finds the connection
    // in the first pass and the request in the second, each search starting just past its parent.
    for (auto child = table.objects.upper_bound(Key(parent)); child != table.objects.end();) {
      if (child->second->parent() == parent) {
        removed.push_back(child->second);
        child = table.objects.erase(child);
      } else {
        ++child;
      }
    }
  }
  // Reversed, so each child comes before its parent.
  return {removed.rbegin(), removed.rend()};
}
