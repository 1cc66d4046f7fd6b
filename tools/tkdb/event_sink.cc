/*
 * Receives database events through IDispatch and hands their names to a callback.
 * EventSubscription creates the sink, advises it on the connection's event point and keeps that
 * point with its cookie. Stop needs both to end the subscription.
 */
#include "tools/tkdb/event_sink.h"

HRESULT EventSink::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT EventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  switch (dispIdMember) {
    case DISPID_DatabaseChanged: on_event_("DatabaseChanged"); return S_OK;
    case DISPID_DatabaseLogoutNow: on_event_("DatabaseLogoutNow"); return S_OK;
    // Any other id leaves the callback uncalled.
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT EventSubscription::Start(IDBConnection* connection, std::function<void(std::string_view)> on_event) {
  // Ends an earlier subscription first, as there is room for one point and cookie.
  Stop();
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = connection->QueryInterface(IidOf<IConnectionPointContainer>(), container.ReceiveVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(IidOf<_IDBConnectionEvents>(), point.Receive());
  if (FAILED(hr)) return hr;
  ComPtr<EventSink> sink = MakeComObject<EventSink>(std::move(on_event));
  hr = point->Advise(sink.Get(), &cookie_);
  if (FAILED(hr)) return hr;
  // Stored after Advise succeeded, so a set point_ means there is something to unadvise.
  point_ = std::move(point);
  return S_OK;
}

void EventSubscription::Stop() {
  if (point_) point_->Unadvise(cookie_);
  point_.Reset();
  cookie_ = 0;
}
