#include "platform/rpc/channel.h"

#include <new>
#include <utility>
#include <vector>

#include "platform/base/trace.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/deadline.h"
#include "platform/rpc/remote_connection_points.h"

namespace {

thread_local uint64_t current_peer = 0;
thread_local int serving_activation = 0;

// Names the peer whose call this thread serves, for the length of a handler.
class PeerScope {
 public:
  explicit PeerScope(uint64_t peer) : saved_(std::exchange(current_peer, peer)) {}
  ~PeerScope() { current_peer = saved_; }
  PeerScope(const PeerScope&) = delete;
  PeerScope& operator=(const PeerScope&) = delete;

 private:
  uint64_t saved_;
};

}  // namespace

uint64_t CurrentCallPeer() { return current_peer; }
bool IsServingActivation() { return serving_activation > 0; }

// The arguments of one incoming call as the local Invoke sees them. A by-reference
// argument points at a cell of the frame, so the callee's out values stay here until
// they are sent back. The frame frees what the arguments and cells hold.
class Channel::CallFrame {
 public:
  explicit CallFrame(size_t count) : cells_(count) {}
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  DispatchArguments& args() { return args_; }
  VARIANT* cell(size_t i) { return cells_[i].Pointer(); }

 private:
  DispatchArguments args_;
  std::vector<Variant> cells_;
};

std::shared_ptr<Channel> Channel::Create(Connection connection, uint64_t peer_id, int peer_timeout_ms) {
  RegisterConnectionPointProxies();
  return std::shared_ptr<Channel>(new Channel(std::move(connection), peer_id, peer_timeout_ms));
}

Channel::Channel(Connection connection, uint64_t peer_id, int peer_timeout_ms)
    : peer_id_(peer_id), connection_(std::move(connection)), peer_timeout_ms_(peer_timeout_ms) {}

Channel::~Channel() { Close(); }

void Channel::Close() {
  connection_.Close();
  replies_.clear();
  // Releasing may run destructors that come back here; the tables are empty by then.
  std::map<uint64_t, Export> exports = std::move(exports_);
  exports_.clear();
  export_ids_.clear();
  for (auto& [id, entry] : exports) entry.identity->Release();
}

HRESULT Channel::Send(const Message& message) {
  HRESULT hr = connection_.Send(EncodeMessage(message), peer_timeout_ms_);
  if (hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) {
    Trace("rpc: peer %llu takes no more messages; closing its connection",
          static_cast<unsigned long long>(peer_id_));
    hr = RPC_E_DISCONNECTED;
  }
  if (hr == RPC_E_DISCONNECTED) Close();
  return hr;
}

HRESULT Channel::ServeIncoming(int timeout_ms) {
  owner_.Check("rpc channel");
  auto self = shared_from_this();
  if (!is_open()) return RPC_E_DISCONNECTED;
  return ReceiveAndHandle(timeout_ms);
}

HRESULT Channel::ReceiveAndHandle(int timeout_ms) {
  std::string payload;
  HRESULT hr = connection_.Receive(&payload, timeout_ms);
  if (hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) return hr;
  if (FAILED(hr)) {
    Close();
    return RPC_E_DISCONNECTED;
  }
  bool handled = false;
  try {
    std::optional<Message> message = DecodeMessage(payload);
    handled = message && Handle(std::move(*message));
  } catch (...) {
    // A message this process had no memory to take in or answer: the peer and this
    // side no longer agree on what was done, so only this connection goes.
    Trace("rpc: message of peer %llu failed with an exception", static_cast<unsigned long long>(peer_id_));
    Close();
    return RPC_E_DISCONNECTED;
  }
  if (!handled) {
    Trace("rpc: peer %llu broke the protocol; closing its connection", static_cast<unsigned long long>(peer_id_));
    Close();
    return RPC_E_DISCONNECTED;
  }
  return S_OK;
}

