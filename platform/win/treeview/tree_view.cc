// The "SysTreeView32" window procedure and its registration.
#include "platform/win/treeview/tree_view.h"

#include <cstring>
#include <string>

#include "platform/win/treeview/tree_view_control.h"
#include "platform/win/window.h"

namespace {

// Maps each message to one control method. Messages that return from the switch never reach the
// default procedure; those that break do.
LRESULT Dispatch(TreeViewControl* tree, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // lp is read both as a point and as a handle before the message is known. Each value means
  // something only in the cases that use it. The point's halves are signed, so positions left of
  // or above the window stay negative.
  const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  const auto item = reinterpret_cast<HTREEITEM>(lp);
  switch (msg) {
    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(
          tree->InsertItem(reinterpret_cast<const TVINSERTSTRUCTA*>(lp)));
    case TVM_DELETEITEM:
      return tree->DeleteItem(item);
    case TVM_EXPAND:
      return tree->Expand(item, static_cast<UINT>(wp), false);
    case TVM_GETITEMRECT:
      return tree->GetItemRect(static_cast<BOOL>(wp), reinterpret_cast<RECT*>(lp));
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(tree->Count());
    case TVM_GETINDENT:
      return tree->Indent();
    case TVM_SETINDENT:
      tree->SetIndent(static_cast<int>(wp));
      return 0;
    case TVM_GETIMAGELIST:
      return wp == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(tree->ImageList()) : 0;
    case TVM_SETIMAGELIST:
      if (wp != TVSIL_NORMAL) return 0;
      return reinterpret_cast<LRESULT>(tree->SetImageList(reinterpret_cast<HIMAGELIST>(lp)));
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(tree->GetNextItem(static_cast<UINT>(wp), item));
    case TVM_SELECTITEM:
      // A selection made by message counts as neither mouse nor keyboard, hence TVC_UNKNOWN.
      return tree->SelectItem(static_cast<UINT>(wp), item, TVC_UNKNOWN);
    case TVM_GETITEMA:
      return tree->GetItem(reinterpret_cast<TVITEMA*>(lp));
    case TVM_SETITEMA:
      return tree->SetItem(reinterpret_cast<const TVITEMA*>(lp));
    case TVM_EDITLABELA:
      return reinterpret_cast<LRESULT>(tree->EditLabel(item));
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(tree->EditControl());
    case TVM_GETVISIBLECOUNT:
      return tree->VisibleCount();
    case TVM_HITTEST:
      return reinterpret_cast<LRESULT>(tree->HitTest(reinterpret_cast<TVHITTESTINFO*>(lp)));
    case TVM_ENSUREVISIBLE:
      return tree->EnsureVisible(item);
    case TVM_ENDEDITLABELNOW:
      return tree->EndEditLabel(wp != 0);
    case TVM_GETITEMHEIGHT:
      return kTreeItemHeight;

    case WM_LBUTTONDOWN:
      tree->LeftButtonDown(pt);
      return 0;
    case WM_LBUTTONUP:
      tree->LeftButtonUp(pt);
      return 0;
    case WM_LBUTTONDBLCLK:
      tree->LeftButtonDoubleClick(pt);
      return 0;
    case WM_MOUSEMOVE:
      tree->MouseMove(pt, wp);
      return 0;
    case WM_RBUTTONDOWN:
      tree->RightButtonDown(pt);
      return 0;
    case WM_RBUTTONUP:
      tree->RightButtonUp(pt);
      return 0;
    case WM_KEYDOWN:
      tree->KeyDown(wp);
      return 0;
    case WM_TIMER:
      tree->Timer(wp);
      return 0;
    case WM_SIZE:
      tree->Resized();
      return 0;
    case WM_TK_RENDERTEXT:
      // lp is a plain pointer to the caller's string, so the sender must be in the same process.
      tree->Render(reinterpret_cast<std::string*>(lp));
      return 0;
    case WM_PAINT:
      tree->Paint();
      return 0;
    case WM_DESTROY:
      // Items go now, while the window still exists and its parent can be told of each one. The
      // control itself has to last until WM_NCDESTROY.
      tree->DeleteAllOnDestroy();
      return 0;
    case WM_NCDESTROY:
      // This frees the control, so `tree` must not be touched afterwards; the default procedure
      // needs only the window handle.
      TreeViewControl::Detach(hwnd);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The control must exist before the lookup below. Messages that come before WM_NCCREATE, or
  // after the control is detached, find none and get the default handling. WM_NCCREATE itself also
  // ends in the default procedure, whose answer lets creation go on.
  if (msg == WM_NCCREATE) TreeViewControl::Attach(hwnd);
  TreeViewControl* tree = TreeViewControl::Of(hwnd);
  if (!tree) return DefWindowProcA(hwnd, msg, wp, lp);
  return Dispatch(tree, hwnd, msg, wp, lp);
}

// Only the initialiser's effect matters: it registers the class during static initialisation.
const bool kRegisteredAtLoad = RegisterTreeViewClass();

}  // namespace

BOOL RegisterTreeViewClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  // An existing class counts as success, so repeated calls don't fail on a duplicate name.
  if (GetClassInfoExA(nullptr, WC_TREEVIEWA, &wc)) return TRUE;
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and double clicks would arrive as
  // plain presses.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &TreeViewProc;
  wc.lpszClassName = WC_TREEVIEWA;
  return RegisterClassExA(&wc) != 0 ? TRUE : FALSE;
}

BOOL TreeView_GetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL text_only) {
  // The rectangle serves as input and output: its old contents are lost even when the call returns
  // FALSE.
  std::memcpy(rect, &item, sizeof item);
  return static_cast<BOOL>(SendMessageA(tree, TVM_GETITEMRECT, text_only, reinterpret_cast<LPARAM>(rect)));
}
