/*
 * Tests how command lines are read, when the lifetime monitor posts its quit, and one whole run of
 * the server on a second thread. The timed tests use a manual clock instead of real seconds: a
 * test waits until the monitor has begun an idle wait, advances the clock and then polls for the
 * outcome. That order matters, because a wait that begins after the advance may count from the
 * later time. Where nothing should happen, a short real pause first gives the monitor the chance
 * to act wrongly.
 */
#include "dbserver/server/server_module.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "dbserver/server/server_test_support.h"
#include "platform/base/clock.h"
#include "testing/test_eventually.h"

namespace {

// Lets real time pass, so that a monitor that wrongly decided to quit has done so.
void LetTheMonitorLook() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// The match is on the end of the line, ignores case and needs a '/' or '-' right before the word:
// "-x-RegServer" registers because it ends in "-RegServer", while "RegServer" and "/RegServer now"
// serve.
TEST(ServerCommandLine, SwitchesAreRecognisedOnlyAtTheEnd) {
  const struct {
    const char* line;
    ServerAction action;
  } cases[] = {
      {"/RegServer", ServerAction::kRegister},
      {"-regserver", ServerAction::kRegister},
      {"-UnRegSERVER", ServerAction::kUnregister},
      {"/unregserver", ServerAction::kUnregister},
      {"-Embedding", ServerAction::kServe},
      {"", ServerAction::kServe},
      {"RegServer", ServerAction::kServe},
      {"/RegServer now", ServerAction::kServe},
      {"-Embedding /RegServer", ServerAction::kRegister},
      {"-x-RegServer", ServerAction::kRegister},
      {"/Reg", ServerAction::kServe},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.line), c.action) << '"' << c.line << '"';
}

// Words are judged whole and one by one here, so "-x-RegServer" is invalid although
// ParseCommandLine would register for it. A help word is valid alone but not beside "-Embedding".
TEST(ServerCommandLine, WordsThatAreNoSwitchAreRefusedAndHelpIsAsked) {
  using Words = std::vector<std::string_view>;
  const struct {
    Words words;
    ServerArguments expected;
  } cases[] = {
      {{}, ServerArguments::kValid},
      {{"-Embedding"}, ServerArguments::kValid},
      {{"/regserver"}, ServerArguments::kValid},
      {{"-UNREGSERVER"}, ServerArguments::kValid},
      {{"-Embedding", "/RegServer"}, ServerArguments::kValid},
      {{"--help"}, ServerArguments::kHelp},
      {{"-h"}, ServerArguments::kHelp},
      {{"/?"}, ServerArguments::kHelp},
      {{"--help", "-Embedding"}, ServerArguments::kInvalid},
      {{"--regserver"}, ServerArguments::kInvalid},
      {{"RegServer"}, ServerArguments::kInvalid},
      {{"-"}, ServerArguments::kInvalid},
      {{"-x-RegServer"}, ServerArguments::kInvalid},
      {{"/Embedding", "file.xml"}, ServerArguments::kInvalid},
  };
  for (const auto& c : cases) {
    // Joined for the failure message; the call gets the separate words.
    std::string line;
    for (std::string_view word : c.words) line.append(word).append(" ");
    EXPECT_EQ(CheckServerArguments(c.words), c.expected) << '"' << line << '"';
  }
}

class ServerLifetimeTest : public ::testing::Test {
 protected:
  // `n` counts the waits begun since the start: 1 is the first, 2 the one after a lock and unlock.
  // A failed ASSERT leaves this helper but not the calling test.
  void WaitForIdleWait(uint64_t n) {
    ASSERT_TRUE(Eventually([&] { return lifetime_.IdleWaitsBegun() >= n; }));
  }

  // Declared before lifetime_, so the manual clock is in place when the lifetime is built and is
  // still there when it is destroyed.
  ScopedManualClock clock_;
  ServerLifetime lifetime_;
};

TEST_F(ServerLifetimeTest, QuitsAfterTenIdleSecondsUnlessAClientCameBack) {
  lifetime_.StartMonitor();
  WaitForIdleWait(1);
  clock_->AdvanceMilliseconds(9999);
  LetTheMonitorLook();
  EXPECT_FALSE(lifetime_.QuitPosted());

  // A client comes and goes again: the ten seconds start over.
  lifetime_.Lock();
  lifetime_.Unlock();
  WaitForIdleWait(2);
  clock_->AdvanceMilliseconds(9999);
  LetTheMonitorLook();
  EXPECT_FALSE(lifetime_.QuitPosted());
  // Only now are ten seconds full since the second wait began. At the check above 19998 ms had
  // passed since the first wait, so a timer that did not start over would already have quit.
  clock_->AdvanceMilliseconds(1);
  EXPECT_TRUE(Eventually([&] { return lifetime_.QuitPosted(); }));
}

TEST_F(ServerLifetimeTest, AHeldLockKeepsTheServerRunning) {
  lifetime_.StartMonitor();
  WaitForIdleWait(1);
  lifetime_.Lock();
  // Six times the idle limit passes under the lock, so the wait begun before Lock() must not end
  // in a quit.
  clock_->Advance(60);
  LetTheMonitorLook();
  EXPECT_FALSE(lifetime_.QuitPosted());

  lifetime_.Unlock();
  WaitForIdleWait(2);
  clock_->Advance(10);
  EXPECT_TRUE(Eventually([&] { return lifetime_.QuitPosted(); }));
}

class ServerRunTest : public ServerTest {
 protected:
  ScopedManualClock clock_;
};

TEST_F(ServerRunTest, ServesTheOneManagerUntilIdleThenRevokes) {
  ServerModule module;
  // RunServer blocks until the server quits, hence the thread. `module` has to be declared first:
  // a future from std::async waits in its destructor, so the thread has ended before the module
  // goes.
  std::future<int> run = std::async(std::launch::async, [&] { return RunServer(module); });

  ComPtr<IClassFactory> factory;
  // The thread registers its class objects at some moment after it starts, so the first request is
  // retried.
  ASSERT_TRUE(Eventually([&] {
    return SUCCEEDED(CoGetClassObject(CLSID_DBObjMgr, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                      factory.ReceiveVoid()));
  }));
  ComPtr<IDBObjMgr> first, second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IDBObjMgr::kIid, first.ReceiveVoid()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IDBObjMgr::kIid, second.ReceiveVoid()), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.Get(), &module.manager());
  ComPtr<IClassFactory> connections;
  EXPECT_EQ(CoGetClassObject(CLSID_DBConnection, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                             connections.ReceiveVoid()),
            S_OK);
  // Dropped here so that the references still held are the three released below.
  connections.Reset();

  // Held references keep it serving however long it waits.
  ASSERT_TRUE(Eventually([&] { return module.lifetime().IdleWaitsBegun() >= 1; }));
  clock_->Advance(30);
  LetTheMonitorLook();
  EXPECT_EQ(run.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // Read before the releases: a count above it proves that a new idle wait began afterwards, which
  // the ten seconds can then run out.
  const uint64_t waits = module.lifetime().IdleWaitsBegun();
  first.Reset();
  second.Reset();
  factory.Reset();
  ASSERT_TRUE(Eventually([&] { return module.lifetime().IdleWaitsBegun() > waits; }));
  clock_->Advance(10);
  ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(run.get(), 0);
  // The class object is no longer found, so RunServer revoked it before returning.
  EXPECT_EQ(CoGetClassObject(CLSID_DBObjMgr, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                             factory.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
}

}  // namespace
