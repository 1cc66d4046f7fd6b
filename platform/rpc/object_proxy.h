// The stand-in for an object of the peer process: an IDispatch whose Invoke is carried
// to the remote object's Invoke over the proxy's channel (channel.h). QueryInterface
// answers IUnknown and IDispatch itself; for another interface it asks the remote
// object and, when that has it, wraps this proxy in the typed proxy registered for the
// interface (proxy_factory.h). An interface with no typed proxy is E_NOINTERFACE here,
// since no C++ vtable for it exists in this process.
//
// The proxy's last Release returns the references it holds to the peer. Type
// information and names are not carried: GetTypeInfoCount gives 0, GetIDsOfNames
// DISP_E_UNKNOWNNAME. EXCEPINFO and the refused argument's index are not carried back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/dispatch.h"

class Channel;

// Tells a proxy from a local object, so that an object going back to the process that
// exports it arrives there as itself.
struct IRemoteObject : IUnknown {
  static constexpr IID kIid = {0x2C8E4B57, 0x0D3A, 0x4F61, {0x9B, 0x1E, 0x6A, 0x55, 0x73, 0x0C, 0xE2, 0x94}};
  using Base = IUnknown;
  virtual Channel* RemoteChannel() = 0;
  virtual uint64_t RemoteId() = 0;
};

class ObjectProxy final : public ComObject<IDispatch, IRemoteObject> {
 public:
  // A proxy holding one remote reference on the peer's object `id`, whose interface
  // `iid` the peer has handed out.
  ObjectProxy(std::shared_ptr<Channel> channel, uint64_t id, REFIID iid);
  ~ObjectProxy() override;

  // One more reference from the peer, for interface `iid`.
  void AddRemoteRef(REFIID iid);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, UINT* arg_err) override;
  Channel* RemoteChannel() override { return channel_.get(); }
  uint64_t RemoteId() override { return id_; }

 private:
  std::shared_ptr<Channel> channel_;
  uint64_t id_;
  uint32_t remote_refs_ = 1;
  std::vector<IID> known_;  // interfaces the remote object is known to have
};

// The channel behind a proxy (a generic or typed one), or null for an object of this
// process. A thread that waits for something else than its own calls (input, a timer)
// serves the calls its peer makes, such as events, through it.
std::shared_ptr<Channel> ChannelOf(IUnknown* object);
