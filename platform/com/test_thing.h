// A small automation object for the tests of this layer: the interface ITestThing,
// its event interface ITestEvents, their descriptions and an implementation. The test
// module (test_module.cc) serves the same class from a shared library.
#pragma once

#include <string>

#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_invoke.h"
#include "platform/com/interface_description.h"
#include "platform/com/type_info.h"

// The methods between them use in, out and in-out parameters, strings, integers and interface
// pointers, plus one returned value. Callers and the shared library are built separately and meet
// through the virtual table, so reordering or inserting a method means rebuilding both sides.
// Strings and references handed out belong to the caller.
struct ITestThing : IDispatch {
  static constexpr IID kIid = {0x49436A91, 0x5D24, 0x41C5, {0x96, 0x6C, 0xB9, 0x9C, 0x32, 0x1B, 0x7E, 0xD6}};
  using Base = IDispatch;
  // *copy = a copy of text (null for null).
  virtual HRESULT Echo(BSTR text, BSTR* copy) = 0;
  // *text = *text + suffix; the old string is freed.
  virtual HRESULT Append(BSTR suffix, BSTR* text) = 0;
  // *value *= factor; *calls = how many times Scale has been called.
  virtual HRESULT Scale(int32_t factor, int32_t* value, uint32_t* calls) = 0;
  // *held = other (with a reference), releasing what *held was.
  virtual HRESULT Pair(ITestThing* other, ITestThing** held) = 0;
  // *copy = a new thing named after this one.
  virtual HRESULT Clone(ITestThing** copy) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  // Fires ITestEvents::Changed on every sink.
  virtual HRESULT Fire() = 0;
};

// Adds no methods to IDispatch: a sink is told of an event by its DISPID, and the description
// marks the interface as kDispatchOnly.
struct ITestEvents : IDispatch {
  static constexpr IID kIid = {0xFF073B4F, 0x5219, 0x47E6, {0xB2, 0x38, 0x57, 0x2F, 0xFD, 0x9C, 0xA1, 0xC5}};
  using Base = IDispatch;
};

constexpr CLSID CLSID_TestThing = {0xE89DED34, 0x9CD5, 0x4CFF, {0xBA, 0x01, 0xF0, 0xAE, 0xC7, 0x69, 0x35, 0x4E}};
// Shared by the event table and by Fire, so the number that is fired and the one that is described
// stay the same.
constexpr DISPID DISPID_TestChanged = 1;

namespace test_thing {

using enum ValueKind;
using enum Direction;

// Entries follow the C++ parameter order, and their positions are what a name lookup returns:
// "text" is 0 and "copy" is 1.
constexpr ParameterDescription kEcho[] = {{"text", kBstr, kIn}, {"copy", kBstr, kOut}};
constexpr ParameterDescription kAppend[] = {{"suffix", kBstr, kIn}, {"text", kBstr, kInOut}};
constexpr ParameterDescription kScale[] = {{"factor", kI4, kIn}, {"value", kI4, kInOut}, {"calls", kUI4, kOut}};
// An interface parameter also carries the address of the IID it is declared with.
constexpr ParameterDescription kPair[] = {{"other", kDispatch, kIn, &ITestThing::kIid},
                                          {"held", kDispatch, kInOut, &ITestThing::kIid}};
constexpr ParameterDescription kClone[] = {{"copy", kDispatch, kOut, &ITestThing::kIid}};

// DISPID 7 is left out on purpose: identifiers need not be dense.
constexpr MethodDescription kMethods[] = {
    {"Echo", 1, kEcho},   {"Append", 2, kAppend}, {"Scale", 3, kScale}, {"Pair", 4, kPair},
    {"Clone", 5, kClone}, {"GetName", 6, {}, kBstr}, {"Fire", 8, {}},
};
// Must keep the order of kMethods. An adapter is given no name or DISPID here, so only its
// position ties it to a method: Fire is entry 6 in both tables although its DISPID is 8.
constexpr MethodAdapter kAdapters[] = {
    Adapt<&ITestThing::Echo>(),  Adapt<&ITestThing::Append>(),  Adapt<&ITestThing::Scale>(),
    Adapt<&ITestThing::Pair>(),  Adapt<&ITestThing::Clone>(),   Adapt<&ITestThing::GetName>(),
    Adapt<&ITestThing::Fire>(),
};

constexpr MethodDescription kEventMethods[] = {{"Changed", DISPID_TestChanged, {}}};

}  // namespace test_thing

