#include "extension/dbclient/login_state.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "extension/dbclient/session_test_support.h"

namespace {

using Log = std::vector<std::string>;

TEST(LoginStateTest, BroadcastCallsEveryEntryInOrderWithTheFlag) {
  TestHome home;
  Log log;
  RecordingObserver a(&log, "a"), b(&log, "b");
  LoginState state;
  state.Register(&a);
  state.Register(&b);
  state.Register(&a);  // twice: called twice
  state.Register(nullptr);
  state.SetLoggedIn(true);
  state.Broadcast();
  EXPECT_EQ(log, (Log{"a login", "b login", "a login"}));

  log.clear();
  state.Unregister(&a);  // the first entry only
  state.SetLoggedIn(false);
  state.Broadcast();
  EXPECT_EQ(log, (Log{"b logout", "a logout"}));
}

// An observer may change the list from its own call: one it removes is not called by
// the running broadcast, and one it removes after its call was made stays called.
TEST(LoginStateTest, AnEntryRemovedDuringABroadcastIsNotCalledAfterwards) {
  TestHome home;
  Log log;
  RecordingObserver first(&log, "first"), second(&log, "second"), third(&log, "third");
  LoginState state;
  state.Register(&first);
  state.Register(&second);
  state.Register(&third);
  second.then = [&] {
    state.Unregister(&second);  // itself, from its own call
    state.Unregister(&third);
    state.Unregister(&first);
  };
  state.Broadcast();
  EXPECT_EQ(log, (Log{"first logout", "second logout"}));
  log.clear();
  state.Broadcast();
  EXPECT_TRUE(log.empty());
}

// Counts its calls and whether any came on another thread than the one that made it.
struct CountingObserver : LoginObserver {
  void OnLogin() override { Count(); }
  void OnLogout() override { Count(); }
  void Count() {
    if (std::this_thread::get_id() != owner) ++foreign_calls;
    ++calls;
  }
  std::thread::id owner = std::this_thread::get_id();
  std::atomic<int> calls{0};
  std::atomic<int> foreign_calls{0};
};

// Windows on two threads register and broadcast at the same time: every broadcast
// reaches both observers, each only on its own thread, and none after they left.
TEST(LoginStateTest, ObserversOnTwoThreadsSeeEveryBroadcastOnTheirOwnThread) {
  TestHome home;
  constexpr int kBroadcasts = 500;
  LoginState state;
  std::barrier registered(2), broadcast(2);
  std::atomic<int> calls[2] = {0, 0}, foreign[2] = {0, 0};
  auto window_thread = [&](int mine) {
    CountingObserver observer;
    state.Register(&observer);
    registered.arrive_and_wait();
    for (int i = 0; i < kBroadcasts; ++i) {
      state.SetLoggedIn(i % 2 == 0);
      state.Broadcast();
    }
    EXPECT_TRUE(PumpMessagesUntil([&] { return observer.calls == 2 * kBroadcasts; })) << observer.calls;
    broadcast.arrive_and_wait();
    state.Unregister(&observer);
    calls[mine] = observer.calls.load();
    foreign[mine] = observer.foreign_calls.load();
  };
  std::thread one(window_thread, 0);
  std::thread two(window_thread, 1);
  one.join();
  two.join();
  for (int i : {0, 1}) {
    EXPECT_EQ(calls[i], 2 * kBroadcasts);
    EXPECT_EQ(foreign[i], 0);
  }
}

// A broadcast on another thread returns without waiting for the observer's thread,
// which runs the calls later in the order they were broadcast; a call still queued
// when the observer unregisters is dropped.
TEST(LoginStateTest, CallsHandedToAnotherThreadKeepTheirOrderAndEndWithUnregister) {
  TestHome home;
  LoginState state;
  Log log;
  RecordingObserver observer(&log);
  std::promise<void> registered, broadcast_done, pumped, last_broadcast;
  std::thread window([&] {
    CountingObserver witness;  // keeps the thread's mailbox after `observer` left
    state.Register(&observer);
    state.Register(&witness);
    registered.set_value();
    broadcast_done.get_future().wait();  // busy: no messages handled meanwhile
    EXPECT_TRUE(PumpMessagesUntil([&] { return witness.calls == 3; }));
    pumped.set_value();
    last_broadcast.get_future().wait();
    state.Unregister(&observer);
    EXPECT_TRUE(PumpMessagesUntil([&] { return witness.calls == 4; }));
    state.Unregister(&witness);
  });
  registered.get_future().wait();
  for (bool logged_in : {true, false, true}) {
    state.SetLoggedIn(logged_in);
    state.Broadcast();
  }
  broadcast_done.set_value();
  pumped.get_future().wait();
  EXPECT_EQ(log, (Log{"login", "logout", "login"}));
  state.Broadcast();
  last_broadcast.set_value();
  window.join();
  EXPECT_EQ(log.size(), 3u) << "the call queued before Unregister was dropped";
}

}  // namespace
