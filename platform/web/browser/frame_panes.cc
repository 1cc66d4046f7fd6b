/*
 * Provides the window classes for the explorer-bar area and the document area of a browser frame.
 * The document area keeps two callbacks in a heap object tied to its window: one supplies the text
 * when a render message arrives, the other draws on WM_PAINT. The setters fill in that object, so
 * they have an effect only while the window exists. The explorer-bar area keeps no state and
 * simply stretches its children to its own size.
 */
#include "platform/web/browser/frame_panes.h"

#include <mutex>

#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

// What the document area shows, as text and as a picture.
struct DocumentSources {
  std::function<std::string()> text;
  std::function<void(HDC, const RECT&)> painter;
};

// Gives null before WM_NCCREATE and after WM_NCDESTROY. It may be used only on windows of the
// document area class, because another class can keep something else in its user data.
DocumentSources* SourcesOf(HWND hwnd) {
  return reinterpret_cast<DocumentSources*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void PaintDocumentArea(HWND hwnd) {
  // BeginPaint and EndPaint enclose both branches; without them the area would stay invalid and
  // WM_PAINT would keep coming.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  const DocumentSources* sources = SourcesOf(hwnd);
  if (sources != nullptr && sources->painter) {
    sources->painter(dc, client);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  }
  EndPaint(hwnd, &ps);
}

LRESULT DocumentAreaProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      // The message goes on to DefWindowProcA, whose nonzero result lets the creation of the
      // window continue.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new DocumentSources));
      break;
    case WM_NCDESTROY:
      delete SourcesOf(hwnd);
      // Clearing the pointer makes a later SourcesOf return null instead of the deleted object.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_PAINT:
      PaintDocumentArea(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painter fills the whole area
    case WM_TK_RENDERTEXT:
      if (lparam) {
        DocumentSources* sources = SourcesOf(hwnd);
        std::string* out = reinterpret_cast<std::string*>(lparam);
        *out += "Document:\n";
        // The page's lines sit one level below the area's own.
        std::string text = sources->text ? sources->text() : std::string();
        // Cuts the text at each newline and keeps empty lines: "a\n\nb" becomes three lines, the
        // middle one only spaces. A newline at the very end adds no further line.
        for (size_t start = 0; start < text.size();) {
          size_t end = text.find('\n', start);
          if (end == std::string::npos) end = text.size();
          *out += "  " + text.substr(start, end - start) + "\n";
          start = end + 1;
        }
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The bar fills the area: the area is laid out only once it is shown, after the bar
// was placed in it, and again whenever the frame's size changes.
LRESULT ExplorerBarAreaProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TK_RENDERTEXT) {
    if (lparam) *reinterpret_cast<std::string*>(lparam) += "Explorer bar:\n";
    return 0;
  }
  if (message == WM_SIZE) {
    // WM_SIZE carries the new client width and height in the two words of lparam; each direct
    // child is moved to the corner and given that size.
    for (HWND bar = GetWindow(hwnd, GW_CHILD); bar != nullptr; bar = GetWindow(bar, GW_HWNDNEXT))
      MoveWindow(bar, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

}  // namespace

void RegisterFramePaneClasses() {
  // Frames run on threads of their own, so two of them may arrive here together; call_once lets
  // one register and makes the other wait until both classes exist.
  static std::once_flag once;
  std::call_once(once, [] {
    Register(kExplorerBarAreaClass, ExplorerBarAreaProc);
    Register(kDocumentAreaClass, DocumentAreaProc);
  });
}

void SetDocumentTextSource(HWND document_area, std::function<std::string()> source) {
  // Replaces any earlier source; a window that has no sources object is passed over silently.
  if (DocumentSources* own = SourcesOf(document_area)) own->text = std::move(source);
}

void SetDocumentPainter(HWND document_area, std::function<void(HDC, const RECT&)> painter) {
  if (DocumentSources* own = SourcesOf(document_area)) own->painter = std::move(painter);
}
