#include "platform/win/dialogs/static_control.h"

#include <string>

#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/window.h"

namespace {

constexpr char kModel[] = "tk.static";

struct StaticModel {
  HANDLE image = nullptr;
  WPARAM image_type = IMAGE_BITMAP;
};

DWORD Type(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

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
  HANDLE previous = m->image;
  m->image = image;
  m->image_type = type;
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  StaticModel* m = tkdlg::GetModel<StaticModel>(hwnd, kModel);
  if (m == nullptr && message != WM_CREATE) return DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      tkdlg::CreateModel<StaticModel>(hwnd, kModel);
      return 0;
    case WM_NCDESTROY:
      tkdlg::DestroyModel<StaticModel>(hwnd, kModel);
      break;
    case STM_SETICON:
      return SetImage(hwnd, m, IMAGE_ICON, reinterpret_cast<HANDLE>(wparam));
    case STM_GETICON:
      return m->image_type == IMAGE_ICON ? reinterpret_cast<LRESULT>(m->image) : 0;
    case STM_SETIMAGE:
      return SetImage(hwnd, m, wparam, reinterpret_cast<HANDLE>(lparam));
    case STM_GETIMAGE:
      return m->image_type == wparam ? reinterpret_cast<LRESULT>(m->image) : 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_NOTIFY) tkdlg::NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_TK_RENDERTEXT:
      if (lparam) Render(hwnd, *m, reinterpret_cast<std::string*>(lparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace tkdlg {
WNDPROC StaticWindowProc() { return StaticProc; }
}  // namespace tkdlg
