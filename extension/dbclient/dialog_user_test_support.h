// The user of modal dialogs and message boxes in the extension's tests: a transcript of
// what the user saw and did, and the answer to a message box that notes its icon and
// text there. Nothing here needs a database server.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/message_box.h"

// What the user saw and did, in order; written from the handlers' threads and the
// observers' calls.
class Transcript {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The line a message box leaves in the transcript.
inline std::string MessageLine(const std::string& icon, const std::string& text) {
  return "message (" + icon + "): " + text;
}

// The user answers the next message box captioned `caption` with the button
// `answer`, noting its icon and text in `transcript` (MessageLine).
inline void AnswerMessageBox(TestModalHandlers& handlers, Transcript& transcript, const std::string& caption,
                             int answer) {
  handlers.WhenTitled(caption, [&transcript, answer](const Automation& a, HWND box) {
    HWND icon = a.FindControl(box, kMessageBoxIconId);
    transcript.Add(MessageLine(icon != nullptr ? a.Text(icon) : "none", a.Text(a.FindControl(box, kMessageBoxTextId))));
    a.AnswerDialog(box, answer);
  });
}
