// The one description of an automation interface: its name, IID and methods, each with
// its DISPID, parameters and result. Dispatch (dispatch_invoke.h), type information
// (type_info.h), type-library registration (type_library.h) and cross-process calls
// all read the same table, so it is plain constant data that anyone can walk.
//
// A description is written once beside the interface, as constexpr arrays:
//
//   constexpr ParameterDescription kRenameParams[] = {
//       {"name", ValueKind::kBstr, Direction::kIn},
//       {"old", ValueKind::kBstr, Direction::kOut}};
//   constexpr MethodDescription kThingMethods[] = {{"Rename", 1, kRenameParams}};
//   constexpr InterfaceDescription kThingDescription{"IThing", IThing::kIid, kThingMethods};
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

// The kind of a parameter or result, with the C++ type a method sees for it:
//   kind        [in]                 [out] and [in,out]
//   kBstr       BSTR                 BSTR*
//   kI4         int32_t              int32_t*
//   kUI4        uint32_t             uint32_t*
//   kBool       VARIANT_BOOL         VARIANT_BOOL*
//   kVariant    const VARIANT*       VARIANT*
//   kUnknown    I* (an IUnknown)     I**
//   kDispatch   I* (an IDispatch)    I**
// In a VARIANT these are VT_BSTR, VT_I4, VT_UI4, VT_BOOL, any type, VT_UNKNOWN and
// VT_DISPATCH, with VT_BYREF for [out] and [in,out].
enum class ValueKind : uint8_t {
  kNone,  // only as a method's result: the method returns nothing but its HRESULT
  kBstr,
  kI4,
  kUI4,
  kBool,
  kVariant,
  kUnknown,
  kDispatch,
};

// Ownership follows automation: an [in] value stays the caller's; an [out] slot is
// written without looking at what it held; an [in,out] slot's old value is the
// callee's to free or release when it writes a new one.
enum class Direction : uint8_t { kIn, kOut, kInOut };

struct ParameterDescription {
  std::string_view name;
  ValueKind kind;
  Direction direction;
  // For kUnknown and kDispatch: the interface the method expects (null: any
  // IUnknown or IDispatch). An argument is asked for it with QueryInterface.
  const IID* iid = nullptr;
};

struct MethodDescription {
  std::string_view name;
  DISPID dispid;
  // In declaration order (the order of the C++ method's parameters).
  std::span<const ParameterDescription> parameters;
  // The value Invoke gives back in pVarResult. Not kNone: the C++ method takes one
  // more parameter after those above, an [out] pointer of this kind (the retval).
  ValueKind result = ValueKind::kNone;
  // For an interface result: the interface handed out (null: IUnknown or IDispatch).
  const IID* result_iid = nullptr;
};

enum class InterfaceKind : uint8_t {
  // Methods are virtual functions after the seven of IDispatch, in table order, and
  // are also reached through Invoke.
  kDual,
  // Methods exist only as DISPIDs reached through Invoke (event interfaces).
  kDispatchOnly,
};

struct InterfaceDescription {
  std::string_view name;
  IID iid;
  // In vtable order for a dual interface.
  std::span<const MethodDescription> methods;
  InterfaceKind kind = InterfaceKind::kDual;
};

// The method with this DISPID, or null.
inline const MethodDescription* FindMethod(const InterfaceDescription& description, DISPID dispid) {
  for (const MethodDescription& method : description.methods) {
    if (method.dispid == dispid) return &method;
  }
  return nullptr;
}
