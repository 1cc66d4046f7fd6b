// The automation interface that the object-call tests carry between processes: its
// description, an implementation, and its typed proxy, which both processes register.
#pragma once

#include <unistd.h>

#include <set>
#include <string>

#include "platform/com/safearray.h"

#include "platform/com/dispatch_invoke.h"
#include "platform/com/interface_description.h"
#include "platform/rpc/channel.h"
#include "platform/rpc/proxy_factory.h"

// Lets the tests call one object across two processes and see what the channel did with each call.
// A method called on the proxy packs its arguments under a DISPID and sends them as one Invoke; in
// the serving process TestObject::Invoke notes the calling peer, and DispatchInvoke uses the
// description and adapter tables to reach the real method. The signature, the parameter tables,
// the DISPIDs and the proxy's argument lists therefore have to change together. Events run the
// other way: Advise stores a sink, and Fire invokes it before returning. The counters that Stats
// reports are static, so each process has its own.
struct IRpcTestObject : IDispatch {
  static constexpr IID kIid = {0x7A0C55E2, 0x1B6F, 0x4C3D, {0x8E, 0x2A, 0x90, 0x4F, 0x6B, 0x13, 0xD7, 0x58}};
  using Base = IDispatch;
  // *copy = text (absent stays absent).
  virtual HRESULT Echo(BSTR text, BSTR* copy) = 0;
  // *text = *text + suffix.
  virtual HRESULT Append(BSTR suffix, BSTR* text) = 0;
  // *value *= factor; *calls = Scale calls on this object so far.
  virtual HRESULT Scale(int32_t factor, int32_t* value, uint32_t* calls) = 0;
  // *transposed = grid (a 2-D BSTR array) with its dimensions swapped.
  virtual HRESULT Transpose(const VARIANT* grid, VARIANT* transposed) = 0;
  // *held = other, releasing what *held was.
  virtual HRESULT Pair(IRpcTestObject* other, IRpcTestObject** held) = 0;
  // *made = a new object.
  virtual HRESULT Create(IRpcTestObject** made) = 0;
  // Keeps `sink` (null: drops it) for Fire.
  virtual HRESULT Advise(IDispatch* sink) = 0;
  // Calls the sink's Changed(text, answer) and returns its answer.
  virtual HRESULT Fire(BSTR text, BSTR* answer) = 0;
  // Objects alive in the server, and closed connections of peers that had made calls.
  virtual HRESULT Stats(int32_t* live, int32_t* disconnects) = 0;
  virtual HRESULT GetPid(int32_t* pid) = 0;
  // Ends the server process at once, without replying.
  virtual HRESULT Exit() = 0;
};

constexpr CLSID CLSID_RpcTestObject = {0x3D9B7F10, 0x64E2, 0x4A8B, {0xA1, 0x5C, 0x2E, 0x07, 0xB9, 0x44, 0xC6, 0x31}};
// The sink's one method: Changed(BSTR text, [out] BSTR* answer).
constexpr DISPID DISPID_RpcTestChanged = 1;