HRESULT Channel::Request(Message request, uint32_t call_id, ReplyMessage* reply) {
  waiting_.insert(call_id);
  HRESULT hr = Send(request);
  while (SUCCEEDED(hr)) {
    auto found = replies_.find(call_id);
    if (found != replies_.end()) {
      *reply = std::move(found->second);
      replies_.erase(found);
      break;
    }
    if (!is_open()) {
      hr = RPC_E_DISCONNECTED;
      break;
    }
    // Every message the peer sends shows that it still answers: the wait starts anew.
    HRESULT received = ReceiveAndHandle(peer_timeout_ms_);
    if (received == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) {
      Trace("rpc: peer %llu stopped answering; closing its connection", static_cast<unsigned long long>(peer_id_));
      Close();
    }
    if (FAILED(received)) hr = RPC_E_DISCONNECTED;
  }
  waiting_.erase(call_id);
  return hr;
}

bool Channel::Handle(Message message) {
  if (auto* call = std::get_if<CallMessage>(&message)) return HandleCall(*call);
  if (auto* reply = std::get_if<ReplyMessage>(&message)) {
    // Only a request that is waiting may be answered, and only once.
    if (!waiting_.contains(reply->call_id) || replies_.contains(reply->call_id)) return false;
    replies_.emplace(reply->call_id, std::move(*reply));
    return true;
  }
  if (auto* release = std::get_if<ReleaseMessage>(&message)) return HandleRelease(*release);
  if (auto* query = std::get_if<QueryMessage>(&message)) return HandleQuery(*query);
  return HandleActivate(std::get<ActivateMessage>(message));
}

namespace {

HRESULT InvokeDispatch(IUnknown* object, const CallMessage& call, DISPPARAMS* params, VARIANT* result) {
  ComPtr<IDispatch> dispatch;
  HRESULT hr = object->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid());
  if (FAILED(hr)) return hr;
  UINT arg_err = 0;
  return dispatch->Invoke(call.dispid, IID_NULL, LOCALE_USER_DEFAULT, call.flags, params, result, nullptr,
                          &arg_err);
}

}  // namespace

bool Channel::HandleCall(const CallMessage& call) {
  auto found = exports_.find(call.object_id);
  if (found == exports_.end()) return false;  // the peer holds no reference on it
  ComPtr<IUnknown> object(found->second.identity);
  ReplyMessage reply;
  std::vector<uint64_t> exported;
  // Outlives the reply: the values it holds keep the proxies that the reply names.
  std::optional<CallFrame> frame;
  HRESULT hr;
  try {
    frame.emplace(call.args.size());
    hr = AnswerCall(call, object.Get(), *frame, &reply, &exported);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  } catch (...) {
    hr = RPC_E_SERVERFAULT;
  }
  if (FAILED(hr)) {
    UnexportAll(exported);
    exported.clear();
    reply = ReplyMessage{call.call_id, hr, {}, {}};
  }
  reply.hr = hr;
  SendReply(reply, exported);
  return true;
}

HRESULT Channel::AnswerCall(const CallMessage& call, IUnknown* object, CallFrame& frame, ReplyMessage* reply,
                            std::vector<uint64_t>* exported) {
  reply->call_id = call.call_id;
  HRESULT hr = S_OK;
  // The wire has the arguments as Invoke takes them, last first; the frame adds them
  // first first.
  for (size_t i = call.args.size(); i-- > 0 && SUCCEEDED(hr);) {
    const WireValue& wire = call.args[i];
    if (wire.vt == (VT_BYREF | VT_VARIANT)) {
      hr = FromWire(wire.inner[0], frame.cell(i));
      frame.args().AddReference(frame.cell(i));
    } else if (wire.vt & VT_BYREF) {
      WireValue value = wire;
      value.vt &= ~VT_BYREF;
      hr = FromWire(value, frame.cell(i));
      VARIANT arg;
      VariantInit(&arg);
      arg.vt = wire.vt;
      arg.pbstrVal = &frame.cell(i)->bstrVal;  // every by-reference member names the cell's value
      frame.args().AddBorrowed(arg);
    } else {
      Variant value;
      hr = FromWire(wire, value.Receive());
      frame.args().Add(std::move(value));
    }
  }
  Variant result;
  DISPPARAMS* params = frame.args().Get();
  if (SUCCEEDED(hr)) {
    PeerScope scope(peer_id_);
    hr = IsConnectionPointDispid(call.dispid) ? InvokeConnectionPointMethod(object, call.dispid, params)
                                              : InvokeDispatch(object, call, params, result.Receive());
  }
  if (FAILED(hr)) return hr;
  hr = result->vt & VT_BYREF ? DISP_E_BADVARTYPE : ToWire(result.Get(), exported, &reply->result);
  for (size_t i = 0; i < call.args.size() && SUCCEEDED(hr); ++i) {
    const VARIANT& arg = params->rgvarg[i];
    if ((arg.vt & VT_BYREF) == 0) continue;
    reply->outs.emplace_back();
    hr = ToWire(arg, exported, &reply->outs.back());
  }
  return hr;
}

