// Plain windows for the shell tests: a class whose procedure is DefWindowProcA.
#pragma once

#include "platform/win/window.h"

inline HWND CreateTestWindow(HWND parent = nullptr) {
  static const ATOM atom = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TkShellTestWindow";
    return RegisterClassExA(&wc);
  }();
  DWORD style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPED;
  return CreateWindowExA(0, MAKEINTATOM(atom), "", style, 10, 20, 100, 50, parent, nullptr,
                         nullptr, nullptr);
}
