#include "platform/com/connection_point.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/test_thing.h"

namespace {

ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// An event sink that records its calls and runs a reaction to each.
class Sink final : public ComObject<ITestEvents> {
 public:
  std::vector<DISPID> calls;
  std::function<HRESULT()> reaction = [] { return S_OK; };

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    EXPECT_EQ(riid, IID_NULL);
    EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
    EXPECT_EQ(flags, DISPATCH_METHOD);
    EXPECT_TRUE(params != nullptr && params->cArgs == 0);
    calls.push_back(id);
    return reaction();
  }
};

class ConnectionPointTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(thing_->FindConnectionPoint(ITestEvents::kIid, point_.Receive()), S_OK);
    for (auto& sink : sinks_) sink = MakeComObject<Sink>();
  }
  DWORD Advise(Sink* sink) {
    DWORD cookie = 0;
    EXPECT_EQ(point_->Advise(static_cast<ITestEvents*>(sink), &cookie), S_OK);
    return cookie;
  }

  ComPtr<TestThing> thing_ = MakeComObject<TestThing>();
  ComPtr<IConnectionPoint> point_;
  ComPtr<Sink> sinks_[3];
};

TEST_F(ConnectionPointTest, FindAdviseEnumerateUnadvise) {
  // The point belongs to its container and counts on it.
  ITestThing* raw = thing_.Get();
  EXPECT_EQ(Count(raw), 2u);
  IID iid{};
  ASSERT_EQ(point_->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, ITestEvents::kIid);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point_->GetConnectionPointContainer(container.Receive()), S_OK);
  EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(thing_.Get()));
  IConnectionPoint* none = point_.Get();
  EXPECT_EQ(thing_->FindConnectionPoint(ITestThing::kIid, &none), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(none, nullptr);

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(thing_->EnumConnectionPoints(points.Receive()), S_OK);
  IConnectionPoint* got[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(points->Next(2, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(got[0], point_.Get());
  got[0]->Release();

  // Cookies are new for every Advise; the point holds one reference per sink.
  DWORD first = Advise(sinks_[0].Get());
  DWORD second = Advise(sinks_[1].Get());
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(Count(sinks_[0].Get()), 2u);

  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point_->EnumConnections(connections.Receive()), S_OK);
  EXPECT_EQ(connections->Skip(1), S_OK);
  ComPtr<IEnumConnections> clone;
  ASSERT_EQ(connections->Clone(clone.Receive()), S_OK);
  CONNECTDATA data{};
  ASSERT_EQ(clone->Next(1, &data, nullptr), S_OK);
  EXPECT_EQ(data.dwCookie, second);
  EXPECT_EQ(data.pUnk, static_cast<IUnknown*>(static_cast<ITestEvents*>(sinks_[1].Get())));
  data.pUnk->Release();
  EXPECT_EQ(clone->Next(1, &data, nullptr), S_FALSE);
  EXPECT_EQ(clone->Skip(1), S_FALSE);
  ASSERT_EQ(clone->Reset(), S_OK);
  CONNECTDATA both[3];
  ASSERT_EQ(clone->Next(3, both, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(both[0].dwCookie, first);
  for (ULONG i = 0; i < fetched; ++i) both[i].pUnk->Release();

  EXPECT_EQ(point_->Unadvise(first), S_OK);
  EXPECT_EQ(point_->Unadvise(first), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point_->Unadvise(12345), CONNECT_E_NOCONNECTION);
  // The enumerators' snapshot still holds the sink.
  EXPECT_EQ(Count(sinks_[0].Get()), 3u);
  connections = nullptr;
  clone = nullptr;
  EXPECT_EQ(Count(sinks_[0].Get()), 1u);

  // A new sink takes a new cookie even where an old slot is reused.
  DWORD third = Advise(sinks_[2].Get());
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
}

TEST_F(ConnectionPointTest, AdviseRefusals) {
  DWORD cookie = 7;
  EXPECT_EQ(point_->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(point_->Advise(static_cast<ITestEvents*>(sinks_[0].Get()), nullptr), E_POINTER);
  // A sink that lacks the event interface cannot connect and keeps no reference.
  ComPtr<TestThing> not_a_sink = MakeComObject<TestThing>();
  EXPECT_EQ(point_->Advise(static_cast<ITestThing*>(not_a_sink.Get()), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(Count(static_cast<ITestThing*>(not_a_sink.Get())), 1u);

  // A point with a limit refuses beyond it, and takes a sink again once one left.
  ConnectionPoint limited(thing_.Get(), ITestEvents::kIid, 1);
  ASSERT_EQ(limited.Advise(static_cast<ITestEvents*>(sinks_[0].Get()), &cookie), S_OK);
  DWORD refused = 0;
  EXPECT_EQ(limited.Advise(static_cast<ITestEvents*>(sinks_[1].Get()), &refused), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(Count(sinks_[1].Get()), 1u);
  ASSERT_EQ(limited.Unadvise(cookie), S_OK);
  EXPECT_EQ(limited.Advise(static_cast<ITestEvents*>(sinks_[1].Get()), &cookie), S_OK);
  // `limited` releases its sink when it goes.
}

TEST_F(ConnectionPointTest, FiringSurvivesSinksThatLeaveFailOrReenter) {
  DWORD cookies[3];
  for (int i = 0; i < 3; ++i) cookies[i] = Advise(sinks_[i].Get());

  // The first unadvises itself, the second fails, the third calls the source again.
  sinks_[0]->reaction = [&] { return point_->Unadvise(cookies[0]); };
  sinks_[1]->reaction = [] { return E_FAIL; };
  int depth = 0;
  sinks_[2]->reaction = [&] {
    if (++depth == 1) {
      EXPECT_EQ(thing_->Fire(), S_OK);
    }
    return S_OK;
  };
  EXPECT_EQ(thing_->Fire(), S_OK);
  EXPECT_EQ(sinks_[0]->calls, std::vector<DISPID>{DISPID_TestChanged});
  // Once for the outer firing and once for the inner one.
  EXPECT_EQ(sinks_[1]->calls.size(), 2u);
  EXPECT_EQ(sinks_[2]->calls.size(), 2u);
  EXPECT_EQ(Count(sinks_[0].Get()), 1u);

  // A sink that unadvises the one after it: that one is passed over in this firing.
  sinks_[1]->reaction = [&] { return point_->Unadvise(cookies[2]); };
  sinks_[2]->reaction = [] { return S_OK; };
  thing_->Fire();
  EXPECT_EQ(sinks_[1]->calls.size(), 3u);
  EXPECT_EQ(sinks_[2]->calls.size(), 2u);
}

// A remote sink whose connection has closed answers RPC_E_DISCONNECTED and can never be
// reached again: firing unadvises it. Other failures keep a sink.
TEST_F(ConnectionPointTest, FiringUnadvisesASinkThatHasDisconnected) {
  const DWORD gone = Advise(sinks_[0].Get());
  Advise(sinks_[1].Get());
  sinks_[0]->reaction = [] { return RPC_E_DISCONNECTED; };
  sinks_[1]->reaction = [] { return E_FAIL; };
  EXPECT_EQ(thing_->Fire(), S_OK);
  EXPECT_EQ(Count(sinks_[0].Get()), 1u) << "the point let go of it";
  EXPECT_EQ(point_->Unadvise(gone), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(thing_->Fire(), S_OK);
  EXPECT_EQ(sinks_[0]->calls.size(), 1u);
  EXPECT_EQ(sinks_[1]->calls.size(), 2u);
}

TEST_F(ConnectionPointTest, ReleasingTheObjectReleasesItsSinks) {
  Advise(sinks_[0].Get());
  Advise(sinks_[1].Get());
  point_ = nullptr;
  thing_ = nullptr;
  EXPECT_EQ(Count(sinks_[0].Get()), 1u);
  EXPECT_EQ(Count(sinks_[1].Get()), 1u);
}

}  // namespace
