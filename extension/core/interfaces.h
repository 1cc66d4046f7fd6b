// The extension's automation interfaces, their descriptions and the type library that
// holds them. The descriptions serve IDispatch::Invoke and registration alike.
//
// IBHOTavisko is the helper object's own interface. Its methods carry the dispatch
// identifiers of the browser's DWebBrowserEvents2 events, so the helper object is its
// own event sink: the browser's Invoke with an event's identifier lands in the method
// of that name. The other three interfaces have no methods of their own.
#pragma once

#include <cstdint>

#include "extension/core/module_ids.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_invoke.h"
#include "platform/com/interface_description.h"
#include "platform/com/type_library.h"

// The declaration order fixes the vtable slots, and kBHOTaviskoMethods and kBHOTaviskoAdapters
// list the methods in the same order. A method added, removed or moved here must change in both
// tables too, since an adapter is paired with its description by index alone.
struct IBHOTavisko : IDispatch {
  static constexpr IID kIid = IID_IBHOTavisko;
  using Base = IDispatch;

  virtual HRESULT CommandStateChange(int32_t command, VARIANT_BOOL enable) = 0;
  // Slots do not follow the identifiers: DownloadBegin is the second method with 106,
  // DownloadComplete the third with 104.
  virtual HRESULT DownloadBegin() = 0;
  virtual HRESULT DownloadComplete() = 0;
  // Strings and flags come by value here, post_data and cancel by reference. Storing VARIANT_TRUE
  // in *cancel asks the browser to stop the navigation.
  virtual HRESULT BeforeNavigate(BSTR url, int32_t flags, BSTR target_frame, VARIANT* post_data, BSTR headers,
                                 VARIANT_BOOL* cancel) = 0;
  // Unlike in BeforeNavigate, everything between browser and cancel arrives as a VARIANT by
  // reference, so an implementation must look at vt before it reads a value: the URL is a BSTR
  // inside the VARIANT that url points at.
  virtual HRESULT BeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT* flags, VARIANT* target_frame,
                                  VARIANT* post_data, VARIANT* headers, VARIANT_BOOL* cancel) = 0;
  virtual HRESULT NavigateComplete2(IDispatch* browser, VARIANT* url) = 0;
  virtual HRESULT DocumentComplete(IDispatch* browser, VARIANT* url) = 0;
  virtual HRESULT OnQuit() = 0;
  virtual HRESULT NavigateError(IDispatch* browser, VARIANT* url, VARIANT* target_frame, VARIANT* status_code,
                                VARIANT_BOOL* cancel) = 0;
  virtual HRESULT StatusTextChange(BSTR text) = 0;
  // By the COM rules, an implementation that stores an object in *new_browser hands over a
  // reference, which the caller releases.
  virtual HRESULT NewWindow2(IDispatch** new_browser, VARIANT_BOOL* cancel) = 0;
  // VARIANT_TRUE is -1, not 1, so compare the flag with VARIANT_FALSE.
  virtual HRESULT OnFullScreen(VARIANT_BOOL full_screen) = 0;
  virtual HRESULT OnTheaterMode(VARIANT_BOOL theater_mode) = 0;
  virtual HRESULT OnMenuBar(VARIANT_BOOL menu_bar) = 0;
  virtual HRESULT OnToolBar(VARIANT_BOOL tool_bar) = 0;
  virtual HRESULT OnVisible(VARIANT_BOOL visible) = 0;
  virtual HRESULT TitleChange(BSTR text) = 0;
  virtual HRESULT PropertyChange(BSTR property) = 0;
};

// Derived from IUnknown; the options object is reached through IOleCommandTarget.
struct IBHOTaviskoOptions : IUnknown {
  static constexpr IID kIid = IID_IBHOTaviskoOptions;
  using Base = IUnknown;
};

struct ITBARTavisko : IDispatch {
  static constexpr IID kIid = IID_ITBARTavisko;
  using Base = IDispatch;
};

struct IVBANDTavisko : IDispatch {
  static constexpr IID kIid = IID_IVBANDTavisko;
  using Base = IDispatch;
};

