// For tests: plain windows, of one class whose procedure is DefWindowProcA, to own or
// parent the windows and controls under test.
#pragma once

#include "platform/win/window.h"

// Registers a class of `name` with procedure `proc` (once: a second registration fails
// harmlessly) and gives its atom, or 0.
inline ATOM RegisterTestClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc);
}

// A window of the plain class on the calling thread at `frame` (in its parent's
// coordinates); null when it cannot be made.
inline HWND CreatePlainWindow(const char* title, DWORD style, RECT frame, HWND parent = nullptr) {
  static const ATOM atom = RegisterTestClass("TkPlainTestWindow", DefWindowProcA);
  return CreateWindowExA(0, MAKEINTATOM(atom), title, style, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, parent, nullptr, nullptr, nullptr);
}

// An untitled plain window: a visible child of `parent` when given, else a hidden
// top-level window.
inline HWND CreateTestWindow(HWND parent = nullptr) {
  return CreatePlainWindow("", parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPED, {10, 20, 110, 70}, parent);
}
