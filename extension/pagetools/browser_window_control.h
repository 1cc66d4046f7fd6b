// Browser window control: shows the user-interface bars of every browser window of this
// process, minimises them, restores and cascades them, or closes them (all, or all but
// the one the user works in). The toolbar control that was clicked builds one request
// and sends it, synchronously, to the toolbar control of every browser frame in turn;
// each applies it on its own thread to its own frame and browser.
#pragma once

#include <cstdint>

#include "platform/web/browser/web_browser.h"
#include "platform/win/win_types.h"

// The operations of a request, as bits; the values are those BrowserDefaultAction holds.
enum BrowserWindowOperation : uint32_t {
  kShowInterfaces = 0x001,
  kMinimize = 0x002,
  kCascade = 0x010,
  kCloseOthers = 0x020,
  kCloseAll = 0x100,
};

// One request, shared by every toolbar control that handles it; it travels by address,
// so only the controls of this process see it.
struct BrowserWindowRequest {
  int32_t x = 0;       // left edge of the next cascaded frame
  int32_t y = 0;       // top edge of the next cascaded frame
  int32_t width = 0;   // size of a cascaded frame
  int32_t height = 0;
  HWND own_frame = nullptr;      // the frame of the toolbar that started the request
  HWND current_frame = nullptr;  // the frame whose toolbar handles it now
  uint32_t operations = 0;       // BrowserWindowOperation bits
};

// Where the cascade starts, its step and the size of each frame.
inline constexpr int32_t kCascadeStart = 10;
inline constexpr int32_t kCascadeStep = 25;
inline constexpr int32_t kCascadeWidth = 600;
inline constexpr int32_t kCascadeHeight = 500;

// Builds the request for `operation` on behalf of the toolbar control `toolbar` and
// delivers it: every top-level window of class "IEFrame", in the system's order, becomes
// the current frame in turn, and each descendant of class "TaviskoToolbarCtrl" is sent
// TOOLBAR_WINDOW_COMMAND with the request's address. Frames without a toolbar control
// are left alone. Runs on the toolbar's thread and returns once every frame is done;
// close requests are posted, so frames close afterwards.
void RunBrowserWindowOperation(HWND toolbar, BrowserWindowOperation operation);

// Runs the operation that BrowserDefaultAction names (1 when it cannot be read); values
// that name none do nothing.
void RunBrowserDefaultAction(HWND toolbar);

// TOOLBAR_WINDOW_COMMAND in the receiving toolbar control: applies the request's
// operations, in the order of the bits, to request.current_frame and `browser` (the
// control's own). A cascade moves request.x and request.y on for the next frame. Calls
// on the bars and the frame are not checked.
void ApplyBrowserWindowRequest(BrowserWindowRequest& request, IWebBrowser2* browser);