void Channel::SendReply(const ReplyMessage& reply, const std::vector<uint64_t>& exported) {
  HRESULT hr = Send(reply);
  if (SUCCEEDED(hr)) return;
  UnexportAll(exported);
  if (hr == E_INVALIDARG) Send(ReplyMessage{reply.call_id, hr, {}, {}});
}

bool Channel::ReplyWithObject(uint32_t call_id, HRESULT hr, IUnknown* object, REFIID iid) {
  ReplyMessage reply;
  reply.call_id = call_id;
  std::vector<uint64_t> exported;
  if (SUCCEEDED(hr)) {
    ObjectRef ref;
    hr = ExportInterface(object, iid, &exported, &ref);
    reply.result.vt = VT_UNKNOWN;
    if (SUCCEEDED(hr)) reply.result.object = ref;
  }
  if (FAILED(hr)) reply.result = WireValue();
  reply.hr = hr;
  SendReply(reply, exported);
  return true;
}

bool Channel::HandleQuery(const QueryMessage& query) {
  auto found = exports_.find(query.object_id);
  if (found == exports_.end()) return false;
  ComPtr<IUnknown> object(found->second.identity);
  ComPtr<IUnknown> answer;
  HRESULT hr = object->QueryInterface(query.iid, answer.ReceiveVoid());
  return ReplyWithObject(query.call_id, hr, answer.Get(), query.iid);
}

bool Channel::HandleActivate(const ActivateMessage& activate) {
  PeerScope scope(peer_id_);
  ++serving_activation;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(activate.clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                factory.ReceiveVoid());
  --serving_activation;
  ComPtr<IUnknown> object;
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, activate.iid, object.ReceiveVoid());
  return ReplyWithObject(activate.call_id, hr, object.Get(), activate.iid);
}

bool Channel::HandleRelease(const ReleaseMessage& release) {
  auto found = exports_.find(release.object_id);
  // Returning more references than were given breaks the count for good.
  if (found == exports_.end() || release.count == 0 || release.count > found->second.remote_refs) return false;
  found->second.remote_refs -= release.count;
  if (found->second.remote_refs == 0) {
    IUnknown* identity = found->second.identity;
    export_ids_.erase(identity);
    exports_.erase(found);
    identity->Release();
  }
  return true;
}

