/*
 * Matches modal windows with queued handlers, each window on a thread of its own. The hook calls
 * Announce, which starts a thread running Serve; Serve retries Take until a handler accepts the
 * window, then runs its action, or ends in Fail. The queue, the counters and the reporter are
 * shared under `mutex_`, but matchers, actions and reporters run without it, since they send
 * messages to other threads and may call back into this object. The threads are joined only in the
 * destructor.
 */
#include "platform/win/automation/modal_handlers.h"

#include <strings.h>

#include <cstdio>

#include "platform/win/automation/window_thread.h"
#include "platform/win/menus/menu.h"
#include "platform/win/window.h"

namespace {

// How often a waiting window looks again whether it was closed meanwhile.
constexpr std::chrono::milliseconds kRecheck(5);

void PrintFailure(const std::string& title, const std::string& rendering) {
  std::fprintf(stderr, "No handler answered the modal window \"%s\":\n%s", title.c_str(),
               rendering.c_str());
}

}  // namespace

ModalHandlers::ModalHandlers(std::chrono::milliseconds timeout)
    : automation_(timeout), timeout_(timeout), reporter_(PrintFailure) {
  // Installed last, when all members are ready, because a window may be announced from then on.
  // The hook holds `this`, so the object must stay where it is.
  SetModalHook([this](HWND modal) { Announce(modal); });
}

ModalHandlers::~ModalHandlers() {
  // The order matters: first no new windows come in through the hook, then `closing_` makes the
  // waiting Serve loops give up, and only then are the running ones awaited.
  SetModalHook(nullptr);
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // A handler may still be sending to windows of this thread.
  WaitServingSends(
      [this] {
        std::lock_guard lock(mutex_);
        return running_ == 0;
      },
      std::chrono::hours(24 * 365));
  // Each counted thread has finished its work by now, so the joins are short. Joining earlier
  // would deadlock with a handler that sends a message to this thread, because join serves no
  // messages.
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
}

void ModalHandlers::When(std::string description, Matcher matches, Action action) {
  {
    std::lock_guard lock(mutex_);
    handlers_.push_back({next_serial_++, std::move(description), std::move(matches), std::move(action)});
  }
  // A window may already be waiting for this handler, so its thread is woken to look again.
  changed_.notify_all();
}

void ModalHandlers::WhenTitled(const std::string& title, Action action) {
  When("window titled \"" + title + "\"",
       [this, title](HWND modal) { return automation_.Text(modal) == title; }, std::move(action));
}

void ModalHandlers::WhenClass(const std::string& class_name, Action action) {
  When("window of class \"" + class_name + "\"",
       [this, class_name](HWND modal) {
         return strcasecmp(automation_.ClassName(modal).c_str(), class_name.c_str()) == 0;
       },
       std::move(action));
}

void ModalHandlers::PickMenu(std::vector<std::string> path) {
  // Built before `path` is moved into the action below.
  std::string description = "menu item";
  for (const std::string& text : path) description += " \"" + text + "\"";
  When(description, [this](HWND modal) { return automation_.ClassName(modal) == kMenuWindowClass; },
       [path = std::move(path)](const Automation& automation, HWND menu) {
         // If the item can't be picked, the menu would stay open and hold its thread in the menu
         // loop, so it is closed without a choice.
         if (!automation.PickMenuItem(menu, path)) automation.DismissMenu(menu);
       });
}

void ModalHandlers::AnswerDialog(const std::string& title, int button_id) {
  WhenTitled(title, [button_id](const Automation& automation, HWND dialog) {
    automation.AnswerDialog(dialog, button_id);
  });
}

void ModalHandlers::SetFailureReporter(FailureReporter reporter) {
  std::lock_guard lock(mutex_);
  reporter_ = std::move(reporter);
}

std::vector<std::string> ModalHandlers::Unused() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> unused;
  for (const Handler& handler : handlers_) unused.push_back(handler.description);
  return unused;
}

bool ModalHandlers::Withdraw(const std::string& description) {
  std::lock_guard lock(mutex_);
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (it->description != description) continue;
    handlers_.erase(it);
    return true;
  }
  return false;
}

void ModalHandlers::Offer(HWND modal) { Announce(modal); }

int ModalHandlers::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void ModalHandlers::Announce(HWND modal) {
  // On the modal window's thread, before its loop runs: hand the window over and return.
  std::lock_guard lock(mutex_);
  // Counted here and not in the new thread, so the destructor can't see 0 while a thread is still
  // starting.
  ++running_;
  threads_.emplace_back([this, modal] {
    Serve(modal);
    std::lock_guard lock(mutex_);
    --running_;
  });
}

void ModalHandlers::Serve(HWND modal) {
  auto deadline = std::chrono::steady_clock::now() + timeout_;
  Handler handler;
  // Take comes before the checks for closing and time, so a window gets at least one try even with
  // a zero timeout.
  while (!Take(modal, &handler)) {
    if (!IsWindow(modal)) return;  // answered by someone else
    std::unique_lock lock(mutex_);
    if (closing_ || std::chrono::steady_clock::now() >= deadline) {
      // Fail locks `mutex_` again, and it is not recursive.
      lock.unlock();
      Fail(modal);
      return;
    }
    changed_.wait_for(lock, kRecheck);
  }
  handler.action(automation_, modal);
}

bool ModalHandlers::Take(HWND modal, Handler* handler) {
  // Matchers read the window through messages: they run without the lock, on a copy.
  std::deque<Handler> queued;
  {
    std::lock_guard lock(mutex_);
    queued = handlers_;
  }
  for (size_t i = 0; i < queued.size(); ++i) {
    if (!queued[i].matches(modal)) continue;
    std::lock_guard lock(mutex_);
    // Another window's thread may have taken it meanwhile.
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      // Say two windows both copied handlers 1 and 2 and both match 1. The first to lock takes it;
      // the other no longer finds serial 1 and goes on to 2.
      if (it->serial != queued[i].serial) continue;
      *handler = std::move(*it);
      handlers_.erase(it);
      return true;
    }
  }
  return false;
}

void ModalHandlers::Fail(HWND modal) {
  FailureReporter reporter;
  {
    std::lock_guard lock(mutex_);
    ++failures_;
    reporter = reporter_;
  }
  // The title and the rendering are read while the window still exists; Dismiss comes after.
  if (reporter) reporter(automation_.Text(modal), RenderWindow(modal));
  automation_.Dismiss(modal);
}