namespace rpc_test_object {

using enum ValueKind;
using enum Direction;

// Entries follow the order of the method's parameters, and the proxy lists its arguments in that
// same order.
constexpr ParameterDescription kEcho[] = {{"text", kBstr, kIn}, {"copy", kBstr, kOut}};
constexpr ParameterDescription kAppend[] = {{"suffix", kBstr, kIn}, {"text", kBstr, kInOut}};
constexpr ParameterDescription kScale[] = {{"factor", kI4, kIn}, {"value", kI4, kInOut}, {"calls", kUI4, kOut}};
constexpr ParameterDescription kTranspose[] = {{"grid", kVariant, kIn}, {"transposed", kVariant, kOut}};
// Both pointers carry an IID because they are typed more narrowly than IDispatch; kAdvise has
// none, since its sink is a plain IDispatch.
constexpr ParameterDescription kPair[] = {{"other", kDispatch, kIn, &IRpcTestObject::kIid},
                                          {"held", kDispatch, kInOut, &IRpcTestObject::kIid}};
constexpr ParameterDescription kCreate[] = {{"made", kDispatch, kOut, &IRpcTestObject::kIid}};
constexpr ParameterDescription kAdvise[] = {{"sink", kDispatch, kIn}};
constexpr ParameterDescription kFire[] = {{"text", kBstr, kIn}, {"answer", kBstr, kOut}};
constexpr ParameterDescription kStats[] = {{"live", kI4, kOut}, {"disconnects", kI4, kOut}};
constexpr ParameterDescription kGetPid[] = {{"pid", kI4, kOut}};

// The values count up from 1, so kExitId is 11. Inserting a name in the middle renumbers those
// after it, and both processes must be built with the same numbers.
enum Dispid : DISPID { kEchoId = 1, kAppendId, kScaleId, kTransposeId, kPairId, kCreateId, kAdviseId, kFireId,
                       kStatsId, kGetPidId, kExitId };

constexpr MethodDescription kMethods[] = {
    {"Echo", kEchoId, kEcho},       {"Append", kAppendId, kAppend}, {"Scale", kScaleId, kScale},
    {"Transpose", kTransposeId, kTranspose}, {"Pair", kPairId, kPair}, {"Create", kCreateId, kCreate},
    {"Advise", kAdviseId, kAdvise}, {"Fire", kFireId, kFire},       {"Stats", kStatsId, kStats},
    {"GetPid", kGetPidId, kGetPid}, {"Exit", kExitId, {}},
};
// Same order as kMethods: an adapter names no DISPID, so its position is what ties it to its
// description.
constexpr MethodAdapter kAdapters[] = {
    Adapt<&IRpcTestObject::Echo>(),   Adapt<&IRpcTestObject::Append>(), Adapt<&IRpcTestObject::Scale>(),
    Adapt<&IRpcTestObject::Transpose>(), Adapt<&IRpcTestObject::Pair>(), Adapt<&IRpcTestObject::Create>(),
    Adapt<&IRpcTestObject::Advise>(), Adapt<&IRpcTestObject::Fire>(),   Adapt<&IRpcTestObject::Stats>(),
    Adapt<&IRpcTestObject::GetPid>(), Adapt<&IRpcTestObject::Exit>(),
};

}  // namespace rpc_test_object

constexpr InterfaceDescription kRpcTestObjectDescription{"IRpcTestObject", IRpcTestObject::kIid,
                                                         rpc_test_object::kMethods};

// The typed proxy: each method is one Invoke of the remote object.
class RpcTestObjectProxy final : public TypedProxy<IRpcTestObject> {
 public:
  using TypedProxy::TypedProxy;

