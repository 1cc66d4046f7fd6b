// Type information served from an interface description: what IDispatch's
// GetTypeInfo and GetIDsOfNames answer for an object described by a table.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/interface_description.h"
#include "platform/com/safearray.h"  // DISP_E_BADINDEX
#include "platform/com/unknown.h"

// This layer's type information object. It describes one interface, and hands out
// the description itself to those that walk it (cross-process calls).
struct ITypeInfo : IUnknown {
  static constexpr IID kIid = {0xE6606B13, 0x6F89, 0x458F, {0x9A, 0xF9, 0xDB, 0x5A, 0x9D, 0xD1, 0x4B, 0x7E}};
  using Base = IUnknown;

  // As IDispatch::GetIDsOfNames.
  virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* pMemId) = 0;
  virtual const InterfaceDescription& GetDescription() = 0;
};

// A type information object for `description`, which must outlive it (descriptions
// are static tables).
ComPtr<ITypeInfo> MakeTypeInfo(const InterfaceDescription& description);

// GetIDsOfNames from a description. Names compare case-insensitively (ASCII letters).
// rgszNames[0] names a method, which gives its DISPID; the names after it name that
// method's parameters, which give their positions (0 for the first). A name that is
// not found gets DISPID_UNKNOWN and makes the result DISP_E_UNKNOWNNAME; the other
// names are still looked up. An unknown method name makes every entry DISPID_UNKNOWN.
HRESULT DescribedIDsOfNames(const InterfaceDescription& description, LPOLESTR* rgszNames,
                            UINT cNames, DISPID* rgDispId);

// GetTypeInfo from a description: index 0 gives a new type information object,
// another index DISP_E_BADINDEX, a null out pointer E_POINTER.
HRESULT DescribedTypeInfo(const InterfaceDescription& description, UINT iTInfo, ITypeInfo** ppTInfo);
