// Test helper: a user-interface thread that builds its windows and then runs its
// message loop until the helper goes, as a browser window's thread does.
#pragma once

#include <functional>
#include <future>
#include <thread>

#include "platform/win/window.h"

class UiThread {
 public:
  explicit UiThread(std::function<void()> build) {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    thread_ = std::thread([build = std::move(build), &started] {
      build();
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
      started.set_value(GetCurrentThreadId());
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!msg.hwnd && msg.message == kQuit) PostQuitMessage(0);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    });
    id_ = id.get();
  }
  ~UiThread() {
    PostThreadMessageA(id_, kQuit, 0, 0);
    thread_.join();
  }
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  DWORD id() const { return id_; }

 private:
  static constexpr UINT kQuit = WM_APP + 1;
  std::thread thread_;
  DWORD id_ = 0;
};
