/*
 * Registers two window classes layered over existing control classes and creates child windows of
 * them. Registration copies a control's class record, keeps its window procedure in a global and
 * puts ReflectorProc in its place. That procedure offers each message to ReflectNotification first
 * and passes on what was not reflected. CreateReflectorWindow registers before it creates, so the
 * kept procedures are set before a window's first message.
 */
#include "extension/toolbar/band_reflector.h"

#include "platform/win/toolbar/common_controls.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"

namespace {

// The procedures of the two common-control classes behind the reflectors. Set once,
// before the first reflector exists.
WNDPROC g_toolbar_proc = nullptr;
WNDPROC g_tree_proc = nullptr;

// Takes the global's address rather than its value, since the procedure is known only after
// registration has filled it.
template <const WNDPROC* base>
LRESULT CALLBACK ReflectorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL reflected = FALSE;
  LRESULT result = ReflectNotification(hwnd, message, wParam, lParam, &reflected);
  if (reflected) return result;
  return CallWindowProcA(*base, hwnd, message, wParam, lParam);
}

bool RegisterSuperclass(const char* base_class, const char* name, WNDPROC procedure, WNDPROC* base) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(nullptr, base_class, &wc)) return false;
  *base = wc.lpfnWndProc;
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc) != 0;
}

bool RegisterReflectorClasses() {
  RegisterToolbarClasses();
  RegisterTreeViewClass();
  return RegisterSuperclass(TOOLBARCLASSNAMEA, kToolbarReflectorClass, ReflectorProc<&g_toolbar_proc>,
                            &g_toolbar_proc) &&
         RegisterSuperclass(WC_TREEVIEWA, kSidebarReflectorClass, ReflectorProc<&g_tree_proc>, &g_tree_proc);
}

}  // namespace

HWND CreateReflectorWindow(const char* reflector_class, HWND parent) {
  // Browser windows on several threads may create their bands at once.
  static const bool registered = RegisterReflectorClasses();
  // The static is initialised once while other threads wait, and a failure sticks: later calls
  // return null without registering again.
  if (!registered) return nullptr;
  RECT client{};
  if (!GetClientRect(parent, &client)) return nullptr;
  return CreateWindowExA(0, reflector_class, nullptr, WS_CHILD, client.left, client.top, client.right - client.left,
                         client.bottom - client.top, parent, nullptr, nullptr, nullptr);
}
