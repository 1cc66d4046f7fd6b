// The descriptions of IWebBrowser2 and DWebBrowserEvents2, and the adapters that let
// Invoke reach IWebBrowser2's methods.
#include "platform/web/browser/web_browser_dispatch.h"

#include <array>
#include <utility>

#include "platform/com/dispatch_invoke.h"

namespace {

using enum ValueKind;
using enum Direction;

// These four are standard negative or zero DISPIDs, outside the interface's own numbering from 100
// up. DISPID_VALUE marks the default property, which kMethods gives to Name.
constexpr DISPID kDispidRefresh = -550;   // DISPID_REFRESH
constexpr DISPID kDispidHwnd = -515;      // DISPID_HWND
constexpr DISPID kDispidReadyState = -525;  // DISPID_READYSTATE
constexpr DISPID kDispidValue = 0;        // DISPID_VALUE

// Here the address is a plain BSTR, whereas Navigate2 takes it as a VARIANT. That difference is
// why the two methods need separate descriptions and different masks in kAdapters.
constexpr ParameterDescription kNavigate[] = {{"URL", kBstr, kIn},
                                              {"Flags", kVariant, kIn},
                                              {"TargetFrameName", kVariant, kIn},
                                              {"PostData", kVariant, kIn},
                                              {"Headers", kVariant, kIn}};
constexpr ParameterDescription kNavigate2[] = {{"URL", kVariant, kIn},
                                               {"Flags", kVariant, kIn},
                                               {"TargetFrameName", kVariant, kIn},
                                               {"PostData", kVariant, kIn},
                                               {"Headers", kVariant, kIn}};
constexpr ParameterDescription kRefresh2[] = {{"Level", kVariant, kIn}};
// This and the next two arrays are shared by the property puts, each of which takes a single value
// of the kind named.
constexpr ParameterDescription kLongValue[] = {{"Value", kI4, kIn}};
constexpr ParameterDescription kBoolValue[] = {{"Value", kBool, kIn}};
constexpr ParameterDescription kTextValue[] = {{"Value", kBstr, kIn}};
constexpr ParameterDescription kClientToWindow[] = {{"pcx", kI4, kInOut}, {"pcy", kI4, kInOut}};
constexpr ParameterDescription kPutProperty[] = {{"Property", kBstr, kIn}, {"vtValue", kVariant, kIn}};
// The value read is not listed as a parameter: kMethods gives it as the result kind, kVariant. The
// C++ method still has it as a trailing pointer, so its adapter has one shape more than this array
// has entries. QueryStatusWB and its pcmdf work the same way.
constexpr ParameterDescription kGetProperty[] = {{"Property", kBstr, kIn}};
constexpr ParameterDescription kQueryStatusWB[] = {{"cmdID", kI4, kIn}};
// pvaOut is in-out, unlike pvaIn, and so its bit stays clear in the mask that kAdapters uses for
// ExecWB.
constexpr ParameterDescription kExecWB[] = {{"cmdID", kI4, kIn},
                                            {"cmdexecopt", kI4, kIn},
                                            {"pvaIn", kVariant, kIn},
                                            {"pvaOut", kVariant, kInOut}};
constexpr ParameterDescription kShowBrowserBar[] = {
    {"pvaClsid", kVariant, kIn}, {"pvarShow", kVariant, kIn}, {"pvarSize", kVariant, kIn}};

// In vtable order; a property's put shares its get's DISPID and follows it.
constexpr MethodDescription kMethods[] = {
    {"GoBack", 100, {}},
    {"GoForward", 101, {}},
    {"GoHome", 102, {}},
    {"GoSearch", 103, {}},
    {"Navigate", 104, kNavigate},
    {"Refresh", kDispidRefresh, {}},
    {"Refresh2", 105, kRefresh2},
    {"Stop", 106, {}},
    {"Application", 200, {}, kDispatch},
    {"Parent", 201, {}, kDispatch},
    {"Container", 202, {}, kDispatch},
    {"Document", 203, {}, kDispatch},
    {"TopLevelContainer", 204, {}, kBool},
    {"Type", 205, {}, kBstr},
    {"Left", 206, {}, kI4},
    {"Left", 206, kLongValue},
    {"Top", 207, {}, kI4},
    {"Top", 207, kLongValue},
    {"Width", 208, {}, kI4},
    {"Width", 208, kLongValue},
    {"Height", 209, {}, kI4},
    {"Height", 209, kLongValue},
    {"LocationName", 210, {}, kBstr},
    {"LocationURL", 211, {}, kBstr},
    {"Busy", 212, {}, kBool},
    {"Quit", 300, {}},
    {"ClientToWindow", 301, kClientToWindow},
    {"PutProperty", 302, kPutProperty},
    {"GetProperty", 303, kGetProperty, kVariant},
    {"Name", kDispidValue, {}, kBstr},
    // The handle travels as a 32-bit number through Invoke; window handles are small.
    {"HWND", kDispidHwnd, {}, kI4},
    {"FullName", 400, {}, kBstr},
    {"Path", 401, {}, kBstr},
    {"Visible", 402, {}, kBool},
    {"Visible", 402, kBoolValue},
    {"StatusBar", 403, {}, kBool},
    {"StatusBar", 403, kBoolValue},
    {"StatusText", 404, {}, kBstr},
    {"StatusText", 404, kTextValue},
    {"ToolBar", 405, {}, kI4},
    {"ToolBar", 405, kLongValue},
    {"MenuBar", 406, {}, kBool},
    {"MenuBar", 406, kBoolValue},
    {"FullScreen", 407, {}, kBool},
    {"FullScreen", 407, kBoolValue},
    {"Navigate2", 500, kNavigate2},
    {"QueryStatusWB", 501, kQueryStatusWB, kI4},
    {"ExecWB", 502, kExecWB},
    {"ShowBrowserBar", 503, kShowBrowserBar},
    {"ReadyState", kDispidReadyState, {}, kI4},
    {"Offline", 550, {}, kBool},
    {"Offline", 550, kBoolValue},
    {"Silent", 551, {}, kBool},
    {"Silent", 551, kBoolValue},
    {"RegisterAsBrowser", 552, {}, kBool},
    {"RegisterAsBrowser", 552, kBoolValue},
    {"RegisterAsDropTarget", 553, {}, kBool},
    {"RegisterAsDropTarget", 553, kBoolValue},
    {"TheaterMode", 554, {}, kBool},
    {"TheaterMode", 554, kBoolValue},
    {"AddressBar", 555, {}, kBool},
    {"AddressBar", 555, kBoolValue},
    {"Resizable", 556, {}, kBool},
    {"Resizable", 556, kBoolValue},
};

// All but pDisp are in-out because the event passes them by reference; a sink cancels the
// navigation by writing through the last one.
constexpr ParameterDescription kBeforeNavigate2[] = {
    {"pDisp", kDispatch, kIn},        {"URL", kVariant, kInOut},      {"Flags", kVariant, kInOut},
    {"TargetFrameName", kVariant, kInOut}, {"PostData", kVariant, kInOut}, {"Headers", kVariant, kInOut},
    {"Cancel", kBool, kInOut}};
constexpr ParameterDescription kBrowserAndUrl[] = {{"pDisp", kDispatch, kIn}, {"URL", kVariant, kInOut}};
constexpr ParameterDescription kCommandStateChange[] = {{"Command", kI4, kIn}, {"Enable", kBool, kIn}};
constexpr ParameterDescription kTextEvent[] = {{"Text", kBstr, kIn}};
constexpr ParameterDescription kProgressChange[] = {{"Progress", kI4, kIn}, {"ProgressMax", kI4, kIn}};

// The events have no adapter table beside them, since they reach a sink through IDispatch::Invoke
// and there are no C++ methods to call. Their order therefore matches no vtable.
constexpr MethodDescription kEvents[] = {
    {"StatusTextChange", DISPID_STATUSTEXTCHANGE, kTextEvent},
    {"ProgressChange", DISPID_PROGRESSCHANGE, kProgressChange},
    {"CommandStateChange", DISPID_COMMANDSTATECHANGE, kCommandStateChange},
    {"DownloadBegin", DISPID_DOWNLOADBEGIN, {}},
    {"DownloadComplete", DISPID_DOWNLOADCOMPLETE, {}},
    {"TitleChange", DISPID_TITLECHANGE, kTextEvent},
    {"BeforeNavigate2", DISPID_BEFORENAVIGATE2, kBeforeNavigate2},
    {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2, kBrowserAndUrl},
    {"DocumentComplete", DISPID_DOCUMENTCOMPLETE, kBrowserAndUrl},
    {"OnQuit", DISPID_ONQUIT, {}},
};

// Adapters for the methods whose C++ types the generic ones do not read: [in] VARIANT*
// (the customary optional arguments), a VARIANT by value, READYSTATE* and the handle.
template <class P, bool kInVariant>
constexpr ParameterShape LooseShape() {
  // A VARIANT by value and an [in] VARIANT* get the same shape, a plain variant argument, so a
  // caller of Invoke sees no difference. A VARIANT* whose mask bit is clear falls through to the
  // generic shape. READYSTATE has int32_t as its underlying type, which lets its pointer pass as a
  // kI4 output.
  if constexpr (std::is_same_v<P, VARIANT> || (kInVariant && std::is_same_v<P, VARIANT*>))
    return {kVariant, false};
  else if constexpr (std::is_same_v<P, READYSTATE*>)
    return {kI4, true};
  else
    return com_internal::ShapeOf<P>();
}

// Turns a filled slot into the C++ argument. The tests must stay in step with LooseShape, because
// the shape announced there decides which member of the slot is valid here: variant for the first
// two cases, pointer for READYSTATE*.
template <class P, bool kInVariant>
P LooseValue(ArgumentSlot& slot) {
  if constexpr (std::is_same_v<P, VARIANT>)
    return *slot.variant;
  else if constexpr (kInVariant && std::is_same_v<P, VARIANT*>)
    return const_cast<VARIANT*>(slot.variant);
  else if constexpr (std::is_same_v<P, READYSTATE*>)
    return static_cast<READYSTATE*>(slot.pointer);
  else
    return com_internal::SlotValue<P>(slot);
}

// kInMask: bit i set when parameter i is an [in] VARIANT*.
template <auto Method, unsigned kInMask>
struct LooseAdapter;

// Takes the class and the parameter types apart from the method pointer's type. C is the interface
// that declares the method, so &IWebBrowser2::Navigate yields IWebBrowser, not IWebBrowser2.
template <class C, class... P, HRESULT (C::*Method)(P...), unsigned kInMask>
struct LooseAdapter<Method, kInMask> {
  template <size_t... I>
  static constexpr std::array<ParameterShape, sizeof...(P)> Shapes(std::index_sequence<I...>) {
    return {LooseShape<P, ((kInMask >> I) & 1) != 0>()...};
  }
  // Being a static member, the array outlives the call to Loose, and the adapter made there can
  // refer to it.
  static constexpr std::array<ParameterShape, sizeof...(P)> kShapes = Shapes(std::index_sequence_for<P...>{});

