// IDispatch: calls by dispatch identifier with arguments in VARIANTs, as scripting
// clients and event sources make them.
//
// Arguments of Invoke (DISPPARAMS) come in reverse order: rgvarg[cArgs - 1] is the
// first parameter. An [out] or [in,out] parameter is passed by reference: a VARIANT
// of type VT_BYREF | kind whose pointer member (pbstrVal, plVal, pulVal, pboolVal,
// pvarVal, ppunkVal, ppdispVal) names the caller's storage, which the callee writes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/basic_types.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

using DISPID = int32_t;
using LCID = uint32_t;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr DISPID DISPID_UNKNOWN = -1;

// Invoke's wFlags.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
// The name of a property put's value among the arguments.
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
// A VT_ERROR argument with this code stands for an argument the caller left out.
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000F);

struct DISPPARAMS {
  VARIANT* rgvarg;             // the arguments, last one first
  DISPID* rgdispidNamedArgs;   // identifiers of the first cNamedArgs entries of rgvarg
  UINT cArgs;
  UINT cNamedArgs;
};

// What a failing call can tell about its failure. Strings belong to the receiver.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  HRESULT scode;
};

struct ITypeInfo;

struct IDispatch : IUnknown {
  static constexpr IID kIid = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;

  // 1 when GetTypeInfo can describe the interface, else 0.
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  // rgszNames[0] is a member name, the others names of its parameters; rgDispId gets
  // the member's DISPID and each parameter's position.
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  // riid must be IID_NULL. pVarResult (optional) receives the member's result;
  // puArgErr (optional) the rgvarg index of the argument that was refused.
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;
};

inline constexpr const IID& IID_IDispatch = IDispatch::kIid;

// The arguments of one IDispatch::Invoke, added first parameter first and handed out as
// DISPPARAMS wants them, last parameter first:
//
//   DispatchArguments args;
//   args.Add(Variant("name")).AddReference(&count);
//   object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Get(), ...);
//
// The builder owns the values given to Add and frees them when it goes; borrowed values
// and the storage of by-reference arguments stay their owners'. One thread at a time.
class DispatchArguments {
 public:
  DispatchArguments() = default;
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;
  ~DispatchArguments();

  // The next argument, which the builder now owns.
  DispatchArguments& Add(Variant value);
  // The next argument as it stands, shallow: the builder never frees what it holds (a
  // string or an interface pointer lent for the call), which must outlive the call.
  DispatchArguments& AddBorrowed(const VARIANT& value);
  // The next argument by reference to the caller's storage (see ReferenceTo), which
  // the callee may replace.
  template <class T>
  DispatchArguments& AddReference(T* storage) {
    return AddBorrowed(ReferenceTo(storage));
  }
  // Makes these a property put's arguments: the last argument, the value, is named
  // DISPID_PROPERTYPUT. Without an argument there is nothing to name and nothing changes.
  DispatchArguments& NamePropertyPut();

  UINT Count() const { return static_cast<UINT>(values_.size()); }
  // The arguments for Invoke, last first, with the put's name when there is one. Valid
  // until the builder changes or goes; the callee may write the by-reference targets
  // and, as Invoke allows, the values themselves, which the builder frees.
  DISPPARAMS* Get();

 private:
  void MakeRoom();

  std::vector<VARIANT> values_;  // last argument first
  std::vector<bool> owned_;      // beside values_
  bool named_put_ = false;
  DISPID put_name_ = DISPID_PROPERTYPUT;
  DISPPARAMS params_{};
};
