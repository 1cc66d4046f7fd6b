#include "platform/rpc/object_proxy.h"

#include <algorithm>

#include "platform/rpc/channel.h"
#include "platform/rpc/proxy_factory.h"

ObjectProxy::ObjectProxy(std::shared_ptr<Channel> channel, uint64_t id, REFIID iid)
    : channel_(std::move(channel)), id_(id), known_{iid} {}

ObjectProxy::~ObjectProxy() { channel_->ProxyGone(id_, remote_refs_); }

// The count rises even for a known interface, since the destructor returns the total to the
// channel.
void ObjectProxy::AddRemoteRef(REFIID iid) {
  ++remote_refs_;
  if (std::find(known_.begin(), known_.end(), iid) == known_.end()) known_.push_back(iid);
}

HRESULT ObjectProxy::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  HRESULT hr = ComObject::QueryInterface(iid, object);
  if (SUCCEEDED(hr)) return hr;
  ProxyFactory factory = FindProxyFactory(iid);
  if (factory == nullptr) return E_NOINTERFACE;
  // A known interface needs no round trip: the typed proxy is made over this one directly.
  if (std::find(known_.begin(), known_.end(), iid) != known_.end()) return factory(this, object);
  // The remote object may answer with another object of its own; the typed proxy
  // then stands for that one.
  ComPtr<IUnknown> answer;
  hr = channel_->QueryRemote(id_, iid, answer.Receive());
  if (FAILED(hr)) return hr;
  ComPtr<IDispatch> remote = answer.As<IDispatch>();
  return remote ? factory(remote.Get(), object) : E_NOINTERFACE;
}

HRESULT ObjectProxy::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ObjectProxy::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT ObjectProxy::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT ObjectProxy::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO*, UINT*) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return channel_->CallRemote(id_, id, flags, params, result);
}

// A typed proxy works here too, as it passes interfaces it lacks to its generic proxy. The result
// shares ownership, so it outlives the reference taken here.
std::shared_ptr<Channel> ChannelOf(IUnknown* object) {
  ComPtr<IRemoteObject> remote;
  if (object == nullptr || FAILED(object->QueryInterface(IRemoteObject::kIid, remote.ReceiveVoid()))) return nullptr;
  return remote->RemoteChannel()->shared_from_this();
}