namespace tavisko_interfaces {

using enum ValueKind;
using enum Direction;

// By-reference arguments are [in,out], as the browser passes them (VT_BYREF).
constexpr ParameterDescription kCommandStateChange[] = {{"Command", kI4, kIn}, {"Enable", kBool, kIn}};
// Listed first parameter first, although DISPPARAMS holds the arguments last first: with six
// parameters, URL is rgvarg[5] and Cancel is rgvarg[0].
constexpr ParameterDescription kBeforeNavigate[] = {
    {"URL", kBstr, kIn},          {"Flags", kI4, kIn},     {"TargetFrameName", kBstr, kIn},
    {"PostData", kVariant, kInOut}, {"Headers", kBstr, kIn}, {"Cancel", kBool, kInOut}};
// Kind and direction together must match the C++ parameter: kVariant with kInOut stands for
// VARIANT*, kBool with kInOut for VARIANT_BOOL*, while kDispatch with kIn is a plain IDispatch*.
constexpr ParameterDescription kBeforeNavigate2[] = {
    {"pDisp", kDispatch, kIn},          {"URL", kVariant, kInOut},      {"Flags", kVariant, kInOut},
    {"TargetFrameName", kVariant, kInOut}, {"PostData", kVariant, kInOut}, {"Headers", kVariant, kInOut},
    {"Cancel", kBool, kInOut}};
// Shared by NavigateComplete2 and DocumentComplete, so a change here alters both.
constexpr ParameterDescription kBrowserAndUrl[] = {{"pDisp", kDispatch, kIn}, {"URL", kVariant, kInOut}};
constexpr ParameterDescription kNavigateError[] = {{"pDisp", kDispatch, kIn},
                                                   {"URL", kVariant, kInOut},
                                                   {"TargetFrameName", kVariant, kInOut},
                                                   {"StatusCode", kVariant, kInOut},
                                                   {"Cancel", kBool, kInOut}};
// Serves StatusTextChange and TitleChange alike.
constexpr ParameterDescription kText[] = {{"Text", kBstr, kIn}};
// With kInOut, kDispatch stands for IDispatch**, the place where an implementation can return a
// new browser object.
constexpr ParameterDescription kNewWindow2[] = {{"ppDisp", kDispatch, kInOut}, {"Cancel", kBool, kInOut}};
// Shared by the five methods that take a single VARIANT_BOOL, from OnFullScreen to OnVisible in
// the table.
constexpr ParameterDescription kFlag[] = {{"Value", kBool, kIn}};
constexpr ParameterDescription kProperty[] = {{"szProperty", kBstr, kIn}};

// In slot order.
constexpr MethodDescription kBHOTaviskoMethods[] = {
    {"CommandStateChange", 105, kCommandStateChange},
    {"DownloadBegin", 106, {}},
    {"DownloadComplete", 104, {}},
    {"BeforeNavigate", 100, kBeforeNavigate},
    {"BeforeNavigate2", 250, kBeforeNavigate2},
    {"NavigateComplete2", 252, kBrowserAndUrl},
    {"DocumentComplete", 259, kBrowserAndUrl},
    {"OnQuit", 253, {}},
    {"NavigateError", 271, kNavigateError},
    {"StatusTextChange", 102, kText},
    {"NewWindow2", 251, kNewWindow2},
    {"OnFullScreen", 258, kFlag},
    {"OnTheaterMode", 260, kFlag},
    {"OnMenuBar", 256, kFlag},
    {"OnToolBar", 255, kFlag},
    {"OnVisible", 254, kFlag},
    {"TitleChange", 113, kText},
    {"PropertyChange", 112, kProperty},
};

}  // namespace tavisko_interfaces

// Ties the method table to the interface's name and IID. Invoke finds an event's identifier here
// and calls the adapter of the same index: 259 is at index 6, and adapter 6 calls
// DocumentComplete.
inline constexpr InterfaceDescription kBHOTaviskoDescription{"IBHOTavisko", IID_IBHOTavisko,
                                                             tavisko_interfaces::kBHOTaviskoMethods};
// For the helper object's Invoke: adapter i calls method i of the description.
inline constexpr MethodAdapter kBHOTaviskoAdapters[] = {
    Adapt<&IBHOTavisko::CommandStateChange>(), Adapt<&IBHOTavisko::DownloadBegin>(),
    Adapt<&IBHOTavisko::DownloadComplete>(),   Adapt<&IBHOTavisko::BeforeNavigate>(),
    Adapt<&IBHOTavisko::BeforeNavigate2>(),    Adapt<&IBHOTavisko::NavigateComplete2>(),
    Adapt<&IBHOTavisko::DocumentComplete>(),   Adapt<&IBHOTavisko::OnQuit>(),
    Adapt<&IBHOTavisko::NavigateError>(),      Adapt<&IBHOTavisko::StatusTextChange>(),
    Adapt<&IBHOTavisko::NewWindow2>(),         Adapt<&IBHOTavisko::OnFullScreen>(),
    Adapt<&IBHOTavisko::OnTheaterMode>(),      Adapt<&IBHOTavisko::OnMenuBar>(),
    Adapt<&IBHOTavisko::OnToolBar>(),          Adapt<&IBHOTavisko::OnVisible>(),
    Adapt<&IBHOTavisko::TitleChange>(),        Adapt<&IBHOTavisko::PropertyChange>(),
};

// The empty list means that the interface adds no methods to its base.
inline constexpr InterfaceDescription kBHOTaviskoOptionsDescription{"IBHOTaviskoOptions", IID_IBHOTaviskoOptions, {}};
inline constexpr InterfaceDescription kTBARTaviskoDescription{"ITBARTavisko", IID_ITBARTavisko, {}};
inline constexpr InterfaceDescription kVBANDTaviskoDescription{"IVBANDTavisko", IID_IVBANDTavisko, {}};

// Holds addresses, so the descriptions must last as long as the library's description; as
// namespace-scope constants they last for the whole program.
inline constexpr const InterfaceDescription* kTaviskoInterfaces[] = {
    &kBHOTaviskoDescription, &kBHOTaviskoOptionsDescription, &kTBARTaviskoDescription, &kVBANDTaviskoDescription};
inline constexpr TypeLibraryDescription kTaviskoTypeLibrary{"TAVISKOLib", LIBID_TAVISKOLib, 1, 0, kTaviskoInterfaces};
