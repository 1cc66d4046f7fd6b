// IDispatch for the document objects: an object answers by name for several interfaces at
// once (an element for IHTMLElement and the interfaces of its kind), each described by a
// table of members and property gets and, apart, a table of property puts that share the
// gets' DISPIDs.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "platform/com/dispatch_invoke.h"
#include "platform/com/interface_description.h"
#include "platform/com/type_info.h"
#include "platform/com/unknown.h"

// One interface as IDispatch sees it: `gets` holds methods and property gets, `puts` the
// property puts (each taking its value as its one parameter).
struct DescribedInterface {
  const InterfaceDescription& gets;
  std::span<const MethodAdapter> get_adapters;
  const InterfaceDescription& puts;
  std::span<const MethodAdapter> put_adapters;
};

// An interface of one object: its description and the object seen as that interface.
struct DispatchTarget {
  const DescribedInterface* described;
  void* object;
};

// Invoke over the targets, first match first. A property put (DISPATCH_PROPERTYPUT) must
// name its value DISPID_PROPERTYPUT; anything else goes as DispatchInvoke has it.
HRESULT InvokeTargets(std::span<const DispatchTarget> targets, DISPID id, REFIID riid, WORD flags,
                      DISPPARAMS* params, VARIANT* result, EXCEPINFO* info, UINT* arg_err);
// GetIDsOfNames over the targets: the first interface that knows the member decides.
HRESULT IdsOfNamesTargets(std::span<const DispatchTarget> targets, REFIID riid, LPOLESTR* names, UINT count,
                          DISPID* ids);

// The most interfaces one object answers for by name (an input element: IHTMLElement,
// IHTMLInputElement and the interface of its type).
inline constexpr size_t kMaxDispatchTargets = 3;

// A document object's IDispatch, written once. Self lists what it answers for by name in
//   size_t DispatchTargets(DispatchTarget* targets);
// (at most kMaxDispatchTargets, the main interface first: its description is also the
// object's type information).
template <class Self, class... Interfaces>
class HtmlDispatchObject : public ComObject<Interfaces...> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    DispatchTarget targets[kMaxDispatchTargets];
    Targets(targets);
    return DescribedTypeInfo(targets[0].described->gets, index, info);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    DispatchTarget targets[kMaxDispatchTargets];
    return IdsOfNamesTargets({targets, Targets(targets)}, riid, names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                 UINT* arg_err) override {
    DispatchTarget targets[kMaxDispatchTargets];
    return InvokeTargets({targets, Targets(targets)}, id, riid, flags, params, result, info, arg_err);
  }

 private:
  size_t Targets(DispatchTarget* targets) { return static_cast<Self*>(this)->DispatchTargets(targets); }
};

namespace html_internal {

// The interfaces take [in] VARIANTs by value; the dispatch layer hands them as pointers.
template <class P>
constexpr ParameterShape ShapeOf() {
  if constexpr (std::is_same_v<P, VARIANT>) return {ValueKind::kVariant, false};
  else return com_internal::ShapeOf<P>();
}

template <class P>
P SlotValue(ArgumentSlot& slot) {
  if constexpr (std::is_same_v<P, VARIANT>) return *slot.variant;
  else return com_internal::SlotValue<P>(slot);
}

template <auto Method>
struct AdapterFor;

template <class C, class... P, HRESULT (C::*Method)(P...)>
struct AdapterFor<Method> {
  static constexpr std::array<ParameterShape, sizeof...(P)> kShapes{ShapeOf<P>()...};
  static HRESULT Call(void* object, ArgumentSlot* slots) {
    return CallWith(static_cast<C*>(object), slots, std::index_sequence_for<P...>{});
  }
  template <size_t... I>
  static HRESULT CallWith(C* object, ArgumentSlot* slots, std::index_sequence<I...>) {
    return (object->*Method)(SlotValue<P>(slots[I])...);
  }
};

}  // namespace html_internal

// Adapt<> that also takes VARIANT parameters by value.
template <auto Method>
constexpr MethodAdapter AdaptHtml() {
  using Adapter = html_internal::AdapterFor<Method>;
  return {&Adapter::Call, Adapter::kShapes};
}
