/*
 * Implements the window procedure of the static control, which shows text, a line, a filled
 * rectangle, a bitmap or an icon depending on its style. Its only state is a StaticModel, created
 * at WM_CREATE and destroyed at WM_NCDESTROY, holding one picture handle and its type. The picture
 * comes from a "#N" window name at creation or from STM_SETIMAGE and STM_SETICON later. Painting
 * and text rendering both read the style and the model afresh each time.
 */
#include "platform/win/dialogs/static_control.h"

#include <charconv>
#include <string>

#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/control_paint.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

namespace {

// The key under which the model is attached to the window; creating, fetching and destroying it
// must all use the same one.
constexpr char kModel[] = "tk.static";

// There is a single slot, so setting an icon replaces a bitmap and the reverse. The handle is not
// owned: destroying the model does not free the picture.
struct StaticModel {
  HANDLE image = nullptr;
  WPARAM image_type = IMAGE_BITMAP;
};

// The masked bits hold one value, not a set of flags, so compare the result with ==. Flags such as
// SS_NOTIFY and SS_CENTERIMAGE lie outside the mask and are tested on the full style.
DWORD Type(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// Appends one line to `out`. An icon control named "#143" gives "[Icon #143 set]" once its picture
// is loaded and "[Icon #143]" before that.
void Render(HWND hwnd, const StaticModel& m, std::string* out) {
  DWORD type = Type(hwnd);
  if (type == SS_ICON || type == SS_BITMAP) {
    std::string line = type == SS_ICON ? "[Icon" : "[Bitmap";
    std::string name = tkdlg::WindowText(hwnd);
    if (!name.empty()) line += " " + name;
    if (m.image != nullptr) line += " set";
    *out += line + "]\n";
  } else if (type == SS_ETCHEDHORZ) {
    *out += "----\n";
  } else {
    *out += tkdlg::Quoted(tkdlg::WindowText(hwnd)) + "\n";
  }
}

// Stores a picture and answers the one it replaces.
LRESULT SetImage(HWND hwnd, StaticModel* m, WPARAM type, HANDLE image) {
  // The old handle goes back to the sender, who decides whether to free it.
  HANDLE previous = m->image;
  m->image = image;
  m->image_type = type;
  return reinterpret_cast<LRESULT>(previous);
}

// Where a picture of `width` by `height` goes: the top-left corner, or centred with
// SS_CENTERIMAGE.
POINT PicturePlace(HWND hwnd, const RECT& client, LONG width, LONG height) {
  POINT place{client.left, client.top};
  if (GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_CENTERIMAGE) {
    // A 32-pixel picture in a client area 100 wide starts at 34. In one only 20 wide it starts at
    // -6, so it overhangs equally on both sides.
    place.x += (client.right - client.left - width) / 2;
    place.y += (client.bottom - client.top - height) / 2;
  }
  return place;
}

// A bitmap with pixels.
void PaintBitmap(HWND hwnd, HBITMAP bitmap, HDC dc, const RECT& client) {
  BITMAP shape;
  if (GetObjectA(bitmap, sizeof(shape), &shape) != sizeof(shape)) return;  // no pixels
  const POINT place = PicturePlace(hwnd, client, shape.bmWidth, shape.bmHeight);
  HDC source = CreateCompatibleDC(dc);
  // BitBlt needs a source DC, so the bitmap is selected into a temporary one. It has to be
  // selected out again before DeleteDC, because a bitmap still held by a DC cannot be used freely
  // elsewhere.
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, place.x, place.y, shape.bmWidth, shape.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// An icon, by its alpha over the dialog's background.
void PaintIcon(HWND hwnd, HICON icon, HDC dc, const RECT& client) {
  int size = 0;
  if (!GetIconSize(icon, &size)) return;
  const POINT place = PicturePlace(hwnd, client, size, size);
  // Zero width and height draw the icon at its own size, the same size used for placing it above.
  DrawIconEx(dc, place.x, place.y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

// A picture control named "#N" in its template shows resource N of the module that
// made it, as the dialog manager loads it; other names leave it empty until
// STM_SETIMAGE or STM_SETICON.
void LoadNamedPicture(HWND hwnd, const CREATESTRUCTA& create, StaticModel* m) {
  const DWORD type = static_cast<DWORD>(create.style) & SS_TYPEMASK;
  if ((type != SS_ICON && type != SS_BITMAP) || create.lpszName == nullptr || create.lpszName[0] != '#') return;
  const std::string_view digits(create.lpszName + 1);
  int id = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The whole rest of the name must be digits: "#143" gives 143, while "#", "#14x" and a value too
  // large for int leave the control empty.
  if (error != std::errc() || end != digits.data() + digits.size()) return;
  const UINT image_type = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
  // LR_SHARED leaves ownership with the system, which fits a model that never frees its handle.
  HANDLE image = LoadImageA(create.hInstance, MAKEINTRESOURCEA(id), image_type, 0, 0, LR_SHARED);
  if (image != nullptr) SetImage(hwnd, m, image_type, image);
}

void Paint(HWND hwnd, const StaticModel& m) {
  tkdlg::PaintControl(hwnd, [&](HDC dc, const RECT& client) {
    switch (Type(hwnd)) {
      case SS_ETCHEDHORZ: {
        // DrawEdge takes a modifiable RECT and `client` is const, hence the copy. BF_TOP draws
        // just the top edge, so the control's height does not affect the line.
        RECT line = client;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
      }
      case SS_BLACKRECT:
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
      case SS_BITMAP:
        // STM_SETIMAGE accepts a type that does not match the control's style. Checking the stored
        // type keeps the cast below valid; a mismatched picture is kept but not drawn.
        if (m.image != nullptr && m.image_type == IMAGE_BITMAP) {
          PaintBitmap(hwnd, static_cast<HBITMAP>(m.image), dc, client);
        }
        return;
      case SS_ICON:
        if (m.image != nullptr && m.image_type == IMAGE_ICON) {
          PaintIcon(hwnd, static_cast<HICON>(m.image), dc, client);
        }
        return;
      case SS_CENTER:
        tkdlg::DrawControlText(dc, hwnd, client, DT_CENTER);
        return;
      case SS_RIGHT:
        tkdlg::DrawControlText(dc, hwnd, client, DT_RIGHT);
        return;
      // SS_LEFT and any type not listed above are drawn as left-aligned text.
      default:
        tkdlg::DrawControlText(dc, hwnd, client, DT_LEFT);
        return;
    }
  });
}

// Messages that arrive before WM_CREATE or after WM_NCDESTROY find no model and get default
// handling, so the cases below WM_CREATE can use `m` without a null check.
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  StaticModel* m = tkdlg::GetModel<StaticModel>(hwnd, kModel);
  if (m == nullptr && message != WM_CREATE) return DefWindowProcA(hwnd, message, wparam, lparam);
  // Runs before the switch, while `m` may still be null during WM_CREATE, and so is not given the
  // model.
  if (LRESULT answer; tkdlg::HandleFontMessage(hwnd, message, wparam, &answer)) return answer;
  switch (message) {
    case WM_CREATE:
      m = tkdlg::CreateModel<StaticModel>(hwnd, kModel);
      if (lparam) LoadNamedPicture(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lparam), m);
      return 0;
    case WM_NCDESTROY:
      tkdlg::DestroyModel<StaticModel>(hwnd, kModel);
      // Breaks out to DefWindowProcA instead of returning. `m` is no longer valid from here on.
      break;
    case STM_SETICON:
      return SetImage(hwnd, m, IMAGE_ICON, reinterpret_cast<HANDLE>(wparam));
    case STM_GETICON:
      // A bitmap in the slot is reported as 0 here, so the sender never receives a handle of the
      // wrong kind; STM_GETIMAGE compares with the type asked for in the same way.
      return m->image_type == IMAGE_ICON ? reinterpret_cast<LRESULT>(m->image) : 0;
    case STM_SETIMAGE:
      return SetImage(hwnd, m, wparam, reinterpret_cast<HANDLE>(lparam));
    case STM_GETIMAGE:
      return m->image_type == wparam ? reinterpret_cast<LRESULT>(m->image) : 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      // The parent hears of clicks only when the control has SS_NOTIFY; otherwise they are
      // swallowed here.
      if (GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_NOTIFY) tkdlg::NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_TK_RENDERTEXT:
      if (lparam) Render(hwnd, *m, reinterpret_cast<std::string*>(lparam));
      return 0;
    case WM_PAINT:
      Paint(hwnd, *m);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace tkdlg {
// StaticProc has internal linkage, so code outside this source obtains it through this function.
WNDPROC StaticWindowProc() { return StaticProc; }
}  // namespace tkdlg
