#include "platform/win/input_watch.h"

#include <unistd.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/window.h"

namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int read_end() const { return fds_[0]; }
  void Write(char c) { ASSERT_EQ(write(fds_[1], &c, 1), 1); }
  char Read() {
    char c = 0;
    EXPECT_EQ(read(fds_[0], &c, 1), 1);
    return c;
  }
  void CloseReadEnd() {
    close(fds_[0]);
    fds_[0] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// A thread that makes a watch on `pipe` and then only pumps messages until WM_QUIT.
// Each byte read is recorded with the thread that read it; reading 'q' quits, 's'
// stops the watch (ready answers false).
struct PumpingThread {
  Pipe& pipe;
  std::vector<std::pair<char, std::thread::id>> seen;  // the pumping thread's own
  std::atomic<int> count{0};                            // of seen, for other threads
  std::promise<DWORD> started;
  std::thread thread;

  explicit PumpingThread(Pipe& p) : pipe(p) {
    thread = std::thread([this] {
      InputWatch watch(pipe.read_end(), [this] {
        char c = pipe.Read();
        seen.emplace_back(c, std::this_thread::get_id());
        ++count;
        if (c == 'q') PostQuitMessage(0);
        return c != 's';
      });
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
      started.set_value(GetCurrentThreadId());
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
  }
  std::vector<std::pair<char, std::thread::id>> Join() {
    std::thread::id id = thread.get_id();
    thread.join();
    for (auto& entry : seen) EXPECT_EQ(entry.second, id) << entry.first;
    return seen;
  }
};

std::string Letters(const std::vector<std::pair<char, std::thread::id>>& seen) {
  std::string letters;
  for (auto& entry : seen) letters += entry.first;
  return letters;
}

TEST(InputWatchTest, InputIsServedOnTheOwnersThreadWhileItWaitsForMessages) {
  Pipe pipe;
  PumpingThread pumping(pipe);
  pumping.started.get_future().wait();
  for (char c : std::string("abq")) pipe.Write(c);
  EXPECT_EQ(Letters(pumping.Join()), "abq");
}

TEST(InputWatchTest, AWatchThatSaysStopIsNotCalledAgain) {
  Pipe pipe;
  PumpingThread pumping(pipe);
  DWORD thread = pumping.started.get_future().get();
  pipe.Write('s');
  pipe.Write('x');
  // The 'x' stays unread: once the watch stopped, only the quit ends the loop.
  while (pumping.count == 0) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessageA(thread, WM_QUIT, 0, 0));
  EXPECT_EQ(Letters(pumping.Join()), "s");
  EXPECT_EQ(pipe.Read(), 'x');
}

TEST(InputWatchTest, NothingRunsAfterTheWatchIsDestroyedAndTheOriginalMayCloseMeanwhile) {
  Pipe pipe;
  std::atomic<int> calls{0};
  {
    InputWatch watch(pipe.read_end(), [&] {
      ++calls;
      return true;
    });
    pipe.Write('a');
    // Whether or not the watch has handed the input over yet, destroying it on this
    // thread before the thread pumps means `ready` never runs.
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(calls, 0);

  // The watch keeps a duplicate of its descriptor: closing the original is safe.
  std::optional<InputWatch> watch;
  watch.emplace(pipe.read_end(), [&] { return ++calls, false; });
  pipe.CloseReadEnd();
  watch.reset();
  EXPECT_EQ(calls, 0);
}

}  // namespace