  // Here and below, a plain out value is cleared before the call, so a call that fails without a
  // reply leaves null or 0 instead of whatever the caller had there.
  HRESULT Echo(BSTR text, BSTR* copy) override {
    *copy = nullptr;
    return CallMethod(rpc_test_object::kEchoId, {InArg(text), RefArg(copy)});
  }
  // *text is not cleared, because its present value is part of the request; it must be null or a
  // valid BSTR on entry.
  HRESULT Append(BSTR suffix, BSTR* text) override {
    return CallMethod(rpc_test_object::kAppendId, {InArg(suffix), RefArg(text)});
  }
  HRESULT Scale(int32_t factor, int32_t* value, uint32_t* calls) override {
    *calls = 0;
    return CallMethod(rpc_test_object::kScaleId, {InArg(factor), RefArg(value), RefArg(calls)});
  }
  HRESULT Transpose(const VARIANT* grid, VARIANT* transposed) override {
    // VariantInit frees nothing, so the caller must not pass a VARIANT that still owns a value.
    VariantInit(transposed);
    return CallMethod(rpc_test_object::kTransposeId, {InArg(grid), RefArg(transposed)});
  }
  HRESULT Pair(IRpcTestObject* other, IRpcTestObject** held) override {
    // The argument travels as a plain IDispatch pointer, so a local slot stands in for the typed
    // one. It starts as *held because the parameter is in/out, and TakeInterface then settles the
    // typed pointer from the slot and the status.
    IDispatch* slot = *held;
    HRESULT hr = CallMethod(rpc_test_object::kPairId, {InArg(other), RefArg(&slot)});
    return TakeInterface(hr, slot, held);
  }
  HRESULT Create(IRpcTestObject** made) override {
    IDispatch* slot = nullptr;
    HRESULT hr = CallMethod(rpc_test_object::kCreateId, {RefArg(&slot)});
    return TakeInterface(hr, slot, made);
  }
  HRESULT Advise(IDispatch* sink) override { return CallMethod(rpc_test_object::kAdviseId, {InArg(sink)}); }
  HRESULT Fire(BSTR text, BSTR* answer) override {
    *answer = nullptr;
    return CallMethod(rpc_test_object::kFireId, {InArg(text), RefArg(answer)});
  }
  HRESULT Stats(int32_t* live, int32_t* disconnects) override {
    *live = *disconnects = 0;
    return CallMethod(rpc_test_object::kStatsId, {RefArg(live), RefArg(disconnects)});
  }
  HRESULT GetPid(int32_t* pid) override {
    *pid = 0;
    return CallMethod(rpc_test_object::kGetPidId, {RefArg(pid)});
  }
  // The server ends before it can answer, so the expected result is RPC_E_DISCONNECTED rather than
  // S_OK.
  HRESULT Exit() override { return CallMethod(rpc_test_object::kExitId, {}); }
};

// The implementation, served by the helper and also made by the test process as an
// object of its own to pass to the server.
class TestObject final : public ComObject<IRpcTestObject> {
 public:
  // Objects alive in this process, and connections the server saw close.
  static inline int32_t live_objects = 0;
  // The helper's disconnect handler adds callers.erase(peer), which is 1 or 0: a peer that only
  // activated an object and left is not counted.
  static inline int32_t disconnects = 0;
  // The peers (CurrentCallPeer) that have called any object.
  static inline std::set<uint64_t> callers;

