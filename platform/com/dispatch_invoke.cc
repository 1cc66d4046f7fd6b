/*
 * Turns an IDispatch::Invoke call into a call of a C++ member function. InvokeAdapter looks up the
 * described method, checks that its adapter has the same shape, converts each VARIANT into an
 * ArgumentSlot, runs the adapter and then hands interface out-values and the result back to the
 * caller. Slots owns the references taken on the way, so a refused argument, a failing method and
 * an exception all release them by the same route. DispatchInvoke wraps this and turns exceptions
 * into HRESULTs.
 */
#include "platform/com/dispatch_invoke.h"

#include <limits>
#include <new>
#include <vector>

namespace {

bool IsInterface(ValueKind kind) { return kind == ValueKind::kUnknown || kind == ValueKind::kDispatch; }

// ShapeOf reports kUnknown for any interface pointer, so kDispatch must be folded into it before
// the two are compared.
ParameterShape ExpectedShape(ValueKind kind, bool by_pointer) {
  return {IsInterface(kind) ? ValueKind::kUnknown : kind, by_pointer};
}

bool Fits(ParameterShape shape, ParameterShape expected) {
  return shape.kind == expected.kind && shape.by_pointer == expected.by_pointer;
}

// Whether the adapter's C++ parameters are those the description gives the method.
bool AdapterFits(const MethodDescription& method, const MethodAdapter& adapter) {
  // A result is one more C++ parameter at the end, taken by pointer: two described parameters and
  // a result need three shapes.
  size_t count = method.parameters.size() + (method.result == ValueKind::kNone ? 0 : 1);
  if (adapter.shapes.size() != count) return false;
  for (size_t i = 0; i < method.parameters.size(); ++i) {
    const ParameterDescription& p = method.parameters[i];
    if (!Fits(adapter.shapes[i], ExpectedShape(p.kind, p.direction != Direction::kIn))) return false;
  }
  // With a result the count is at least 1, so back() has an element to return.
  return method.result == ValueKind::kNone || Fits(adapter.shapes.back(), ExpectedShape(method.result, true));
}

VARTYPE VarTypeOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::kBstr: return VT_BSTR;
    case ValueKind::kI4: return VT_I4;
    case ValueKind::kUI4: return VT_UI4;
    case ValueKind::kBool: return VT_BOOL;
    case ValueKind::kVariant: return VT_VARIANT;
    case ValueKind::kUnknown: return VT_UNKNOWN;
    case ValueKind::kDispatch: return VT_DISPATCH;
    case ValueKind::kNone: break;
  }
  return VT_EMPTY;
}

// The IID given in the description wins; without one the kind decides.
const IID& InterfaceWanted(ValueKind kind, const IID* iid) {
  if (iid != nullptr) return *iid;
  return kind == ValueKind::kDispatch ? IID_IDispatch : IID_IUnknown;
}

