// One connection's object calls, on one side of it: the objects this process exports
// to the peer and the proxies of the peer's objects.
//
// Exports: an interface pointer sent to the peer enters the export table (one entry per
// object, by its IUnknown identity) and adds one to the count of references the peer
// holds; the peer's RELEASE subtracts them, and at zero the table drops its reference.
// Imports: a reference from the peer becomes a proxy (object_proxy.h), one per remote
// object, which counts the references it was given and returns them all in one RELEASE
// when its last local reference goes.
//
// Apartment rule: a channel and its proxies belong to one thread, the one that created
// the channel; in Debug builds a call, a serve or a proxy's release from another
// thread aborts the process (owner_thread.h). A call waits for its
// reply on that thread and meanwhile serves every call the peer makes on the
// connection, so a callback made during a call (an event, a query) is handled before
// the call returns, and handlers may call the peer again.
//
// When the connection closes (the peer exited, broke the protocol, sent something
// malformed, or stopped answering), every reference the peer held on exports is
// released, and calls waiting on it and made later fail with RPC_E_DISCONNECTED.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/base/owner_thread.h"
#include "platform/com/dispatch.h"
#include "platform/rpc/connection.h"
#include "platform/rpc/deadline.h"
#include "platform/rpc/wire_message.h"

class ObjectProxy;

// The peer whose call the current thread is serving (the id given to its channel), or
// 0 outside any incoming call. A server uses it to note which client opened what.
uint64_t CurrentCallPeer();
// True while the current thread serves an ACTIVATE: the local-server activator then
// refuses, so that a server missing a class object never tries to start itself.
bool IsServingActivation();

class Channel : public std::enable_shared_from_this<Channel> {
 public:
  // `peer_id` names the peer for CurrentCallPeer and the server's disconnect handler.
  // `peer_timeout_ms` bounds each wait on the peer: for the socket to take a message
  // this side sends, and, while a call of this side waits for its reply, for the next
  // whole message from the peer (each one shows the peer still answers, so the wait
  // starts anew). A peer that takes longer has stopped answering: its connection is
  // closed as if it had gone. kInfinite waits as long as it takes, as a client does for
  // its server.
  static std::shared_ptr<Channel> Create(Connection connection, uint64_t peer_id,
                                         int peer_timeout_ms = kInfinite);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  uint64_t peer_id() const { return peer_id_; }
  bool is_open() const { return connection_.is_open(); }
  // For WaitForActivity.
  const Connection& connection() const { return connection_; }
  // Closes the connection and releases every reference the peer held.
  void Close();

  // Serves what the peer sent: waits up to `timeout_ms` for a message and handles it.
  // S_OK when one was handled, ERROR_TIMEOUT as an HRESULT when none (or only part of
  // one) came, RPC_E_DISCONNECTED once the connection is closed.
  HRESULT ServeIncoming(int timeout_ms);

  // Asks the peer's class object of `clsid` for a new object's interface `iid`; on
  // success *object is a proxy of it (see ImportInterface).
  HRESULT Activate(REFCLSID clsid, REFIID iid, void** object);

  // For proxies: a call of the remote object's IDispatch::Invoke, with the arguments
  // and results of IDispatch::Invoke. By-reference arguments must hold valid values
  // (an [out] one null, since the callee writes it without freeing what it held); on
  // success each is replaced by what the callee left there (the old value freed or
  // released), on failure each is left as it was.
  HRESULT CallRemote(uint64_t object_id, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result);
  // The remote object's interface `iid` as a proxy reference (IUnknown) in *object.
  HRESULT QueryRemote(uint64_t object_id, REFIID iid, IUnknown** object);
  // A proxy's last reference went: returns its `count` references to the peer.
  void ProxyGone(uint64_t object_id, uint32_t count);

 private:
  struct Export {
    IUnknown* identity;  // one reference, held while the peer holds any
    uint32_t remote_refs;
  };
  class CallFrame;

  Channel(Connection connection, uint64_t peer_id, int peer_timeout_ms);

  HRESULT Send(const Message& message);
  // Sends a request and waits for its reply, serving the peer meanwhile.
  HRESULT Request(Message request, uint32_t call_id, ReplyMessage* reply);
  HRESULT ReceiveAndHandle(int timeout_ms);
  // False when the message breaks the protocol.
  bool Handle(Message message);
  // Answers a call; a failure, an exception's too, is the reply's status.
  bool HandleCall(const CallMessage& call);
  // Invokes the call on `object` with its arguments in `frame` (sized for them) and
  // fills in *reply, noting in `exported` the exports its values added. May throw.
  HRESULT AnswerCall(const CallMessage& call, IUnknown* object, CallFrame& frame, ReplyMessage* reply,
                     std::vector<uint64_t>* exported);
  bool HandleQuery(const QueryMessage& query);
  bool HandleActivate(const ActivateMessage& activate);
  bool HandleRelease(const ReleaseMessage& release);
  // Sends a reply to a request, its result an interface pointer (S_OK) or the failure.
  bool ReplyWithObject(uint32_t call_id, HRESULT hr, IUnknown* object, REFIID iid);
  // Sends `reply`, whose values added `exported`. A reply too large for a frame is
  // replaced by its failure, so the caller is never left waiting.
  void SendReply(const ReplyMessage& reply, const std::vector<uint64_t>& exported);

  // Marshaling (channel_marshal.cc). `exported` collects the exports a message adds,
  // so that they can be taken back when it is not sent.
  HRESULT ExportInterface(IUnknown* object, REFIID iid, std::vector<uint64_t>* exported, ObjectRef* ref);
  void UnexportAll(const std::vector<uint64_t>& exported);
  HRESULT ImportInterface(const ObjectRef& ref, IUnknown** object);
  HRESULT ToWire(const VARIANT& value, std::vector<uint64_t>* exported, WireValue* wire);
  // A by-value VARIANT from a by-value wire value.
  HRESULT FromWire(const WireValue& wire, VARIANT* value);

  OwnerThread owner_;
  uint64_t peer_id_;
  Connection connection_;
  int peer_timeout_ms_;
  uint32_t next_call_id_ = 1;
  uint64_t next_object_id_ = 1;
  std::set<uint32_t> waiting_;                     // call ids of requests sent and not answered
  std::map<uint32_t, ReplyMessage> replies_;       // answers to waiting requests deeper down
  std::map<uint64_t, Export> exports_;             // by object id
  std::map<IUnknown*, uint64_t> export_ids_;       // by identity
  std::map<uint64_t, ObjectProxy*> imports_;       // object id -> live proxy (no reference)
};
