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

// Windows on two threads register, broadcast at the same time and unregister: every
// broadcast reaches both observers, and none reaches them after they left.
TEST(LoginStateTest, ObserversOnTwoThreadsEachSeeEveryBroadcast) {
  TestHome home;
  constexpr int kBroadcasts = 500;
  struct CountingObserver : LoginObserver {
    void OnLogin() override { ++calls; }
    void OnLogout() override { ++calls; }
    std::atomic<int> calls{0};
  };
  CountingObserver observers[2];
  LoginState state;
  std::barrier registered(2), broadcast(2);
  auto window_thread = [&](CountingObserver* mine) {
    state.Register(mine);
    registered.arrive_and_wait();
    for (int i = 0; i < kBroadcasts; ++i) {
      state.SetLoggedIn(i % 2 == 0);
      state.Broadcast();
    }
    broadcast.arrive_and_wait();
    state.Unregister(mine);
  };
  std::thread one(window_thread, &observers[0]);
  std::thread two(window_thread, &observers[1]);
  one.join();
  two.join();
  for (const CountingObserver& observer : observers) EXPECT_EQ(observer.calls, 2 * kBroadcasts);
  state.Broadcast();
  for (const CountingObserver& observer : observers) EXPECT_EQ(observer.calls, 2 * kBroadcasts);
}

// Unregister on one thread while a broadcast on another is inside that observer's
// call returns only after the call has ended, so the observer may then be destroyed.
TEST(LoginStateTest, UnregisterWaitsForTheObserversRunningCallOnAnotherThread) {
  TestHome home;
  std::promise<void> entered, release;
  std::atomic<bool> call_ended{false};
  struct BlockingObserver : LoginObserver {
    void OnLogin() override {}
    void OnLogout() override {
      entered->set_value();
      release->get_future().wait();
      call_ended->store(true);
    }
    std::promise<void>* entered;
    std::promise<void>* release;
    std::atomic<bool>* call_ended;
  } observer;
  observer.entered = &entered;
  observer.release = &release;
  observer.call_ended = &call_ended;

  LoginState state;
  state.Register(&observer);
  std::thread broadcaster([&] { state.Broadcast(); });
  entered.get_future().wait();
  std::promise<void> unregistering;
  bool ended_when_unregister_returned = false;
  std::thread leaver([&] {
    unregistering.set_value();
    state.Unregister(&observer);
    ended_when_unregister_returned = call_ended.load();
  });
  unregistering.get_future().wait();
  // Give the leaver time to reach its wait; without it the check below could pass by
  // luck, never fail wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release.set_value();
  leaver.join();
  broadcaster.join();
  EXPECT_TRUE(ended_when_unregister_returned);
}

}  // namespace
