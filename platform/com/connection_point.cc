/*
 * Keeps the sinks attached to one event interface and calls them when the source fires. Advise
 * puts a sink into a slot with a cookie, Unadvise empties that slot, and ForEachSlot walks the
 * slots by index for both ForEachSink and FireEvent. The slots are shared between threads under
 * lock_, which is let go before a sink is called or released, since sink code may come back into
 * the point. The enumerators work on copied lists with references of their own, so later changes
 * to the slots don't reach them.
 */
#include "platform/com/connection_point.h"

#include <algorithm>
#include <utility>

namespace {

// The two overloads let the Enumerator template count references without knowing which kind of
// item it holds.
IUnknown* Referenced(CONNECTDATA& item) { return item.pUnk; }
IUnknown* Referenced(IConnectionPoint*& item) { return item; }

// An enumerator over a snapshot of items, each holding one reference of its own.
template <class IEnum, class Item>
class Enumerator final : public ComObject<IEnum> {
 public:
  // The references are added here, not taken over, so the caller must keep each pointer alive
  // until construction is done.
  Enumerator(std::vector<Item> items, size_t position) : items_(std::move(items)), position_(position) {
    for (Item& item : items_) Referenced(item)->AddRef();
  }
  ~Enumerator() override {
    for (Item& item : items_) Referenced(item)->Release();
  }

  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    // Without fetched the result code alone must tell how many came, which works only for a count
    // of one.
    if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    ULONG done = 0;
    // With two items left, Next(3) fills two, sets fetched to 2 and gives S_FALSE; the next call
    // fills none.
    for (; done < count && position_ < items_.size(); ++done, ++position_) {
      out[done] = items_[position_];
      Referenced(out[done])->AddRef();
    }
    if (fetched != nullptr) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // position_ never passes the end, so this can't wrap. Skip(5) with two left stops at the end
    // and gives S_FALSE.
    size_t left = items_.size() - position_;
    position_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnum** out) override {
    if (out == nullptr) return E_POINTER;
    *out = MakeComObject<Enumerator>(items_, position_).Detach();
    return S_OK;
  }

 private:
  std::vector<Item> items_;
  size_t position_;
};

}  // namespace

// No reference is taken on the container: the point is its member, and counting it would keep the
// container alive for good.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid, size_t max_sinks)
    : container_(container), iid_(iid), max_sinks_(max_sinks) {}

ConnectionPoint::~ConnectionPoint() {
  for (Slot& slot : slots_) {
    if (slot.sink != nullptr) slot.sink->Release();
  }
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid != IID_IUnknown && iid != IConnectionPoint::kIid) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }
// The last Release may destroy the container and this point with it, so nothing here may be
// touched afterwards.
ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (pIID == nullptr) return E_POINTER;
  *pIID = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (ppCPC == nullptr) return E_POINTER;
  container_->AddRef();
  *ppCPC = container_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (pdwCookie == nullptr) return E_POINTER;
  *pdwCookie = 0;
  if (pUnkSink == nullptr) return E_POINTER;
  // Asked before taking the lock: the sink's QueryInterface may call anything.
  void* sink = nullptr;
  // The reference QueryInterface gives becomes the slot's own, held until Unadvise or the
  // destructor releases it.
  if (FAILED(pUnkSink->QueryInterface(iid_, &sink))) return CONNECT_E_CANNOTCONNECT;
  std::unique_lock hold(lock_);
  size_t advised = 0;
  Slot* free_slot = nullptr;
  for (Slot& slot : slots_) {
    if (slot.sink != nullptr) ++advised;
    else if (free_slot == nullptr) free_slot = &slot;
  }
  if (max_sinks_ != 0 && advised >= max_sinks_) {
    // Unlocked first because releasing the sink may run its code, which could call this point and
    // block on lock_.
    hold.unlock();
    static_cast<IUnknown*>(sink)->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  // The cookie is drawn only after the limit check, so a refused sink uses none up.
  Slot fresh{static_cast<IUnknown*>(sink), next_cookie_++};
  // With cookies 1 and 2 advised, Unadvise(1) and another Advise put cookie 3 in the first slot,
  // so slot order is not advise order.
  if (free_slot != nullptr) *free_slot = fresh;
  else slots_.push_back(fresh);
  *pdwCookie = fresh.cookie;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard hold(lock_);
    for (Slot& slot : slots_) {
      // The slot's reference moves out with the pointer. The emptied slot keeps its old cookie, so
      // the null test makes it count as gone.
      if (slot.sink != nullptr && slot.cookie == dwCookie) sink = std::exchange(slot.sink, nullptr);
    }
  }
  if (sink == nullptr) return CONNECT_E_NOCONNECTION;
  sink->Release();  // outside the lock: the sink's destructor may call back
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  std::vector<CONNECTDATA> items;
  {
    std::lock_guard hold(lock_);
    for (Slot& slot : slots_) {
      if (slot.sink != nullptr) items.push_back({slot.sink, slot.cookie});
    }
    // The enumerator takes its references while the sinks are still held here.
    *ppEnum = MakeComObject<Enumerator<IEnumConnections, CONNECTDATA>>(std::move(items), 0).Detach();
  }
  return S_OK;
}

