// OpenBrowserWindow: a browser window on a user-interface thread of its own.
#include <string>

#include "platform/web/browser/browser_frame.h"
#include "platform/web/browser/web_browser.h"
#include "platform/win/window.h"

namespace {

struct StartRequest {
  std::string url;
  BrowserWindow* window;
  HANDLE ready;
  HRESULT result = E_FAIL;
};

void RunBrowserWindow(StartRequest* start) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts to it
  std::unique_ptr<BrowserFrame> frame = BrowserFrame::Create();
  if (frame == nullptr) {
    SetEvent(start->ready);
    return;
  }
  start->window->frame = frame->window();
  start->window->thread_id = GetCurrentThreadId();
  start->window->browser = ComPtr<IWebBrowser2>(frame->browser());
  start->result = S_OK;
  if (!start->url.empty()) frame->browser()->StartNavigation(start->url);
  SetEvent(start->ready);  // `start` belongs to the opener from here on

  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (frame->TranslateAccelerator(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  frame.reset();
}

DWORD WINAPI BrowserThread(LPVOID parameter) {
  RunBrowserWindow(static_cast<StartRequest*>(parameter));
  return 0;
}

}  // namespace

HRESULT OpenBrowserWindow(std::string_view url, BrowserWindow* window) {
  if (window == nullptr) return E_POINTER;
  *window = BrowserWindow{};
  StartRequest start{std::string(url), window, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  if (start.ready == nullptr) return E_FAIL;
  HANDLE thread = CreateThread(nullptr, 0, BrowserThread, &start, 0, nullptr);
  if (thread == nullptr) {
    CloseHandle(start.ready);
    return E_FAIL;
  }
  WaitForSingleObject(start.ready, INFINITE);
  CloseHandle(start.ready);
  if (FAILED(start.result)) {
    // No window came up; the thread has ended or is ending.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return start.result;
  }
  window->thread = thread;
  return S_OK;
}
