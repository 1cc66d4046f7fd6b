// Test helper: a window class whose procedure records every message it receives,
// so tests compare what a window saw with a table of expected messages. It is also
// the recording parent of the controls' tests: a handler reads what a notification's
// block holds while it is live and gives the parent's answer.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "platform/win/window.h"

namespace win_test {

enum class Delivery {
  kSent,       // SendMessageA on the window's own thread (a direct call)
  kSentOther,  // SendMessageA from another thread
  kPosted,     // dispatched from the queue by Pump or a loop that called MarkDispatch
};

struct Recorded {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  Delivery delivery;
  bool operator==(const Recorded&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Recorded& r);

class MessageRecorder {
 public:
  // What a window answers instead of DefWindowProcA when this returns a value.
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  // Records only these messages (all when empty).
  explicit MessageRecorder(std::set<UINT> watched = {});
  // Records only the messages from `first` to `last`, both included: every application
  // message, say, for windows that stand for a peer whose whole vocabulary is there.
  static MessageRecorder Between(UINT first, UINT last);

  // A window of the recording class on the calling thread, at `frame` (in its
  // parent's coordinates).
  HWND Create(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr,
              int id = 0, DWORD ex_style = 0, RECT frame = {10, 20, 310, 220});
  void SetHandler(Handler handler);

  std::vector<Recorded> Take();         // what was recorded so far, clearing it
  std::vector<Recorded> Of(HWND hwnd);  // without clearing, for one window

  // The procedure of the recording class, for subclassing tests.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static const char* ClassName();

 private:
  explicit MessageRecorder(std::function<bool(UINT)> watches);
  static void RegisterRecordingClass();
  LRESULT Record(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  const std::function<bool(UINT)> watches_;  // whether a message is recorded
  std::mutex mutex_;
  std::vector<Recorded> records_;
  Handler handler_;
};

// Runs `body` on a new thread (CreateThread); the handle is signalled when it ended.
HANDLE StartThread(std::function<void()> body);
// Waits for a thread started by StartThread and closes its handle; false when it
// did not end within a few seconds (a hang becomes a failure, not a stuck test).
bool JoinThread(HANDLE thread);

// Tells the recorders that `msg`, about to be dispatched, came from the queue.
void MarkDispatch(const MSG& msg);
// Dispatches what the calling thread's queue holds (timers included) until empty.
void Pump();

}  // namespace win_test
