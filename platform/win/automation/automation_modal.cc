// Answering modal windows: menus, message boxes and dialogs, choosers, drags.
#include <strings.h>

#include "platform/win/automation/automation.h"
#include "platform/win/automation/window_thread.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/file_dialog.h"
#include "platform/win/dialogs/folder_chooser.h"
#include "platform/win/menus/menu.h"
#include "platform/win/shell/drag_drop.h"
#include "platform/win/window.h"

namespace {

// A menu or button text as read: "&" marks the mnemonic ("&&" is an "&") and a tab
// starts the accelerator's name.
std::string Visible(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The position of the item of `menu` whose visible text is `text`, or -1.
int ItemByText(HMENU menu, const std::string& text) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char buffer[512] = "";
    GetMenuStringA(menu, i, buffer, sizeof(buffer), MF_BYPOSITION);
    if (Visible(buffer) == Visible(text)) return i;
  }
  return -1;
}

bool IsClass(HWND window, const char* class_name) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof(name));
  return strcasecmp(name, class_name) == 0;
}

}  // namespace

bool Automation::PickMenuItem(HWND menu_window, const std::vector<std::string>& path) const {
  if (path.empty() || !IsClass(menu_window, kMenuWindowClass)) return false;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menu_window, MN_GETHMENU, 0, 0));
  for (size_t level = 0; menu && level < path.size(); ++level) {
    int position = ItemByText(menu, path[level]);
    if (position < 0) return false;
    LPARAM holder = reinterpret_cast<LPARAM>(menu);
    if (level + 1 == path.size()) return SendMessageA(menu_window, MN_TK_CHOOSEITEM, position, holder);
    // Hovering a sub-menu item opens it; its owner prepares it first.
    menu = reinterpret_cast<HMENU>(SendMessageA(menu_window, MN_TK_OPENSUBMENU, position, holder));
  }
  return false;
}

bool Automation::DismissMenu(HWND menu_window) const {
  if (!IsClass(menu_window, kMenuWindowClass)) return false;
  SendMessageA(menu_window, WM_CANCELMODE, 0, 0);
  return true;
}

bool Automation::AnswerDialog(HWND dialog, int button_id) const {
  HWND button = GetDlgItem(dialog, button_id);
  return button && Click(button);
}

bool Automation::AnswerDialog(HWND dialog, const std::string& button_text) const {
  HWND found = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsClass(child, WC_BUTTONA) && Visible(Text(child)) == Visible(button_text)) found = child;
  }
  return found && Click(found);
}

bool Automation::ChooseFolder(HWND chooser, const std::string& path) const {
  return ChooseInFolderDialog(chooser, path);
}

bool Automation::ChooseFile(HWND dialog, const std::string& path) const {
  return ChooseInFileDialog(dialog, path);
}

bool Automation::Cancel(HWND dialog) const { return AnswerDialog(dialog, IDCANCEL); }

bool Automation::StaysOpen(HWND modal) const {
  bool open = false;
  // On the dialog's thread, which alone changes the dialog; a dialog that is closing
  // is gone before the call runs, or is found ended.
  return RunOnWindowThread(modal, [&] { open = IsWindow(modal) && !IsDialogEnded(modal); }, timeout_) && open;
}

bool Automation::Dismiss(HWND modal) const {
  if (!IsWindow(modal)) return false;
  if (IsClass(modal, kMenuWindowClass)) return DismissMenu(modal);
  if (IsClass(modal, kDragWindowClass)) return EndDrag(nullptr);
  if (Cancel(modal)) return true;
  if (IsClass(modal, WC_DIALOG)) {
    // A dialog without a usable Cancel button (a Yes/No message box) still ends.
    return RunOnWindowThread(modal, [modal] { EndDialog(modal, IDCANCEL); }, timeout_);
  }
  return PostMessageA(modal, WM_CLOSE, 0, 0);
}
