// Connection points: how an object offers outgoing (event) interfaces and how clients
// attach their sinks to them. ConnectionPoint is a reusable implementation of one
// point, for an object that offers it through IConnectionPointContainer.
#pragma once

#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

struct IConnectionPoint;
struct IConnectionPointContainer;

// A sink and its cookie; pUnk carries a reference for whoever received it.
struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

// The enumerators work on a snapshot taken when they were made. Next fills up to
// cConnections entries (each with a reference for the caller) and gives S_OK when it
// filled them all, else S_FALSE; pcFetched may be null only when asking for one.
// Skip gives S_FALSE when fewer were left. Clone copies the position.
struct IEnumConnections : IUnknown {
  static constexpr IID kIid = {0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  using Base = IUnknown;
  virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;
};

struct IEnumConnectionPoints : IUnknown {
  static constexpr IID kIid = {0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  using Base = IUnknown;
  virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;
};

struct IConnectionPoint : IUnknown {
  static constexpr IID kIid = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  using Base = IUnknown;
  virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  // Asks the sink for the point's interface and keeps that pointer until Unadvise.
  virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID kIid = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  using Base = IUnknown;
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  // CONNECT_E_NOCONNECTION when the object has no point for riid.
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};

// One connection point, a member of the object that offers it. Its references are
// the container's: AddRef and Release go to the container, so the point lives as long
// as its object and a client's reference on the point keeps the object alive.
//
// Sinks sit in slots under the point's lock; each Advise gives a new cookie (1, 2, ...,
// never reused). Unadvise empties the slot without moving the others, so firing can
// walk the slots by index while sinks come and go.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // max_sinks 0: no limit; beyond the limit Advise gives CONNECT_E_ADVISELIMIT.
  ConnectionPoint(IConnectionPointContainer* container, REFIID iid, size_t max_sinks = 0);
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;
  // Releases the sinks still advised.
  ~ConnectionPoint();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;
  HRESULT EnumConnections(IEnumConnections** ppEnum) override;

  const IID& iid() const { return iid_; }

  // Calls `call` once for each sink slot that exists when firing begins, with the
  // slot's sink (the pointer Advise got for the point's IID) at the moment it is
  // reached. Each sink is fetched with a reference under the lock and called with no
  // lock held, so a sink may advise, unadvise (itself or others) or call the source;
  // a slot emptied before it is reached is passed over.
  void ForEachSink(const std::function<void(IUnknown* sink)>& call);
  // For a dispatch-based event interface: Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT,
  // DISPATCH_METHOD, arguments) on every sink as ForEachSink does. Results are ignored,
  // except that a sink answering RPC_E_DISCONNECTED (a remote sink whose connection has
  // closed) is unadvised.
  void FireEvent(DISPID dispid, DISPPARAMS* arguments = nullptr);

 private:
  struct Slot {
    IUnknown* sink;  // null: unadvised
    DWORD cookie;
  };

  // ForEachSink, also passing each sink's cookie.
  void ForEachSlot(const std::function<void(IUnknown* sink, DWORD cookie)>& call);

  IConnectionPointContainer* const container_;
  const IID iid_;
  const size_t max_sinks_;
  std::mutex lock_;
  std::vector<Slot> slots_;  // guarded by lock_
  DWORD next_cookie_ = 1;    // guarded by lock_
};

// A new enumerator over `points` (each gets a reference held by the enumerator).
HRESULT MakeConnectionPointEnumerator(std::span<IConnectionPoint* const> points, IEnumConnectionPoints** ppEnum);
// FindConnectionPoint over an object's points.
HRESULT FindConnectionPointIn(std::span<ConnectionPoint* const> points, REFIID riid, IConnectionPoint** ppCP);
