// The objects behind HINTERNET values and the process's table of them. A handle value
// is a key of the table, never a pointer to the object, so a closed or made-up handle
// is found missing instead of being dereferenced. Objects are shared: a call holds its
// object while it runs, so closing a handle on another thread never frees an object in
// use.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/inet/wininet.h"

class InternetObject {
 public:
  enum class Kind { kSession, kConnect, kRequest };

  InternetObject(Kind kind, HINTERNET parent, DWORD_PTR context, INTERNET_STATUS_CALLBACK callback)
      : kind_(kind), parent_(parent), context_(context), callback_(callback) {}
  virtual ~InternetObject() = default;

  Kind kind() const { return kind_; }
  HINTERNET parent() const { return parent_; }
  HINTERNET handle() const { return handle_; }
  INTERNET_STATUS_CALLBACK callback() const { return callback_; }
  INTERNET_STATUS_CALLBACK SetCallback(INTERNET_STATUS_CALLBACK callback) {
    return callback_.exchange(callback);
  }

  // Calls the status callback, if any, with this handle and its context.
  void Notify(DWORD status, const void* info, DWORD length) const;
  // INTERNET_STATUS_HANDLE_CREATED, and INTERNET_STATUS_REQUEST_COMPLETE with `result`.
  void NotifyCreated() const;
  void NotifyComplete(DWORD_PTR result, DWORD error) const;
  // Makes a transfer in progress on this handle fail at once. Any thread.
  virtual void Cancel() {}

 private:
  friend HINTERNET AddHandle(std::shared_ptr<InternetObject> object);

  const Kind kind_;
  const HINTERNET parent_;
  const DWORD_PTR context_;
  std::atomic<INTERNET_STATUS_CALLBACK> callback_;
  HINTERNET handle_ = nullptr;  // set once, when the object enters the table
};

HINTERNET AddHandle(std::shared_ptr<InternetObject> object);

// The open object of `handle`; null (and the last error set) when it is not open
// (ERROR_INVALID_HANDLE) or not a T (ERROR_INTERNET_INCORRECT_HANDLE_TYPE).
std::shared_ptr<InternetObject> FindHandle(HINTERNET handle);
template <class T>
std::shared_ptr<T> FindHandleOf(HINTERNET handle) {
  std::shared_ptr<InternetObject> object = FindHandle(handle);
  if (object == nullptr) return nullptr;
  if (object->kind() != T::kKind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

// Takes `handle` and every handle opened through it out of the table; returns them,
// those opened last first and `handle` itself last. Empty when it was not open.
std::vector<std::shared_ptr<InternetObject>> RemoveHandleTree(HINTERNET handle);
