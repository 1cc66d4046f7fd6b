// The client's sink for a database's events: an IDispatch object of this process that
// is advised on a connection's connection point. Across processes the server calls its
// Invoke while one of this thread's calls waits for its reply, so an event caused by a
// call is handled before that call returns.
#pragma once

#include <functional>
#include <string_view>

#include "dbserver/server/db_interfaces.h"
#include "platform/com/connection_point.h"

class EventSink final : public ComObject<_IDBConnectionEvents> {
 public:
  // `on_event` gets each event's name ("DatabaseChanged", "DatabaseLogoutNow").
  explicit EventSink(std::function<void(std::string_view)> on_event) : on_event_(std::move(on_event)) {}

  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 private:
  std::function<void(std::string_view)> on_event_;
};

// A sink advised on one connection's events; unadvised when destroyed.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;
  ~EventSubscription() { Stop(); }

  HRESULT Start(IDBConnection* connection, std::function<void(std::string_view)> on_event);
  void Stop();
  bool active() const { return point_ != nullptr; }

 private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};
