/*
 * Finds which of an object's interfaces answers a late-bound call, and hands the call to it. A
 * caller usually turns a name into a DISPID first and then invokes that DISPID, and both walks
 * take the targets in the same order, so the main interface wins a clash.
 */
#include "platform/web/html/html_dispatch.h"

#include "platform/com/type_info.h"
#include "platform/web/html/html_interfaces.h"

namespace {

bool PutsProperty(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

}  // namespace

HRESULT InvokeTargets(std::span<const DispatchTarget> targets, DISPID id, REFIID riid, WORD flags,
                      DISPPARAMS* params, VARIANT* result, EXCEPINFO* info, UINT* arg_err) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  bool put = PutsProperty(flags);
  for (const DispatchTarget& target : targets) {
    const DescribedInterface& d = *target.described;
    if (!put) {
      if (FindMethod(d.gets, id) == nullptr) continue;
      return DispatchInvoke(d.gets, d.get_adapters, target.object, id, riid, flags, params, result, info, arg_err);
    }
    if (FindMethod(d.puts, id) == nullptr) continue;
    if (params == nullptr) return E_INVALIDARG;
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTFOUND;
    // The value goes in as the put's one parameter of a plain call.
    DISPPARAMS plain{params->rgvarg, nullptr, params->cArgs, 0};
    // The argument array is reused and only the name is dropped: one value arrives as cArgs 1,
    // cNamedArgs 1 and goes on as cArgs 1, cNamedArgs 0.
    return DispatchInvoke(d.puts, d.put_adapters, target.object, id, riid, DISPATCH_METHOD, &plain, nullptr, info,
                          arg_err);
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT IdsOfNamesTargets(std::span<const DispatchTarget> targets, REFIID riid, LPOLESTR* names, UINT count,
                          DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  HRESULT hr = DISP_E_UNKNOWNNAME;
  for (const DispatchTarget& target : targets) {
    for (const InterfaceDescription* d : {&target.described->gets, &target.described->puts}) {
      hr = DescribedIDsOfNames(*d, names, count, ids);
      // The member's own id decides, not hr, which can also fail over a parameter name after it.
      if (ids[0] != DISPID_UNKNOWN) return hr;
    }
  }
  return hr;
}