constexpr InterfaceDescription kTestThingDescription{"ITestThing", ITestThing::kIid, test_thing::kMethods};
constexpr InterfaceDescription kTestEventsDescription{"ITestEvents", ITestEvents::kIid, test_thing::kEventMethods,
                                                      InterfaceKind::kDispatchOnly};

// Serves two kinds of caller with one set of methods: direct calls use the virtual table, while
// Invoke finds the method in the description and reaches the same function through its adapter.
// The name, the call count and the connection point belong to each object separately.
class TestThing final : public ComObject<ITestThing, IConnectionPointContainer> {
 public:
  TestThing() = default;
  explicit TestThing(std::u16string name) : name_(std::move(name)) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return DescribedTypeInfo(kTestThingDescription, index, info);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DescribedIDsOfNames(kTestThingDescription, names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, UINT* arg_err) override {
    // The cast picks out the ITestThing part of the object, the interface whose member functions
    // the adapters were made from.
    return DispatchInvoke(kTestThingDescription, test_thing::kAdapters, static_cast<ITestThing*>(this), id, riid,
                          flags, params, result, info, arg_err);
  }

  // Copies by stored length, so zero units inside the text survive. A null text gives null, while
  // an empty one gives an empty string.
  HRESULT Echo(BSTR text, BSTR* copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    return S_OK;
  }
  HRESULT Append(BSTR suffix, BSTR* text) override {
    if (text == nullptr) return E_POINTER;
    // Joins in a separate buffer because a view of *text would dangle once the old string is
    // freed. The suffix is also read before that point, so it may be the same string as *text.
    std::u16string joined(BstrView(*text));
    joined += BstrView(suffix);
    SysFreeString(*text);
    *text = SysAllocStringView(joined);
    return S_OK;
  }
  // Checks both pointers before changing anything, so a refused call is not counted. A first call
  // with factor 3 and value 5 leaves 15 and sets calls to 1.
  HRESULT Scale(int32_t factor, int32_t* value, uint32_t* calls) override {
    if (value == nullptr || calls == nullptr) return E_POINTER;
    *value *= factor;
    *calls = ++scale_calls_;
    return S_OK;
  }
  HRESULT Pair(ITestThing* other, ITestThing** held) override {
    if (held == nullptr) return E_POINTER;
    if (*held) (*held)->Release();
    if (other) other->AddRef();
    *held = other;
    return S_OK;
  }
  // Detach passes the new object's reference to the caller, who must release it. A clone of
  // "thing" is named "thing copy"; its call count starts at 0 and no sinks are carried over.
  HRESULT Clone(ITestThing** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = MakeComObject<TestThing>(name_ + u" copy").Detach();
    return S_OK;
  }
  HRESULT GetName(BSTR* name) override {
    *name = SysAllocStringView(name_);
    return S_OK;
  }
  // Reports S_OK whether or not a sink is connected.
  HRESULT Fire() override {
    events_.FireEvent(DISPID_TestChanged);
    return S_OK;
  }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    IConnectionPoint* all[] = {&events_};
    return MakeConnectionPointEnumerator(all, points);
  }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    ConnectionPoint* all[] = {&events_};
    return FindConnectionPointIn(all, riid, point);
  }

  ConnectionPoint& events() { return events_; }

 private:
  std::u16string name_ = u"thing";
  uint32_t scale_calls_ = 0;
  ConnectionPoint events_{this, ITestEvents::kIid};
};