void ConnectionPoint::ForEachSink(const std::function<void(IUnknown* sink)>& call) {
  ForEachSlot([&](IUnknown* sink, DWORD) { call(sink); });
}

// The count is fixed at the start, so a sink appended during firing waits for the next one, but
// one placed in an emptied slot further on is still called in this round.
void ConnectionPoint::ForEachSlot(const std::function<void(IUnknown* sink, DWORD cookie)>& call) {
  size_t count;
  {
    std::lock_guard hold(lock_);
    count = slots_.size();
  }
  for (size_t i = 0; i < count; ++i) {
    IUnknown* sink = nullptr;
    DWORD cookie = 0;
    {
      std::lock_guard hold(lock_);
      if (i < slots_.size() && slots_[i].sink != nullptr) {
        // Pointer and cookie are copied out because an Advise during the call may grow the vector
        // and move its slots. The added reference keeps the sink alive if it is unadvised
        // meanwhile.
        sink = slots_[i].sink;
        cookie = slots_[i].cookie;
        sink->AddRef();
      }
    }
    if (sink == nullptr) continue;
    call(sink, cookie);
    sink->Release();
  }
}

void ConnectionPoint::FireEvent(DISPID dispid, DISPPARAMS* arguments) {
  // Stands in for null arguments, so a sink can read cArgs without a null check.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // The callback runs with lock_ free, which lets it call Unadvise although the mutex is not
  // recursive.
  ForEachSlot([&](IUnknown* sink, DWORD cookie) {
    // The sink was asked for the point's interface, which derives from IDispatch.
    HRESULT hr = static_cast<IDispatch*>(sink)->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                                       arguments != nullptr ? arguments : &none, nullptr, nullptr,
                                                       nullptr);
    // A sink whose process has gone, or was dropped for not answering, is never
    // reached again. Cookies are not reused, so this cannot take another sink.
    if (hr == RPC_E_DISCONNECTED) Unadvise(cookie);
  });
}

HRESULT MakeConnectionPointEnumerator(std::span<IConnectionPoint* const> points, IEnumConnectionPoints** ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  std::vector<IConnectionPoint*> items(points.begin(), points.end());
  *ppEnum = MakeComObject<Enumerator<IEnumConnectionPoints, IConnectionPoint*>>(std::move(items), 0).Detach();
  return S_OK;
}

HRESULT FindConnectionPointIn(std::span<ConnectionPoint* const> points, REFIID riid, IConnectionPoint** ppCP) {
  if (ppCP == nullptr) return E_POINTER;
  *ppCP = nullptr;
  for (ConnectionPoint* point : points) {
    // The first point with a matching IID wins, and its reference is counted on the container.
    if (point->iid() == riid) {
      point->AddRef();
      *ppCP = point;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}