HRESULT Channel::CallRemote(uint64_t object_id, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) {
  owner_.Check("rpc channel");
  auto self = shared_from_this();
  if (params == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (!is_open()) return RPC_E_DISCONNECTED;
  CallMessage call{next_call_id_++, object_id, dispid, flags, {}};
  std::vector<uint64_t> exported;
  HRESULT hr = S_OK;
  call.args.reserve(params->cArgs);
  for (UINT i = 0; i < params->cArgs && SUCCEEDED(hr); ++i) {
    call.args.emplace_back();
    hr = ToWire(params->rgvarg[i], &exported, &call.args.back());
  }
  ReplyMessage reply;
  uint32_t call_id = call.call_id;
  if (SUCCEEDED(hr)) hr = Request(std::move(call), call_id, &reply);
  if (FAILED(hr)) {
    UnexportAll(exported);
    return hr;
  }

  // A success answers each by-reference argument; a failure answers none.
  size_t by_reference = 0;
  for (UINT i = 0; i < params->cArgs; ++i) by_reference += (params->rgvarg[i].vt & VT_BYREF) != 0;
  bool fits = reply.outs.size() == (SUCCEEDED(reply.hr) ? by_reference : 0) && (reply.result.vt & VT_BYREF) == 0;
  // Every value is imported, also one the caller has no place for, so that the
  // references it carries are counted and given back.
  Variant value;
  if (fits && SUCCEEDED(FromWire(reply.result, value.Receive()))) {
    if (result != nullptr) *result = value.Detach();
    value.Clear();  // what no caller takes is given back at once
  } else {
    fits = false;
  }
  size_t next_out = 0;
  for (UINT i = 0; i < params->cArgs && fits && next_out < reply.outs.size(); ++i) {
    VARIANT& arg = params->rgvarg[i];
    if ((arg.vt & VT_BYREF) == 0) continue;
    // The reply is not read again, so its values are moved out rather than copied.
    WireValue& out = reply.outs[next_out++];
    const VARTYPE out_vt = out.vt;
    WireValue by_value =
        arg.vt == (VT_BYREF | VT_VARIANT) && !out.inner.empty() ? std::move(out.inner[0]) : std::move(out);
    by_value.vt &= ~VT_BYREF;
    if (out_vt != arg.vt || FAILED(FromWire(by_value, value.Receive()))) {
      fits = false;
      break;
    }
    // Swap the new value into the caller's storage; clearing `value` then frees the old one.
    VARIANT& taken = *value.Pointer();
    if (arg.vt == (VT_BYREF | VT_VARIANT)) {
      std::swap(*arg.pvarVal, taken);
    } else {
      switch (by_value.vt) {
        case VT_BSTR: std::swap(*arg.pbstrVal, taken.bstrVal); break;
        case VT_DISPATCH: std::swap(*arg.ppdispVal, taken.pdispVal); break;
        case VT_UNKNOWN: std::swap(*arg.ppunkVal, taken.punkVal); break;
        case VT_BOOL: *arg.pboolVal = taken.boolVal; break;
        default: *arg.pulVal = taken.ulVal; break;
      }
    }
    value.Clear();
  }
  if (!fits) {
    // The peer answered something other than what the call asked for.
    if (result != nullptr) VariantClear(result);
    Close();
    return RPC_E_INVALID_DATAPACKET;
  }
  return reply.hr;
}

HRESULT Channel::QueryRemote(uint64_t object_id, REFIID iid, IUnknown** object) {
  owner_.Check("rpc channel");
  auto self = shared_from_this();
  *object = nullptr;
  if (!is_open()) return RPC_E_DISCONNECTED;
  uint32_t call_id = next_call_id_++;
  ReplyMessage reply;
  HRESULT hr = Request(QueryMessage{call_id, object_id, iid}, call_id, &reply);
  if (FAILED(hr)) return hr;
  if (FAILED(reply.hr)) return reply.hr;
  Variant value;
  hr = reply.result.vt == VT_UNKNOWN && reply.result.object ? FromWire(reply.result, value.Receive())
                                                             : RPC_E_INVALID_DATAPACKET;
  if (FAILED(hr)) return hr;
  *object = value.Detach().punkVal;
  return S_OK;
}

HRESULT Channel::Activate(REFCLSID clsid, REFIID iid, void** object) {
  owner_.Check("rpc channel");
  auto self = shared_from_this();
  *object = nullptr;
  if (!is_open()) return RPC_E_DISCONNECTED;
  uint32_t call_id = next_call_id_++;
  ReplyMessage reply;
  HRESULT hr = Request(ActivateMessage{call_id, clsid, iid}, call_id, &reply);
  if (FAILED(hr)) return hr;
  if (FAILED(reply.hr)) return reply.hr;
  Variant value;
  hr = reply.result.vt == VT_UNKNOWN && reply.result.object ? FromWire(reply.result, value.Receive())
                                                             : RPC_E_INVALID_DATAPACKET;
  if (FAILED(hr)) return hr;
  return value->punkVal->QueryInterface(iid, object);
}

void Channel::ProxyGone(uint64_t object_id, uint32_t count) {
  owner_.Check("rpc channel");
  imports_.erase(object_id);
  if (is_open()) Send(ReleaseMessage{object_id, count});
}
