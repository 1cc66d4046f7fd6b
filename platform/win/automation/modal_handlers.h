// Answers for the modal windows that a test or a script expects: a queue of handlers
// ("when a window titled X opens, do Y"), installed as the window system's modal hook
// (SetModalHook) for the lifetime of the object. One object at a time per process.
//
// Every announced modal window (dialog, message box, property sheet, chooser, menu,
// drag) gets a thread of its own that takes the first queued handler whose matcher
// accepts the window, removes it from the queue and runs it with an Automation; the
// window's thread meanwhile runs its modal loop and serves the handler's messages.
// Its own thread means a handler may wait, and a window that a handler's click opens
// is answered by the next handler. A window that no handler takes within the timeout
// (real time) is a failure: the reporter is called with its title and its rendering,
// then the window is ended without a choice (Automation::Dismiss), so nothing hangs.
// A window that closes before a handler took it (someone else answered it) is no
// failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/automation/automation.h"
#include "platform/win/win_types.h"

class ModalHandlers {
 public:
  using Matcher = std::function<bool(HWND modal)>;
  using Action = std::function<void(const Automation& automation, HWND modal)>;
  // title: the window's text; rendering: RenderWindow of it.
  using FailureReporter = std::function<void(const std::string& title, const std::string& rendering)>;

  // `timeout`: how long an announced window waits for a handler. The default
  // reporter prints to standard error.
  explicit ModalHandlers(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Removes the hook, waits for running handlers (serving the sends they make to this
  // thread), and fails windows still waiting for a handler.
  ~ModalHandlers();
  ModalHandlers(const ModalHandlers&) = delete;
  ModalHandlers& operator=(const ModalHandlers&) = delete;

  // Queues a handler for the next modal window that `matches` accepts; `description`
  // names it in reports.
  void When(std::string description, Matcher matches, Action action);
  // Matchers by the window's title and by its class ("#32768" for menus).
  void WhenTitled(const std::string& title, Action action);
  void WhenClass(const std::string& class_name, Action action);
  // Shortcuts: pick a menu item by its text path; answer a dialog titled `title` by
  // clicking the button with `button_id`.
  void PickMenu(std::vector<std::string> path);
  void AnswerDialog(const std::string& title, int button_id);

  void SetFailureReporter(FailureReporter reporter);
  // Descriptions of the handlers that no window has taken yet.
  std::vector<std::string> Unused() const;
  // Removes the first handler described so that no window has taken yet; false when
  // there is none (a window took it).
  bool Withdraw(const std::string& description);
  // Offers the modal window `modal` to the queue again, as if it had just opened: a
  // handler whose answer left its window open (an entry the window refused) calls it
  // so that the next queued handler answers the window. Any thread.
  void Offer(HWND modal);
  // How many windows were failed so far.
  int failures() const;

  const Automation& automation() const { return automation_; }

 private:
  struct Handler {
    uint64_t serial = 0;
    std::string description;
    Matcher matches;
    Action action;
  };

  void Announce(HWND modal);
  void Serve(HWND modal);
  // Takes the first handler that accepts `modal`; false when there is none.
  bool Take(HWND modal, Handler* handler);
  void Fail(HWND modal);

  const Automation automation_;
  const std::chrono::milliseconds timeout_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Handler> handlers_;           // guarded by mutex_
  std::vector<std::thread> threads_;       // guarded by mutex_
  int running_ = 0;                        // guarded by mutex_
  int failures_ = 0;                       // guarded by mutex_
  uint64_t next_serial_ = 1;               // guarded by mutex_
  bool closing_ = false;                   // guarded by mutex_
  FailureReporter reporter_;               // guarded by mutex_
};
