/*
 * Delivers one request, kept on the caller's stack, through two nested enumerations: top-level
 * windows are filtered by class, then the descendants of each match. The request's address travels
 * as the LPARAM of both callbacks and then as the WPARAM of the message. ApplyBrowserWindowRequest
 * is the receiving half: it reads the current frame set just before and advances the shared
 * cascade position, so frames must be handled one after another.
 */
#include "extension/pagetools/browser_window_control.h"

#include <string_view>

#include "extension/core/toolbar_messages.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/win/window.h"

namespace {

constexpr char kBrowserFrameClass[] = "IEFrame";

bool HasClass(HWND window, std::string_view name) {
  char class_name[1024] = "";
  // If the call fails, the buffer keeps its empty string and the window matches neither class.
  GetClassNameA(window, class_name, sizeof class_name);
  return class_name == name;
}

BOOL CALLBACK SendToToolbar(HWND window, LPARAM request) {
  // Sent, not posted: the sender waits, so the request on its stack is still alive when the
  // control reads it.
  if (HasClass(window, kToolbarCtrlClass)) SendMessageA(window, TOOLBAR_WINDOW_COMMAND, static_cast<WPARAM>(request), 0);
  return TRUE;
}

BOOL CALLBACK SendToFrame(HWND window, LPARAM request) {
  if (!HasClass(window, kBrowserFrameClass)) return TRUE;
  // Must be set before the children are enumerated, since the receiving control takes its frame
  // from here.
  reinterpret_cast<BrowserWindowRequest*>(request)->current_frame = window;
  EnumChildWindows(window, SendToToolbar, request);
  return TRUE;
}

// The browser frame that holds the toolbar control: its top-level window, however many
// windows the browser puts between the two (the rebar is the frame's own child here).
HWND FrameOfToolbar(HWND toolbar) { return GetAncestor(toolbar, GA_ROOT); }

}  // namespace

void RunBrowserWindowOperation(HWND toolbar, BrowserWindowOperation operation) {
  BrowserWindowRequest request;
  request.operations = operation;
  request.own_frame = toolbar;  // consulted only by close others, which sets the frame
  if (operation == kCascade) {
    request.x = request.y = kCascadeStart;
    request.width = kCascadeWidth;
    request.height = kCascadeHeight;
  }
  // The comparison in close others is between top-level frames; the toolbar's own handle would
  // match none, and the user's window would close too.
  if (operation == kCascade || operation == kCloseOthers) request.own_frame = FrameOfToolbar(toolbar);
  EnumWindows(SendToFrame, reinterpret_cast<LPARAM>(&request));
}

void RunBrowserDefaultAction(HWND toolbar) {
  DWORD action = kShowInterfaces;
  RegistryKey key;
  RegistryValue value{std::string(kBrowserDefaultAction)};
  // A value of another kind, such as text, also leaves the default in place.
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false) && key.Read(value) &&
      value.kind() == RegistryValue::Kind::Number) {
    action = value.number();
  }
  // Only a single operation passes: a stored 0x003 (show and minimise together) matches no case
  // and does nothing, although ApplyBrowserWindowRequest tests the bits separately.
  switch (action) {
    case kShowInterfaces:
    case kMinimize:
    case kCascade:
    case kCloseOthers:
    case kCloseAll:
      RunBrowserWindowOperation(toolbar, static_cast<BrowserWindowOperation>(action));
      break;
    default:
      break;
  }
}

void ApplyBrowserWindowRequest(BrowserWindowRequest& request, IWebBrowser2* browser) {
  HWND frame = request.current_frame;
  // Without a browser only the bars are skipped; the frame operations below still run.
  if ((request.operations & kShowInterfaces) && browser != nullptr) {
    browser->put_AddressBar(VARIANT_TRUE);
    browser->put_ToolBar(1);
    browser->put_StatusBar(VARIANT_TRUE);
    browser->put_MenuBar(VARIANT_TRUE);
    browser->put_Resizable(VARIANT_TRUE);
  }
  if (request.operations & kMinimize) ShowWindow(frame, SW_MINIMIZE);
  if (request.operations & kCascade) {
    // A minimised or maximised frame has to return to its normal state before it is given a
    // position and size.
    ShowWindow(frame, SW_RESTORE);
    SetWindowPos(frame, HWND_TOP, request.x, request.y, request.width, request.height, 0);
    // Successive frames land at 10,10, then 35,35, then 60,60.
    request.x += kCascadeStep;
    request.y += kCascadeStep;
  }
  // Posted so that the frame is not destroyed while its toolbar control is still inside this call.
  if ((request.operations & kCloseOthers) && frame != request.own_frame) PostMessageA(frame, WM_CLOSE, 0, 0);
  if (request.operations & kCloseAll) PostMessageA(frame, WM_CLOSE, 0, 0);
}
