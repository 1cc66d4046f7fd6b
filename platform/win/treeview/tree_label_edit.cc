// Label editing: an "Edit" child over the item's label, subclassed so that Enter
// accepts, Escape cancels and losing the focus accepts the text.
#include <algorithm>

#include "platform/win/dialogs/edit.h"  // ES_AUTOHSCROLL, EM_SETSEL
#include "platform/win/treeview/tree_view_control.h"
#include "platform/win/window.h"

namespace {

// The edit's own procedure, kept on the edit while it is subclassed.
constexpr char kEditProcProperty[] = "TkTreeLabelEditProc";
// Room the parent gets to change the text in TVN_ENDLABELEDITA.
constexpr size_t kLabelBuffer = 260;

LRESULT LabelEditProc(HWND edit, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditProcProperty));
  TreeViewControl* tree = TreeViewControl::Of(GetParent(edit));
  const bool live = tree && tree->EditControl() == edit;
  switch (msg) {
    case WM_KEYDOWN:
      if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
        if (live) tree->EndEditLabel(wparam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters of Enter and Escape end the edit above; they are not text.
      if (wparam == '\r' || wparam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT result = CallWindowProcA(original, edit, msg, wparam, lparam);
      if (live) tree->EndEditLabel(false, true);
      return result;
    }
    default:
      break;
  }
  return CallWindowProcA(original, edit, msg, wparam, lparam);
}

}  // namespace

HWND TreeViewControl::EditLabel(HTREEITEM handle) {
  if (!items_.Find(handle)) return nullptr;
  if (edit_) EndEditLabel(false);
  const Item* item = items_.Find(handle);
  if (!item) return nullptr;

  RECT rect{};
  const int index = items_.ExposedIndex(item);
  if (index >= 0) rect = Layout().ItemRect(item, index, true);
  // The edit exists before the parent is asked, so that it can limit the text
  // through TVM_GETEDITCONTROL.
  HWND edit = CreateWindowExA(0, "Edit", item->text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL,
                              rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, hwnd_, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  LONG_PTR original = SetWindowLongPtrA(edit, GWLP_WNDPROC,
                                        reinterpret_cast<LONG_PTR>(&LabelEditProc));
  SetPropA(edit, kEditProcProperty, reinterpret_cast<HANDLE>(original));
  edit_ = edit;
  editing_ = handle;

  NMTVDISPINFOA nm{};
  nm.item = Describe(handle);
  std::string text = item->text;
  nm.item.mask |= TVIF_TEXT;
  nm.item.pszText = text.data();
  nm.item.cchTextMax = static_cast<int>(text.size() + 1);
  const bool refused = Notify(TVN_BEGINLABELEDITA, &nm.hdr) != 0;
  if (refused || edit_ != edit || !items_.Find(handle)) {
    if (edit_ == edit) {
      edit_ = nullptr;
      editing_ = nullptr;
    }
    if (IsWindow(edit)) DestroyWindow(edit);
    return nullptr;
  }
  SendMessageA(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

BOOL TreeViewControl::EndEditLabel(bool cancel, bool focus_leaving) {
  if (!edit_ || ending_edit_) return FALSE;
  ending_edit_ = true;
  HWND edit = edit_;
  const HTREEITEM handle = editing_;

  std::string buffer(std::max(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, kLabelBuffer),
                     '\0');
  GetWindowTextA(edit, buffer.data(), static_cast<int>(buffer.size()));
  if (items_.Find(handle)) {
    NMTVDISPINFOA nm{};
    nm.item = Describe(handle);
    nm.item.mask |= TVIF_TEXT;
    nm.item.pszText = cancel ? nullptr : buffer.data();
    nm.item.cchTextMax = cancel ? 0 : static_cast<int>(buffer.size());
    const bool accepted = Notify(TVN_ENDLABELEDITA, &nm.hdr) != 0;
    // The parent may have deleted the item, or changed the text in the buffer.
    Item* item = items_.Find(handle);
    if (!cancel && accepted && item) item->text = buffer.c_str();
  }

  edit_ = nullptr;
  editing_ = nullptr;
  if (IsWindow(edit)) {
    if (!focus_leaving && GetFocus() == edit) SetFocus(hwnd_);
    DestroyWindow(edit);
  }
  ending_edit_ = false;
  return TRUE;
}