HRESULT ConvertIn(const ParameterDescription& p, const VARIANT& arg, ArgumentSlot& slot) {
  // From here on `v` may be the variant that `arg` refers to, so the type checks see the inner
  // type.
  const VARIANT& v = *Unwrap(&arg);
  bool byref = (v.vt & VT_BYREF) != 0;
  VARTYPE vt = v.vt & ~VT_BYREF;
  // A reference with no storage behind it carries no value.
  if (byref && v.pbstrVal == nullptr) return DISP_E_TYPEMISMATCH;
  switch (p.kind) {
    case ValueKind::kBstr:
      if (vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
      // The slot only borrows the string. Slots does not free `bstr`, so an [in] string stays the
      // caller's.
      slot.bstr = byref ? *v.pbstrVal : v.bstrVal;
      return S_OK;
    case ValueKind::kI4:
    case ValueKind::kUI4: {
      if (vt != VT_I4 && vt != VT_UI4) return DISP_E_TYPEMISMATCH;
      // Signed and unsigned members share their bits, so one read serves both types: an I4 of -1
      // arrives as 0xFFFFFFFF, and `is_signed` remembers what it meant.
      uint32_t bits = byref ? *v.pulVal : v.ulVal;
      bool is_signed = vt == VT_I4;
      if (p.kind == ValueKind::kI4) {
        // UI4 0x7FFFFFFF still fits; 0x80000000 would turn negative and is refused.
        if (!is_signed && bits > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
          return DISP_E_TYPEMISMATCH;
        slot.i4 = static_cast<int32_t>(bits);
      } else {
        // An I4 of -1 would otherwise reach the method as 4294967295.
        if (is_signed && static_cast<int32_t>(bits) < 0) return DISP_E_TYPEMISMATCH;
        slot.ui4 = bits;
      }
      return S_OK;
    }
    case ValueKind::kBool:
      if (vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
      slot.boolean = byref ? *v.pboolVal : v.boolVal;
      return S_OK;
    case ValueKind::kVariant:
      // Any type is accepted, and the method reads the caller's variant itself, not a copy.
      slot.variant = &v;
      return S_OK;
    case ValueKind::kUnknown:
    case ValueKind::kDispatch: {
      if (vt != VT_UNKNOWN && vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
      IUnknown* given = vt == VT_UNKNOWN ? (byref ? *v.ppunkVal : v.punkVal)
                                         : (byref ? *v.ppdispVal : v.pdispVal);
      // `itf` stays null, and the method gets a null pointer.
      if (given == nullptr) return S_OK;
      // On success the slot holds a reference of its own, which ~Slots releases after the call.
      return FAILED(given->QueryInterface(InterfaceWanted(p.kind, p.iid), &slot.itf)) ? DISP_E_TYPEMISMATCH
                                                                                     : S_OK;
    }
    case ValueKind::kNone: break;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ConvertOut(const ParameterDescription& p, const VARIANT& arg, ArgumentSlot& slot) {
  // No conversion is possible here, because the method writes straight into the caller's storage:
  // a UI4 reference for an I4 parameter is refused although an [in] value might fit.
  if (arg.vt != (VT_BYREF | VarTypeOf(p.kind))) return DISP_E_TYPEMISMATCH;
  slot.pointer = arg.pbstrVal;  // every by-reference member shares this storage
  // An [out] interface slot may hold anything before the call, so its old value is not looked at.
  if (!IsInterface(p.kind) || p.direction == Direction::kOut || slot.pointer == nullptr) return S_OK;
  // [in,out] interface: the method sees the old value as the described interface.
  IUnknown* old = *static_cast<IUnknown**>(slot.pointer);
  if (old == nullptr) return S_OK;
  // This reference is separate from the caller's, which stays in place until InvokeAdapter writes
  // the new value back.
  return FAILED(old->QueryInterface(InterfaceWanted(p.kind, p.iid), &slot.itf)) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Lets the method write its result into the slot instead of pVarResult, so a failed call leaves
// the caller's variant untouched. For interfaces SlotValue only tests `pointer` for null and
// passes the address of `itf`.
void PointAtOwnStorage(ValueKind kind, ArgumentSlot& slot) {
  switch (kind) {
    case ValueKind::kBstr: slot.pointer = &slot.bstr; break;
    case ValueKind::kI4: slot.pointer = &slot.i4; break;
    case ValueKind::kUI4: slot.pointer = &slot.ui4; break;
    case ValueKind::kBool: slot.pointer = &slot.boolean; break;
    case ValueKind::kVariant: slot.pointer = &slot.value; break;
    case ValueKind::kUnknown:
    case ValueKind::kDispatch: slot.pointer = &slot.itf; break;
    case ValueKind::kNone: break;
  }
}

// Moves a method's result into `out`.
void StoreResult(ValueKind kind, ArgumentSlot& slot, VARIANT* out) {
  VariantInit(out);
  out->vt = VarTypeOf(kind);
  switch (kind) {
    // Ownership moves to `out`; emptying the slot keeps the string from having two owners.
    case ValueKind::kBstr: out->bstrVal = std::exchange(slot.bstr, nullptr); break;
    case ValueKind::kI4: out->lVal = slot.i4; break;
    case ValueKind::kUI4: out->ulVal = slot.ui4; break;
    case ValueKind::kBool: out->boolVal = slot.boolean; break;
    case ValueKind::kVariant:
      *out = slot.value;
      // The assignment copied the variant bit by bit. Without this reset, VariantClear in ~Slots
      // would free what `out` now owns.
      VariantInit(&slot.value);
      break;
    case ValueKind::kUnknown:
    // punkVal and pdispVal occupy the same union storage, so this also serves VT_DISPATCH.
    case ValueKind::kDispatch: out->punkVal = static_cast<IUnknown*>(std::exchange(slot.itf, nullptr)); break;
    case ValueKind::kNone: break;
  }
}

// Owns the references and values that a call's slots still hold.
class Slots {
 public:
  // The vector gets its full size at once and does not grow, because slots hold pointers into
  // themselves.
  explicit Slots(size_t count) : slots_(count) {}
  ~Slots() {
    for (ArgumentSlot& slot : slots_) {
      if (slot.itf != nullptr) static_cast<IUnknown*>(slot.itf)->Release();
      VariantClear(&slot.value);
    }
  }
  ArgumentSlot& operator[](size_t i) { return slots_[i]; }
  ArgumentSlot* data() { return slots_.data(); }

 private:
  std::vector<ArgumentSlot> slots_;
};

HRESULT InvokeAdapter(const InterfaceDescription& description, std::span<const MethodAdapter> adapters,
                      void* object, DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, UINT* puArgErr) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  const MethodDescription* method = FindMethod(description, dispIdMember);
  if (method == nullptr || (wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0)
    return DISP_E_MEMBERNOTFOUND;
  // Relies on FindMethod returning a pointer into description.methods, whose order the adapters
  // share.
  size_t index = method - description.methods.data();
  if (adapters.size() != description.methods.size() || !AdapterFits(*method, adapters[index]))
    return E_UNEXPECTED;
  if (pDispParams == nullptr) return E_INVALIDARG;
  if (pDispParams->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  const auto& parameters = method->parameters;
  if (pDispParams->cArgs != parameters.size()) return DISP_E_BADPARAMCOUNT;

  bool has_result = method->result != ValueKind::kNone;
  Slots slots(parameters.size() + (has_result ? 1 : 0));
  for (size_t i = 0; i < parameters.size(); ++i) {
    // rgvarg runs backwards: of three arguments, parameter 0 is at position 2 and parameter 2 at
    // position 0.
    UINT position = pDispParams->cArgs - 1 - static_cast<UINT>(i);
    const VARIANT& arg = pDispParams->rgvarg[position];
    const ParameterDescription& p = parameters[i];
    HRESULT hr = DISP_E_PARAMNOTOPTIONAL;
    if (arg.vt != VT_ERROR || arg.scode != DISP_E_PARAMNOTFOUND)
      hr = p.direction == Direction::kIn ? ConvertIn(p, arg, slots[i]) : ConvertOut(p, arg, slots[i]);
    if (FAILED(hr)) {
      if (puArgErr != nullptr) *puArgErr = position;
      // Interfaces already converted for earlier parameters are released as `slots` goes out of
      // scope.
      return hr;
    }
  }
  if (has_result) PointAtOwnStorage(method->result, slots[parameters.size()]);

  HRESULT hr = adapters[index].call(object, slots.data());

  // Runs whether or not the method succeeded. An [out] slot the method left alone becomes null. An
  // untouched [in,out] value gets back the reference taken in ConvertOut and loses the old one, so
  // its count ends where it began.
  for (size_t i = 0; i < parameters.size(); ++i) {
    ArgumentSlot& slot = slots[i];
    if (!IsInterface(parameters[i].kind) || parameters[i].direction == Direction::kIn || slot.pointer == nullptr)
      continue;
    auto* target = static_cast<IUnknown**>(slot.pointer);
    IUnknown* old = *target;
    *target = static_cast<IUnknown*>(std::exchange(slot.itf, nullptr));
    // Released only after the new value is stored. If both are the same object, the reference just
    // stored keeps it alive.
    if (parameters[i].direction == Direction::kInOut && old != nullptr) old->Release();
  }
  if (has_result) {
    ArgumentSlot& result = slots[parameters.size()];
    if (SUCCEEDED(hr) && pVarResult != nullptr)
      StoreResult(method->result, result, pVarResult);
    else if (method->result == ValueKind::kBstr)
      SysFreeString(std::exchange(result.bstr, nullptr));  // the other kinds go with `slots`
  }
  return hr;
}

}  // namespace

HRESULT DispatchInvoke(const InterfaceDescription& description, std::span<const MethodAdapter> adapters,
                       void* object, DISPID dispIdMember, REFIID riid, WORD wFlags,
                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                       UINT* puArgErr) {
  try {
    return InvokeAdapter(description, adapters, object, dispIdMember, riid, wFlags, pDispParams, pVarResult,
                         puArgErr);
  } catch (const std::bad_alloc&) {
    // pExcepInfo is left as it was here. The exception may come from the method or from allocating
    // the slots.
    return E_OUTOFMEMORY;
  } catch (...) {
    if (pExcepInfo != nullptr) {
      *pExcepInfo = EXCEPINFO{};
      pExcepInfo->scode = E_UNEXPECTED;
    }
    return DISP_E_EXCEPTION;
  }
}
