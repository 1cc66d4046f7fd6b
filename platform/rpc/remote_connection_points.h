// Connection points across processes. IConnectionPointContainer and IConnectionPoint
// are not dual, so their methods travel as calls with DISPIDs of their own: the
// client's proxies make them, and the serving channel hands them to
// InvokeConnectionPointMethod instead of the object's IDispatch. A sink given to
// Advise travels as an interface pointer, and the object's events reach it as calls
// of its Invoke.
//
// Carried: FindConnectionPoint, GetConnectionInterface, GetConnectionPointContainer,
// Advise and Unadvise. The enumerators (EnumConnectionPoints, EnumConnections) are
// E_NOTIMPL across processes.
#pragma once

#include "platform/com/connection_point.h"

// The DISPIDs of the carried methods, far from any interface's own.
constexpr DISPID kDispidFindConnectionPoint = -0x10001;
constexpr DISPID kDispidGetConnectionInterface = -0x10002;
constexpr DISPID kDispidGetConnectionPointContainer = -0x10003;
constexpr DISPID kDispidAdvise = -0x10004;
constexpr DISPID kDispidUnadvise = -0x10005;

inline bool IsConnectionPointDispid(DISPID dispid) {
  return dispid <= kDispidFindConnectionPoint && dispid >= kDispidUnadvise;
}

// The serving side: makes the call `dispid` on `object`'s IConnectionPointContainer or
// IConnectionPoint, with the arguments as the proxies send them (last first).
// DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH for arguments no proxy sends.
HRESULT InvokeConnectionPointMethod(IUnknown* object, DISPID dispid, DISPPARAMS* params);

// Registers the two proxies; once is enough, more is harmless.
void RegisterConnectionPointProxies();