  template <size_t... I>
  static HRESULT CallWith(C* object, ArgumentSlot* slots, std::index_sequence<I...>) {
    // slots[i] must hold parameter i in declaration order, although DISPPARAMS carries the
    // arguments reversed.
    return (object->*Method)(LooseValue<P, ((kInMask >> I) & 1) != 0>(slots[I])...);
  }
  static HRESULT Call(void* object, ArgumentSlot* slots) {
    // The cast from void* may name a base interface of the object because the browser interfaces
    // form a single inheritance chain and share one address. A second base class in that chain
    // would break this.
    return CallWith(static_cast<C*>(object), slots, std::index_sequence_for<P...>{});
  }
};

template <auto Method, unsigned kInMask = 0>
constexpr MethodAdapter Loose() {
  using Adapter = LooseAdapter<Method, kInMask>;
  // With the default mask of 0 this still serves a VARIANT by value and READYSTATE*, which are
  // recognised by type alone, as PutProperty and get_ReadyState need.
  return {&Adapter::Call, Adapter::kShapes};
}

constexpr ParameterShape kHwndShape[] = {{kI4, true}};
// get_HWND writes a pointer-sized SHANDLE_PTR, but the slot described as kI4 has room for 32 bits
// only. The handle therefore goes into a local first and is narrowed on the way out. The local
// starts at 0, so the slot gets 0 when the method stores nothing.
HRESULT CallGetHwnd(void* object, ArgumentSlot* slots) {
  SHANDLE_PTR handle = 0;
  HRESULT hr = static_cast<IWebBrowser2*>(object)->get_HWND(&handle);
  *static_cast<int32_t*>(slots[0].pointer) = static_cast<int32_t>(handle);
  return hr;
}

using B = IWebBrowser2;
// Entry i calls the method that entry i of kMethods describes, so both tables must be changed at
// the same position. In a mask the rightmost bit is the first parameter: ExecWB's 0b0100 marks
// only its third, pvaIn.
constexpr MethodAdapter kAdapters[] = {
    Adapt<&B::GoBack>(),
    Adapt<&B::GoForward>(),
    Adapt<&B::GoHome>(),
    Adapt<&B::GoSearch>(),
    Loose<&B::Navigate, 0b11110>(),
    Adapt<&B::Refresh>(),
    Loose<&B::Refresh2, 0b1>(),
    Adapt<&B::Stop>(),
    Adapt<&B::get_Application>(),
    Adapt<&B::get_Parent>(),
    Adapt<&B::get_Container>(),
    Adapt<&B::get_Document>(),
    Adapt<&B::get_TopLevelContainer>(),
    Adapt<&B::get_Type>(),
    Adapt<&B::get_Left>(),
    Adapt<&B::put_Left>(),
    Adapt<&B::get_Top>(),
    Adapt<&B::put_Top>(),
    Adapt<&B::get_Width>(),
    Adapt<&B::put_Width>(),
    Adapt<&B::get_Height>(),
    Adapt<&B::put_Height>(),
    Adapt<&B::get_LocationName>(),
    Adapt<&B::get_LocationURL>(),
    Adapt<&B::get_Busy>(),
    Adapt<&B::Quit>(),
    Adapt<&B::ClientToWindow>(),
    Loose<&B::PutProperty>(),
    Adapt<&B::GetProperty>(),
    Adapt<&B::get_Name>(),
    {&CallGetHwnd, kHwndShape},
    Adapt<&B::get_FullName>(),
    Adapt<&B::get_Path>(),
    Adapt<&B::get_Visible>(),
    Adapt<&B::put_Visible>(),
    Adapt<&B::get_StatusBar>(),
    Adapt<&B::put_StatusBar>(),
    Adapt<&B::get_StatusText>(),
    Adapt<&B::put_StatusText>(),
    Adapt<&B::get_ToolBar>(),
    Adapt<&B::put_ToolBar>(),
    Adapt<&B::get_MenuBar>(),
    Adapt<&B::put_MenuBar>(),
    Adapt<&B::get_FullScreen>(),
    Adapt<&B::put_FullScreen>(),
    Loose<&B::Navigate2, 0b11111>(),
    Adapt<&B::QueryStatusWB>(),
    Loose<&B::ExecWB, 0b0100>(),
    Loose<&B::ShowBrowserBar, 0b111>(),
    Loose<&B::get_ReadyState>(),
    Adapt<&B::get_Offline>(),
    Adapt<&B::put_Offline>(),
    Adapt<&B::get_Silent>(),
    Adapt<&B::put_Silent>(),
    Adapt<&B::get_RegisterAsBrowser>(),
    Adapt<&B::put_RegisterAsBrowser>(),
    Adapt<&B::get_RegisterAsDropTarget>(),
    Adapt<&B::put_RegisterAsDropTarget>(),
    Adapt<&B::get_TheaterMode>(),
    Adapt<&B::put_TheaterMode>(),
    Adapt<&B::get_AddressBar>(),
    Adapt<&B::put_AddressBar>(),
    Adapt<&B::get_Resizable>(),
    Adapt<&B::put_Resizable>(),
};
// Compares the lengths only: a forgotten entry stops the build, but two swapped entries do not.
static_assert(std::size(kAdapters) == std::size(kMethods));

}  // namespace

const InterfaceDescription kWebBrowser2Description{"IWebBrowser2", IWebBrowser2::kIid, kMethods};
// kDispatchOnly matches the interface itself, which declares no methods beyond those of IDispatch.
const InterfaceDescription kWebBrowserEvents2Description{"DWebBrowserEvents2", DWebBrowserEvents2::kIid, kEvents,
                                                         InterfaceKind::kDispatchOnly};

// The description and the adapters go in as a pair, matched by index. wFlags is needed to tell a
// read from a write, since both share one DISPID: 402 with DISPATCH_PROPERTYGET reads Visible, and
// with DISPATCH_PROPERTYPUT sets it.
HRESULT InvokeWebBrowser2(IWebBrowser2* browser, DISPID dispIdMember, REFIID riid, WORD wFlags,
                          DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  return DispatchInvoke(kWebBrowser2Description, kAdapters, browser, dispIdMember, riid, wFlags, pDispParams,
                        pVarResult, pExcepInfo, puArgErr);
}
