// Window classes: registration by name, lookup by name or atom, and the class
// information that superclassing starts from.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

// Atoms of registered classes are numbered from here up.
constexpr ATOM kFirstClassAtom = 0xC000;

// Classes are held by shared_ptr, so a WindowClass stays at one address while the vector grows,
// and windows keep their class through the same kind of pointer. The functions below use the table
// while they hold WindowMutex.
struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = kFirstClassAtom;
};

// The table is built on first use and not deleted, so no destructor runs on it at exit while a
// window or thread may still need it.
ClassTable& Classes() {
  static auto* table = new ClassTable;
  return *table;
}

}  // namespace

// Searches in order of registration. The caller holds WindowMutex and keeps it for as long as the
// answer has to stay true, for example between a failed lookup and the registration that follows.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name) {
  if (!name) return nullptr;
  for (const auto& window_class : Classes().classes) {
    // A name that is really a small integer is compared as an atom, so MAKEINTATOM(0xC001) finds
    // the second class registered. Other names are compared as text against the folded stored
    // name.
    if (IS_INTRESOURCE(name) ? window_class->atom == reinterpret_cast<uintptr_t>(name)
                             : SameFoldedName(FoldName(window_class->name.c_str()), name)) {
      return window_class;
    }
  }
  return nullptr;
}

}  // namespace win

using namespace win;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0' || wc->cbWndExtra < 0 ||
      wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(WindowMutex());
  // The check and the push_back below share one lock, so two threads cannot both register the same
  // name.
  if (FindClassLocked(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto window_class = std::make_shared<WindowClass>();
  window_class->name = wc->lpszClassName;
  // Numbers go up by one with each registration, 0xC000 and then 0xC001, and unregistering does
  // not give one back.
  window_class->atom = Classes().next_atom++;
  window_class->style = wc->style;
  window_class->proc = wc->lpfnWndProc;
  window_class->class_extra = wc->cbClsExtra;
  window_class->window_extra = wc->cbWndExtra;
  window_class->instance = wc->hInstance;
  window_class->icon = wc->hIcon;
  window_class->small_icon = wc->hIconSm;
  window_class->cursor = wc->hCursor;
  window_class->background = wc->hbrBackground;
  // A menu name given as text is copied, and menu_name points into that copy, so the caller's
  // string may go away. A resource number or null has no text behind it and is stored as it is.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    window_class->menu_name_text = wc->lpszMenuName;
    window_class->menu_name = window_class->menu_name_text.c_str();
  } else {
    window_class->menu_name = wc->lpszMenuName;
  }
  Classes().classes.push_back(window_class);
  return window_class->atom;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
  Lock lock(WindowMutex());
  std::shared_ptr<WindowClass> window_class = FindClassLocked(lpClassName);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // CreateWindowExA raises this count and ForgetWindowLocked lowers it, both under this mutex, so
  // no window can join the class between the check and the erase.
  if (window_class->window_count > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::erase(Classes().classes, window_class);
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR lpszClass, WNDCLASSEXA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(WindowMutex());
  std::shared_ptr<WindowClass> window_class = FindClassLocked(lpszClass);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->style = window_class->style;
  wc->lpfnWndProc = window_class->proc;
  wc->cbClsExtra = window_class->class_extra;
  wc->cbWndExtra = window_class->window_extra;
  wc->hInstance = window_class->instance;
  wc->hIcon = window_class->icon;
  wc->hCursor = window_class->cursor;
  wc->hbrBackground = window_class->background;
  wc->lpszMenuName = window_class->menu_name;
  // The caller's own pointer goes back, so a lookup by atom yields the atom here and not the
  // registered name.
  wc->lpszClassName = lpszClass;
  wc->hIconSm = window_class->small_icon;
  // The atom doubles as the TRUE result.
  return window_class->atom;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  if (!lpClassName || nMaxCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return 0;
  const std::string& name = window->window_class->name;
  // One byte is held back for the terminator: "Button" with nMaxCount 4 gives "But" and returns 3,
  // and nMaxCount 1 gives an empty string.
  size_t length = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, name.data(), length);
  lpClassName[length] = '\0';
  return static_cast<int>(length);
}
