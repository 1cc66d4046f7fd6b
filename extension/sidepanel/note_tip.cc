/*
 * Lays text out, paints it and takes it away again in one reusable popup window. Show splits and
 * measures the text and stores the lines with their tops; Paint later draws from those two
 * vectors, so measuring and painting have to use the same font. The window finds its object
 * through a window property, which WindowProc reads for each message. The timer, or a direct Hide,
 * ends the display but keeps the window for the next Show.
 */
#include "extension/sidepanel/note_tip.h"

#include <algorithm>

#include "platform/win/shell/gdi.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

constexpr char kNoteTipClass[] = "TaviskoNoteTip";
constexpr char kObjectProperty[] = "TaviskoNoteTip";
constexpr UINT_PTR kHideTimer = 1;
constexpr int kLineX = 2;
constexpr int kLineGap = 2;
constexpr int kExtraWidth = 5;

bool RegisterNoteTipClass(WNDPROC procedure) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = kNoteTipClass;
  return RegisterClassExA(&wc) != 0;
}

// The system's icon-title font, or the default font when it cannot be had; the caller
// deletes it.
HFONT IconTitleFont() {
  LOGFONTA description{};
  if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof description, &description, 0)) return nullptr;
  return CreateFontIndirectA(&description);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Runs even when no line feed was found, so the result has at least one line: an empty text
  // gives one empty line.
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

NoteTip::~NoteTip() {
  // The popup may be gone already, since Windows destroys an owned window together with its owner.
  if (!IsWindow(window_)) return;
  // A window of another thread outlives this call; it no longer knows the popup.
  RemovePropA(window_, kObjectProperty);
  DestroyWindow(window_);
}

bool NoteTip::Show(HWND owner, const std::string& text, POINT at) {
  if (!IsWindow(window_)) {
    // Registration runs once per process and its result is kept, because registering the same
    // class name again would fail.
    static const bool registered = RegisterNoteTipClass(&NoteTip::WindowProc);
    if (!registered) return false;
    window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kNoteTipClass, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                              owner, nullptr, nullptr, nullptr);
    if (window_ == nullptr) return false;
    // Messages sent during creation arrive before the property exists and fall through to
    // DefWindowProcA.
    SetPropA(window_, kObjectProperty, this);
  }
  lines_ = SplitLines(text);
  line_tops_.clear();
  HFONT font = IconTitleFont();
  int width = 0;
  int y = 0;
  for (const std::string& line : lines_) {
    SIZE size = MeasureText(font, line);
    width = std::max(width, kLineX + static_cast<int>(size.cx));
    line_tops_.push_back(y);
    y += size.cy + kLineGap;
  }
  if (font != nullptr) DeleteObject(font);
  SetWindowPos(window_, HWND_TOPMOST, at.x, at.y + kBelowClick, width + kExtraWidth, y, SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  // Setting a timer with the same id replaces the running one, so a second Show starts the delay
  // afresh.
  SetTimer(window_, kHideTimer, kHideDelay, nullptr);
  return true;
}

void NoteTip::Hide() {
  if (!IsWindow(window_)) return;
  KillTimer(window_, kHideTimer);
  ShowWindow(window_, SW_HIDE);
}

void NoteTip::Paint(HWND hwnd) const {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
  HFONT font = IconTitleFont();
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < lines_.size() && i < line_tops_.size(); ++i)
    TextOutA(dc, kLineX, line_tops_[i], lines_[i].data(), static_cast<int>(lines_[i].size()));
  // A font must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  if (previous != nullptr) SelectObject(dc, previous);
  if (font != nullptr) DeleteObject(font);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK NoteTip::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<NoteTip*>(GetPropA(hwnd, kObjectProperty));
  if (self != nullptr) {
    switch (message) {
      case WM_TIMER:
        if (wParam == kHideTimer) self->Hide();
        return 0;
      case WM_PAINT:
        self->Paint(hwnd);
        return 0;
      case WM_TK_RENDERTEXT: {
        auto* out = reinterpret_cast<std::string*>(lParam);
        for (const std::string& line : self->lines_) *out += line + "\n";
        return 0;
      }
      case WM_NCDESTROY:
        RemovePropA(hwnd, kObjectProperty);
        break;
      default:
        break;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
