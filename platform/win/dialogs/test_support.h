// Helpers for this folder's tests: a module handle for test resources, an owner window,
// a modal hook installed for one test, and a parent window (of the recording class)
// that keeps the notifications its children send.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/sys_link.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"

namespace dlgtest {

inline HINSTANCE TestModule() {
  static int module;
  return reinterpret_cast<HINSTANCE>(&module);
}

// Installs `hook` as the modal hook for the lifetime of the object.
class ScopedModalHook {
 public:
  explicit ScopedModalHook(ModalHook hook) { SetModalHook(std::move(hook)); }
  ~ScopedModalHook() { SetModalHook({}); }
};

// One notification seen by a RecordingParent: WM_COMMAND (id, code) or WM_NOTIFY.
struct Notification {
  UINT message;
  int id;
  UINT code;
  bool operator==(const Notification&) const = default;
};

inline std::vector<Notification>& Recorded() {
  static std::vector<Notification> log;
  return log;
}

// Answers WM_NOTIFY with the value in NotifyAnswer().
inline LRESULT& NotifyAnswer() {
  static LRESULT answer = 0;
  return answer;
}

// Holds the last notification block sent to a RecordingParent, copied by the size
// its code has.
inline std::vector<unsigned char>& LastNotifyBlock() {
  static std::vector<unsigned char> block;
  return block;
}

// Keeps a notification sent to a TestWindow in Recorded() and gives its answer; other
// messages are left to the window's default handling.
inline std::optional<LRESULT> RecordNotification(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    Recorded().push_back({WM_COMMAND, LOWORD(wparam), HIWORD(wparam)});
    return 0;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    Recorded().push_back({WM_NOTIFY, static_cast<int>(header->idFrom), header->code});
    const auto* bytes = reinterpret_cast<const unsigned char*>(lparam);
    size_t size = header->code == UDN_DELTAPOS                                   ? sizeof(NMUPDOWN)
                  : header->code == NM_CLICK || header->code == NM_RETURN ? sizeof(NMLINK)
                                                                           : sizeof(NMHDR);
    LastNotifyBlock().assign(bytes, bytes + size);
    return NotifyAnswer();
  }
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    Recorded().push_back({message, 0, LOWORD(wparam)});
    return 0;
  }
  return std::nullopt;
}

// A top-level window of the recording class whose notifications go to Recorded(),
// destroyed with the object.
class TestWindow {
 public:
  TestWindow() : recorder_({WM_COMMAND, WM_NOTIFY, WM_VSCROLL, WM_HSCROLL}) {
    recorder_.SetHandler(
        [](HWND, UINT message, WPARAM wparam, LPARAM lparam) { return RecordNotification(message, wparam, lparam); });
    hwnd_ = recorder_.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 0, {100, 100, 500, 400});
    Recorded().clear();
    NotifyAnswer() = 0;
  }
  ~TestWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

  // A child control of class `class_name`.
  HWND Child(const char* class_name, DWORD style, int id, const char* text = "", int width = 100, int height = 20) {
    return CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

 private:
  win_test::MessageRecorder recorder_;
  HWND hwnd_;
};

inline std::string Render(HWND hwnd) {
  std::string out;
  SendMessageA(hwnd, WM_TK_RENDERTEXT, 0, reinterpret_cast<LPARAM>(&out));
  return out;
}

inline std::string Text(HWND hwnd) {
  char buffer[1024];
  GetWindowTextA(hwnd, buffer, sizeof(buffer));
  return buffer;
}

}  // namespace dlgtest
