// IDispatch: calls by dispatch identifier with arguments in VARIANTs, as scripting
// clients and event sources make them.
//
// Arguments of Invoke (DISPPARAMS) come in reverse order: rgvarg[cArgs - 1] is the
// first parameter. An [out] or [in,out] parameter is passed by reference: a VARIANT
// of type VT_BYREF | kind whose pointer member (pbstrVal, plVal, pulVal, pboolVal,
// pvarVal, ppunkVal, ppdispVal) names the caller's storage, which the callee writes.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

using DISPID = int32_t;
using LCID = uint32_t;
using WORD = uint16_t;
using LPOLESTR = OLECHAR*;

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
