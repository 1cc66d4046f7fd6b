// The dialog manager's keyboard interface: Tab order, groups, Enter and Escape.
#include <vector>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/dialog_model.h"
#include "platform/win/window.h"

namespace {

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

// An item the focus can go to: shown and enabled itself (its dialog may still be hidden).
bool Selectable(HWND hwnd) { return (Style(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The dialog's items in order, descending into children that hold controls of their
// own (WS_EX_CONTROLPARENT, as property sheet pages do).
void CollectItems(HWND parent, std::vector<HWND>* items) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      // The container itself is not listed. When it is hidden or disabled its whole subtree is
      // left out, so the focus cannot land on a page that is not showing.
      if (Selectable(child)) CollectItems(child, items);
    } else {
      items->push_back(child);
    }
  }
}


// Acts as a click on the item with this id. A disabled item blocks the command, but a missing one
// does not: Escape still sends IDCANCEL, with a null control handle, to a dialog without a Cancel
// button.
void SendCommand(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr && !IsWindowEnabled(control)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter: the focused push button, else the default button, else IDOK.
void PressEnter(HWND dialog, HWND focus, LRESULT code) {
  if (focus != nullptr && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    // A disabled push button that still has the focus swallows Enter; the default button is not
    // pressed in its place.
    if (IsWindowEnabled(focus)) {
      // The command goes to the button's own parent, which may be a nested page and not the
      // dialog.
      HWND parent = GetParent(focus);
      SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(focus)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(focus));
    }
    return;
  }
  LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  SendCommand(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

}  // namespace

// Walks the flattened item list in a ring from `control`. A null control, or one not in the list,
// starts the walk outside it, so the first item looked at is the first, or the last when going
// backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> items;
  CollectItems(dialog, &items);
  if (items.empty()) return nullptr;
  size_t n = items.size();
  size_t at = n;  // none: start before the first (or after the last)
  for (size_t i = 0; i < n; ++i) {
    if (items[i] == control) at = i;
  }
  // Running k up to n brings the ring back to `control` itself as the last candidate. With four
  // items and at = 3, forward looks at 0, 1, 2, 3; backward from 0 looks at 3, 2, 1, 0.
  for (size_t k = 1; k <= n; ++k) {
    size_t i;
    if (at == n) {
      i = previous ? n - k : k - 1;
    } else {
      i = previous ? (at + n - k) % n : (at + k) % n;
    }
    if ((Style(items[i]) & WS_TABSTOP) && Selectable(items[i])) return items[i];
  }
  return control;
}

// A group runs from an item with WS_GROUP up to the next one that has it. It is found among the
// siblings of `control`, so unlike the Tab order it does not cross into containers.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog) || !IsWindow(control)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND first = control;
  // Back to the start of the group; without any WS_GROUP the first sibling serves as the start.
  while (!(Style(first) & WS_GROUP)) {
    HWND before = GetWindow(first, GW_HWNDPREV);
    if (before == nullptr) break;
    first = before;
  }
  std::vector<HWND> group;
  for (HWND item = first; item != nullptr; item = GetWindow(item, GW_HWNDNEXT)) {
    if (item != first && (Style(item) & WS_GROUP)) break;
    group.push_back(item);
  }
  size_t n = group.size(), at = 0;
  for (size_t i = 0; i < n; ++i) {
    if (group[i] == control) at = i;
  }
  // Stops before k = n, so `control` is not tested itself; it is the fallback when nothing else in
  // the group can take the focus.
  for (size_t k = 1; k < n; ++k) {
    size_t i = previous ? (at + n - k) % n : (at + k) % n;
    if (Selectable(group[i])) return group[i];
  }
  return control;
}

// TRUE means the message has been dealt with, including translation and dispatch at the end, so
// the caller's loop must dispatch only when this returns FALSE.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (msg == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  bool key = msg->message == WM_KEYDOWN;
  bool character = msg->message == WM_CHAR;
  if (key || character) {
    // The control is asked about this very key, with the message in lParam, so it can claim some
    // keys and leave others. DLGC_WANTMESSAGE skips all the dialog handling below.
    LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (!(code & DLGC_WANTMESSAGE)) {
      WPARAM k = msg->wParam;
      if (character && (k == '\t' || k == '\r' || k == 0x1B) && !(k == '\t' && (code & DLGC_WANTTAB))) {
        return TRUE;  // the key itself was the dialog's
      }
      if (key && k == VK_TAB && !(code & DLGC_WANTTAB)) {
        tkdlg::FocusDialogItem(GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
        return TRUE;
      }
      if (key && k == VK_RETURN) {
        PressEnter(dialog, GetFocus(), code);
        return TRUE;
      }
      if (key && k == VK_ESCAPE) {
        SendCommand(dialog, IDCANCEL);
        return TRUE;
      }
      if (key && !(code & DLGC_WANTARROWS) && (k == VK_UP || k == VK_DOWN || k == VK_LEFT || k == VK_RIGHT)) {
        HWND focus = GetFocus();
        HWND next = focus != nullptr ? GetNextDlgGroupItem(dialog, focus, k == VK_UP || k == VK_LEFT) : nullptr;
        if (next != nullptr && next != focus) {
          SetFocus(next);
          // Arrowing onto a radio button also clicks it, so the selection follows the focus; other
          // controls only get the focus.
          if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
        }
        // The arrow is used up even when the focus had nowhere to go.
        return TRUE;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}