  TestObject() { ++live_objects; }
  ~TestObject() override { --live_objects; }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                 UINT* arg_err) override {
    // Recorded before dispatching, so a call that fails still marks its peer. The set keeps one
    // entry per peer however many calls it makes.
    callers.insert(CurrentCallPeer());
    return DispatchInvoke(kRpcTestObjectDescription, rpc_test_object::kAdapters, static_cast<IRpcTestObject*>(this),
                          id, riid, flags, params, result, info, arg_err);
  }

  // Copying by length keeps embedded nulls, so "a\0b" stays three characters. Null is handled
  // apart because SysAllocStringLen would turn it into an empty string.
  HRESULT Echo(BSTR text, BSTR* copy) override {
    *copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    return S_OK;
  }
  HRESULT Append(BSTR suffix, BSTR* text) override {
    std::u16string joined(BstrView(*text));
    joined += BstrView(suffix);
    // The old string is freed only after its text has been copied into joined: "abc" with suffix
    // "def" is replaced by a new "abcdef".
    SysFreeString(*text);
    *text = SysAllocStringView(joined);
    return S_OK;
  }
  // With *value 6, a factor of -7 gives -42 and calls 1; a factor of 2 then gives -84 and calls 2.
  // The product must fit in int32_t.
  HRESULT Scale(int32_t factor, int32_t* value, uint32_t* calls) override {
    *value *= factor;
    *calls = ++scale_calls_;
    return S_OK;
  }
  HRESULT Transpose(const VARIANT* grid, VARIANT* transposed) override {
    // The type is tested first because parray is only meaningful when vt says the VARIANT holds an
    // array.
    if (grid->vt != (VT_ARRAY | VT_BSTR) || SafeArrayGetDim(grid->parray) != 2) return E_INVALIDARG;
    SAFEARRAYBOUND bounds[2];
    for (UINT d = 0; d < 2; ++d) {
      LONG lower, upper;
      // SafeArray dimensions are numbered from 1, so 2 - d reads dimension 2 and then 1, which
      // swaps them. Rows 1..2 and columns -1..1 become bounds {3, -1} and {2, 1}.
      SafeArrayGetLBound(grid->parray, 2 - d, &lower);
      SafeArrayGetUBound(grid->parray, 2 - d, &upper);
      bounds[d] = {static_cast<ULONG>(upper - lower + 1), lower};
    }
    SAFEARRAY* out = SafeArrayCreate(VT_BSTR, 2, bounds);
    for (ULONG i = 0; i < bounds[0].cElements; ++i) {
      for (ULONG j = 0; j < bounds[1].cElements; ++j) {
        // i walks the new first dimension, which is the grid's second. For the bounds above, i = 0
        // and j = 1 read the cell at {2, -1} and write it to {-1, 2}.
        LONG from[2] = {bounds[1].lLbound + static_cast<LONG>(j), bounds[0].lLbound + static_cast<LONG>(i)};
        LONG to[2] = {from[1], from[0]};
        BSTR element = nullptr;
        SafeArrayGetElement(grid->parray, from, &element);
        SafeArrayPutElement(out, to, element);
        // SafeArrayGetElement returned a copy and SafeArrayPutElement stored another, so this one
        // is released on every pass.
        SysFreeString(element);
      }
    }
    transposed->vt = VT_ARRAY | VT_BSTR;
    // Ownership of the array passes to the caller's VARIANT.
    transposed->parray = out;
    return S_OK;
  }
  // *held owns one reference on entry and on return: the old one is given up, and the caller must
  // release the new one. A null `other` leaves *held null.
  HRESULT Pair(IRpcTestObject* other, IRpcTestObject** held) override {
    if (*held) (*held)->Release();
    if (other) other->AddRef();
    *held = other;
    return S_OK;
  }
  // Detach hands the new object's reference to the caller, who must release it.
  HRESULT Create(IRpcTestObject** made) override {
    *made = MakeComObject<TestObject>().Detach();
    return S_OK;
  }
  HRESULT Advise(IDispatch* sink) override {
    sink_ = ComPtr<IDispatch>(sink);
    return S_OK;
  }
  HRESULT Fire(BSTR text, BSTR* answer) override {
    if (!sink_) return E_UNEXPECTED;
    BSTR reply = nullptr;
    DispatchArguments args;
    // Arguments are added in declaration order, yet the sink finds them last first: the text in
    // rgvarg[1] and the answer in rgvarg[0].
    args.AddBorrowed(InArg(text)).AddReference(&reply);
    // The sink runs inside this call and may call back into this process before it returns, as the
    // recording sink does with Echo.
    HRESULT hr = sink_->Invoke(DISPID_RpcTestChanged, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Get(),
                               nullptr, nullptr, nullptr);
    *answer = reply;
    // The sink's failure becomes Fire's own status. *answer is set either way, and stays null if
    // the sink wrote nothing.
    return hr;
  }
  HRESULT Stats(int32_t* live, int32_t* closed) override {
    *live = live_objects;
    *closed = disconnects;
    return S_OK;
  }
  HRESULT GetPid(int32_t* pid) override {
    *pid = static_cast<int32_t>(::getpid());
    return S_OK;
  }
  // _exit runs no destructors or exit handlers, so connections are cut by the process ending.
  HRESULT Exit() override { ::_exit(0); }

 private:
  uint32_t scale_calls_ = 0;
  // One sink at a time: a later Advise replaces the earlier one.
  ComPtr<IDispatch> sink_;
};

// Each process calls this before interface pointers arrive. The server needs it too, because Pair
// can hand it an object that lives in the client.
inline void RegisterRpcTestObjectProxy() {
  RegisterProxyFactory(IRpcTestObject::kIid, &MakeTypedProxy<RpcTestObjectProxy>);
}
