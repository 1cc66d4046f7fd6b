// IUnknown, the root of every object interface; ComPtr, a reference-holding pointer;
// ComObject, a base that implements IUnknown for a class.
//
// An interface is a struct of pure virtual functions that derives from exactly one
// interface (single inheritance down to IUnknown, so an interface pointer is also a
// pointer to each of its bases) and names itself and its base:
//
//   struct IThing : IUnknown {
//     static constexpr IID kIid = {...};
//     using Base = IUnknown;
//     virtual HRESULT Frob(int32_t n) = 0;
//   };
//
// IidOf<I>() is the interface's IID; ComObject answers QueryInterface for an interface
// and for every base it reaches through `Base`.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/base/hresult.h"
#include "platform/com/guid.h"

struct IUnknown {
  static constexpr IID kIid = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};

  // On success *object holds the interface with one reference for the caller; on
  // failure it is null and the result is E_NOINTERFACE (E_POINTER for a null `object`).
  // Asking any interface of one object for IID_IUnknown gives the same pointer.
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  // Both return the new count, which is meant for diagnostics only.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects are destroyed by Release, never through an interface pointer.
  ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::kIid;
constexpr IID IID_NULL = GUID_NULL;

template <class I>
constexpr const IID& IidOf() {
  return I::kIid;
}

// Holds one reference on an interface pointer, or none when null.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference of its own; the caller keeps the one it had.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(other.Detach()) {}
  // From a pointer to a derived interface.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  ComPtr(ComPtr<U> other) : p_(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over the caller's reference, dropping the one held before.
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  // Hands the reference to the caller and becomes null.
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = Detach()) p->Release();
  }
  // Drops the held reference and gives out the slot for an [out] interface pointer,
  // whose reference this ComPtr then owns.
  T** Receive() {
    Reset();
    return &p_;
  }
  // The same slot typed for QueryInterface-style calls.
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // The object's interface U, or null when it has none (or this is null).
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> result;
    if (p_) p_->QueryInterface(IidOf<U>(), result.ReceiveVoid());
    return result;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

namespace com_internal {

template <class I>
concept HasBase = requires { typename I::Base; };

// The interface I as seen through `self`, when `iid` names I or one of its bases.
template <class I, class Self>
void* Find(Self* self, REFIID iid) {
  if (iid == IidOf<I>()) return static_cast<I*>(self);
  if constexpr (HasBase<I>) {
    if constexpr (!std::is_same_v<typename I::Base, IUnknown>) {
      if (void* found = Find<typename I::Base>(static_cast<I*>(self), iid)) return found;
    }
  }
  return nullptr;
}

template <class First, class...>
struct FirstOf {
  using Type = First;
};

}  // namespace com_internal

// Implements IUnknown for a class that derives from ComObject<I1, I2, ...> and defines
// the interfaces' methods. The count is atomic, so references may be taken and dropped
// on any thread; the last Release deletes the object. IID_IUnknown answers with the
// first interface, which is what makes the object's identity.
//
// Objects start with one reference, which MakeComObject hands to its caller.
template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    using Identity = typename com_internal::FirstOf<Interfaces...>::Type;
    void* found = iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<Identity*>(this)) : nullptr;
    ((found = found ? found : com_internal::Find<Interfaces>(this, iid)), ...);
    *object = found;
    if (found == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// A new T with its one reference owned by the result.
template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  ComPtr<T> object;
  object.Attach(new T(std::forward<Args>(args)...));
  return object;
}
