// IDispatch::Invoke for a C++ implementation, done once from the interface's
// description and a table of adapters, one per described method:
//
//   constexpr MethodAdapter kThingAdapters[] = {Adapt<&IThing::Rename>()};
//   HRESULT Thing::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
//                         VARIANT* result, EXCEPINFO* info, UINT* arg_err) {
//     return DispatchInvoke(kThingDescription, kThingAdapters, static_cast<IThing*>(this),
//                           id, riid, flags, params, result, info, arg_err);
//   }
//
// Adapt<&I::Method>() reads the member function's parameter types (see the table in
// interface_description.h); DispatchInvoke refuses with E_UNEXPECTED a table whose
// adapters do not fit the description, which is a fault of the implementation.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/interface_description.h"

// One argument converted for the C++ method (used by the adapters).
struct ArgumentSlot {
  BSTR bstr = nullptr;
  int32_t i4 = 0;
  uint32_t ui4 = 0;
  VARIANT_BOOL boolean = VARIANT_FALSE;
  const VARIANT* variant = nullptr;  // an [in] VARIANT
  VARIANT value{};                   // a VARIANT result
  // [out] and [in,out]: the storage the method writes (for interfaces: the caller's
  // slot, while the method writes `itf`); null when the caller passed no storage.
  void* pointer = nullptr;
  // An interface argument or out value, holding one reference for the call.
  void* itf = nullptr;
};

// The C++ shape of one parameter, as Adapt reads it from a member function.
struct ParameterShape {
  ValueKind kind;  // kUnknown for any interface pointer
  bool by_pointer;
};

namespace com_internal {

template <class T>
constexpr bool kIsInterface = std::is_base_of_v<IUnknown, T>;

template <class P>
constexpr ParameterShape ShapeOf() {
  using Pointee = std::remove_pointer_t<P>;
  if constexpr (std::is_same_v<P, BSTR>) return {ValueKind::kBstr, false};
  else if constexpr (std::is_same_v<P, BSTR*>) return {ValueKind::kBstr, true};
  else if constexpr (std::is_same_v<P, int32_t>) return {ValueKind::kI4, false};
  else if constexpr (std::is_same_v<P, int32_t*>) return {ValueKind::kI4, true};
  else if constexpr (std::is_same_v<P, uint32_t>) return {ValueKind::kUI4, false};
  else if constexpr (std::is_same_v<P, uint32_t*>) return {ValueKind::kUI4, true};
  else if constexpr (std::is_same_v<P, VARIANT_BOOL>) return {ValueKind::kBool, false};
  else if constexpr (std::is_same_v<P, VARIANT_BOOL*>) return {ValueKind::kBool, true};
  else if constexpr (std::is_same_v<P, const VARIANT*>) return {ValueKind::kVariant, false};
  else if constexpr (std::is_same_v<P, VARIANT*>) return {ValueKind::kVariant, true};
  else if constexpr (kIsInterface<Pointee>) return {ValueKind::kUnknown, false};
  else if constexpr (kIsInterface<std::remove_pointer_t<Pointee>>) return {ValueKind::kUnknown, true};
  else static_assert(sizeof(P) == 0, "no automation kind for this parameter type");
}

template <class P>
P SlotValue(ArgumentSlot& slot) {
  using Pointee = std::remove_pointer_t<P>;
  if constexpr (std::is_same_v<P, BSTR>) return slot.bstr;
  else if constexpr (std::is_same_v<P, int32_t>) return slot.i4;
  else if constexpr (std::is_same_v<P, uint32_t>) return slot.ui4;
  else if constexpr (std::is_same_v<P, VARIANT_BOOL>) return slot.boolean;
  else if constexpr (std::is_same_v<P, const VARIANT*>) return slot.variant;
  else if constexpr (kIsInterface<Pointee>) return static_cast<P>(slot.itf);
  else if constexpr (kIsInterface<std::remove_pointer_t<Pointee>>)
    return slot.pointer ? reinterpret_cast<P>(&slot.itf) : nullptr;
  else return static_cast<P>(slot.pointer);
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

}  // namespace com_internal

// Calls one C++ method with converted arguments.
struct MethodAdapter {
  HRESULT (*call)(void* object, ArgumentSlot* slots);
  std::span<const ParameterShape> shapes;
};

template <auto Method>
constexpr MethodAdapter Adapt() {
  using Adapter = com_internal::AdapterFor<Method>;
  return {&Adapter::Call, Adapter::kShapes};
}

// Invoke for `object`, the interface pointer whose members the adapters name;
// adapters[i] calls description.methods[i].
//
// Checks, in this order: riid is IID_NULL (else DISP_E_UNKNOWNINTERFACE); the DISPID
// is described and wFlags asks for a method call or property get
// (DISP_E_MEMBERNOTFOUND); pDispParams is given (E_INVALIDARG) with no named
// arguments (DISP_E_NONAMEDARGS) and one argument per parameter
// (DISP_E_BADPARAMCOUNT). Then each argument, first parameter first; a refused one
// stops the call with *puArgErr set to its rgvarg index:
// - a VT_ERROR argument holding DISP_E_PARAMNOTFOUND (left out): DISP_E_PARAMNOTOPTIONAL;
// - [in]: a VARIANT of the parameter's type, also by reference (VT_BYREF | type or a
//   VT_BYREF | VT_VARIANT holding it). I4 and UI4 convert into each other when the
//   value fits. Interface pointers may come as VT_UNKNOWN or VT_DISPATCH and are asked
//   for the described IID; a null pointer is passed as null;
// - [out] and [in,out]: exactly VT_BYREF | type (VT_BYREF | VT_VARIANT for VARIANT).
//   A null reference reaches the method as a null pointer, so it reports that itself.
// Anything else: DISP_E_TYPEMISMATCH.
//
// The method's HRESULT is the result, success or failure. An exception does not leave
// Invoke: std::bad_alloc gives E_OUTOFMEMORY, any other DISP_E_EXCEPTION with
// pExcepInfo (when given) cleared but for its scode, E_UNEXPECTED.
// Interface out-values are written back to the caller's slot ([in,out]: replacing,
// and releasing, what it held). A method result goes to pVarResult (when given, it is
// overwritten without being cleared) only on success.
HRESULT DispatchInvoke(const InterfaceDescription& description, std::span<const MethodAdapter> adapters,
                       void* object, DISPID dispIdMember, REFIID riid, WORD wFlags,
                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                       UINT* puArgErr);
