// Device contexts of windows: GetDC, BeginPaint and EndPaint, the default painting of
// DefWindowProcA, and where a window's DCs draw.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/win/paint_hooks.h"
#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

// An entry exists only between SetPictureTarget and ClearPictureTarget. Any thread may ask for a
// DC meanwhile, so the map is touched only with the mutex held.
struct Targets {
  std::mutex mutex;
  std::map<HWND, tkgdi::PictureTarget> by_window;
};

Targets& PictureTargets() {
  static Targets* targets = new Targets;  // never destroyed: used by threads ending at exit
  return *targets;
}

// A DC of `window` that draws into its picture, if one is being made; else nowhere.
// `area` (client coordinates, optional) narrows the clip further.
HDC NewWindowDc(HWND window, const RECT* area) {
  Targets& targets = PictureTargets();
  std::unique_lock lock(targets.mutex);
  auto it = targets.by_window.find(window);
  if (it == targets.by_window.end()) {
    lock.unlock();
    return tkgdi::CreateWindowDc(window);
  }
  // Copied under the lock: the entry can be erased once the lock is released, and the clip below
  // is narrowed for this DC alone.
  tkgdi::PictureTarget target = it->second;
  lock.unlock();
  if (area != nullptr) {
    const RECT& a = *area;
    RECT& c = target.clip;
    // The area is in client coordinates and the clip in picture coordinates, so the origin is
    // added first. With origin (4, 23), an area starting at (10, 10) starts at (14, 33) in the
    // picture.
    c = {std::max(c.left, a.left + target.origin.x), std::max(c.top, a.top + target.origin.y),
         std::min(c.right, a.right + target.origin.x), std::min(c.bottom, a.bottom + target.origin.y)};
    // Rectangles that do not meet come out inverted and are made empty here: a clip of 0 to 50
    // with an area of 60 to 80 gives left 60 and right 50, then right 60.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
  }
  return tkgdi::CreateTargetDc(window, target.surface, target.origin, target.clip);
}

// BeginPaint does the work: it erases the background and validates the window, without which
// WM_PAINT would keep coming.
void DefaultPaint(HWND window) {
  PAINTSTRUCT paint;
  if (BeginPaint(window, &paint)) EndPaint(window, &paint);
}

// Returns 0 when the class has no brush, which BeginPaint passes on to the painter as fErase TRUE.
LRESULT EraseWithClassBrush(HWND window, HDC dc) {
  char name[256];
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassNameA(window, name, sizeof(name)) == 0 ||
      !GetClassInfoExA(nullptr, name, &wc) || wc.hbrBackground == nullptr) {
    return 0;
  }
  RECT client;
  GetClientRect(window, &client);
  return FillRect(dc, &client, wc.hbrBackground) ? 1 : 0;
}

// Installs the painting of DefWindowProcA when this library is loaded.
const bool kHooksInstalled = [] {
  win::SetPaintHooks({DefaultPaint, EraseWithClassBrush});
  return true;
}();

}  // namespace

namespace tkgdi {

void SetPictureTarget(HWND window, const PictureTarget& target) {
  Targets& targets = PictureTargets();
  std::lock_guard lock(targets.mutex);
  targets.by_window[window] = target;
}

void ClearPictureTarget(HWND window) {
  Targets& targets = PictureTargets();
  std::lock_guard lock(targets.mutex);
  targets.by_window.erase(window);
}

}  // namespace tkgdi

HDC GetDC(HWND window) {
  if (window != nullptr && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return NewWindowDc(window, nullptr);
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (paint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT area;
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // With no update area, a caller outside WM_PAINT gets the whole client area.
  if (!GetUpdateRect(window, &area, FALSE)) GetClientRect(window, &area);
  const bool erase = TakeUpdateErase(window);
  // The area and the erase flag are read before this call empties the update area. Validating
  // before WM_ERASEBKGND is sent keeps anything the handler invalidates pending for the next
  // WM_PAINT.
  ValidateRect(window, nullptr);
  *paint = PAINTSTRUCT{};
  paint->hdc = NewWindowDc(window, &area);
  paint->rcPaint = area;
  if (erase) {
    paint->fErase =
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  }
  return paint->hdc;
}

// Only the DC is left to release, since BeginPaint has already validated the window.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}
