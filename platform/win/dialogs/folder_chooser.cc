/*
 * Runs a modal folder dialog in which the folder is a line of text, and returns the choice as an
 * item list holding the path. SHBrowseForFolderA keeps a Chooser on its stack, and ChooserProc
 * finds it through a window property. The owner's callback is told of start-up, selections and
 * failed validation, and may steer the dialog by sending it BFFM messages. PressOk makes the
 * resulting list, which passes to the caller of SHBrowseForFolderA to free. The small allocation
 * and item-list functions that go with it are defined here too.
 */
#include "platform/win/dialogs/folder_chooser.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/window.h"

namespace {

// Sent by ChooseInFolderDialog to the chooser's own thread; lParam a const std::string*.
constexpr UINT kChooseMessage = WM_USER + 0x3F0;
constexpr char kChooserProp[] = "tk.folderchooser";

// `result` is owned here until SHBrowseForFolderA returns it; while it is null, no choice has been
// confirmed.
struct Chooser {
  BROWSEINFOA* info = nullptr;
  std::string selection;  // empty: nothing with a path is selected
  PIDLIST_ABSOLUTE result = nullptr;
};

// A list of one item whose data is the path, then the terminating empty item.
PIDLIST_ABSOLUTE MakeList(const std::string& path) {
  // The size field counts itself, the path and its NUL. "/tmp" gives 2 + 4 + 1 = 7, and with the
  // two-byte end marker 9 bytes are allocated.
  size_t item = sizeof(USHORT) + path.size() + 1;
  auto* bytes = static_cast<unsigned char*>(CoTaskMemAlloc(item + sizeof(USHORT)));
  if (bytes == nullptr) return nullptr;
  auto cb = static_cast<USHORT>(item);
  std::memcpy(bytes, &cb, sizeof(cb));
  std::memcpy(bytes + sizeof(USHORT), path.c_str(), path.size() + 1);
  USHORT end = 0;
  // The marker can fall on an odd address, at offset 7 for "/tmp", so it is copied bytewise
  // instead of being written through a USHORT pointer.
  std::memcpy(bytes + item, &end, sizeof(end));
  return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// The folder `text` names, without trailing separators; empty when it is no folder.
std::string ExistingFolder(const std::string& text) {
  std::string path = text;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::error_code error;
  // Relative paths are refused. The error_code overload turns a failed lookup into "no folder"
  // instead of an exception.
  if (path.empty() || path[0] != '/' || !std::filesystem::is_directory(path, error)) return {};
  return path;
}

// Without a callback the answer is 0, which PressOk takes as leave to close after failed
// validation.
int Callback(Chooser* chooser, HWND hwnd, UINT message, LPARAM lparam) {
  BFFCALLBACK callback = chooser->info->lpfn;
  return callback != nullptr ? callback(hwnd, message, lparam, chooser->info->lParam) : 0;
}

void Select(HWND hwnd, Chooser* chooser, const std::string& folder) {
  chooser->selection = folder;
  SetDlgItemTextA(hwnd, kFolderChooserFolderId, folder.c_str());
  // OK is enabled before the callback runs, so a callback that answers with BFFM_ENABLEOK and 0
  // has the last word.
  EnableWindow(GetDlgItem(hwnd, IDOK), TRUE);
  PIDLIST_ABSOLUTE list = MakeList(folder);
  Callback(chooser, hwnd, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
  // The callback merely borrows the list: it must copy what it wants to keep.
  CoTaskMemFree(list);
}

// OK: the selection when it is a folder; otherwise validation of the folder text.
void PressOk(HWND hwnd, Chooser* chooser) {
  // The box is read again because its text may have been edited since the last selection.
  std::string typed = tkdlg::WindowText(GetDlgItem(hwnd, kFolderChooserFolderId));
  std::string folder = ExistingFolder(typed);
  if (folder.empty()) {
    if (!(chooser->info->ulFlags & BIF_VALIDATE)) return;  // nothing valid chosen: stays open
    // A non-zero answer keeps the dialog open for another try; 0 ends it as cancelled.
    if (Callback(chooser, hwnd, BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>(typed.c_str())) == 0) {
      EndDialog(hwnd, IDCANCEL);
    }
    return;
  }
  chooser->result = MakeList(folder);
  if (chooser->info->pszDisplayName != nullptr) {
    std::string name = std::filesystem::path(folder).filename().string();
    // The display name is the last component, "docs" for "/home/docs". The root has none, so "/"
    // itself is used. The caller's buffer must hold MAX_PATH bytes.
    tkdlg::CopyTextOut(name.empty() ? folder : name, chooser->info->pszDisplayName, MAX_PATH);
  }
  EndDialog(hwnd, IDOK);
}

INT_PTR ChooserProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* chooser = static_cast<Chooser*>(GetPropA(hwnd, kChooserProp));
  switch (message) {
    case WM_INITDIALOG:
      chooser = reinterpret_cast<Chooser*>(lparam);
      // Both this and disabling OK must come before BFFM_INITIALIZED: the callback may send
      // BFFM_SETSELECTIONA at once, which needs the property and enables OK.
      SetPropA(hwnd, kChooserProp, chooser);
      EnableWindow(GetDlgItem(hwnd, IDOK), FALSE);
      Callback(chooser, hwnd, BFFM_INITIALIZED, 0);
      return TRUE;
    case BFFM_SETSELECTIONA: {
      // wParam TRUE: lParam is a path; FALSE: an item list.
      std::string text;
      if (lparam != 0) {
        char path[MAX_PATH] = {};
        if (wparam) {
          tkdlg::CopyTextOut(reinterpret_cast<const char*>(lparam), path, sizeof(path));
        } else {
          // On failure `path` is left empty, which ExistingFolder refuses, so the sender gets
          // FALSE and the selection stays.
          SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lparam), path);
        }
        text = path;
      }
      std::string folder = ExistingFolder(text);
      if (!folder.empty()) Select(hwnd, chooser, folder);
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, folder.empty() ? FALSE : TRUE);
      return TRUE;
    }
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(hwnd, IDOK), lparam != 0);
      return TRUE;
    case BFFM_SETSTATUSTEXTA:
      // This control exists only when BIF_STATUSTEXT was given.
      SetDlgItemTextA(hwnd, kFolderChooserStatusId, reinterpret_cast<LPCSTR>(lparam));
      return TRUE;
    case kChooseMessage: {
      const std::string& path = *reinterpret_cast<const std::string*>(lparam);
      std::string folder = ExistingFolder(path);
      if (!folder.empty()) {
        Select(hwnd, chooser, folder);
      } else {
        SetDlgItemTextA(hwnd, kFolderChooserFolderId, path.c_str());  // as typed into the box
      }
      HWND ok = GetDlgItem(hwnd, IDOK);
      // The button's state is read after Select, so a folder the callback rejected by disabling OK
      // is not confirmed. A name that is no folder is still pressed through under BIF_VALIDATE,
      // even with OK disabled, so that the callback hears of the failure.
      if (IsWindowEnabled(ok) || (folder.empty() && (chooser->info->ulFlags & BIF_VALIDATE))) PressOk(hwnd, chooser);
      // A null result means nothing was confirmed, also when failed validation has just closed the
      // dialog.
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, chooser->result != nullptr ? TRUE : FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        PressOk(hwnd, chooser);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_NCDESTROY:
      // The Chooser belongs to SHBrowseForFolderA's stack, so just the property is removed.
      RemovePropA(hwnd, kChooserProp);
      return FALSE;
    default:
      return FALSE;
  }
}

DialogTemplate ChooserTemplate(const BROWSEINFOA& info) {
  DialogTemplate dialog;
  dialog.title = "Browse For Folder";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.cx = 230;
  dialog.cy = 100;
  dialog.items.push_back(DialogItem::LText(info.lpszTitle != nullptr ? info.lpszTitle : "", kFolderChooserTitleId, 7, 7, 216, 20));
  // The status line is optional; the positions of the other controls do not depend on it.
  if (info.ulFlags & BIF_STATUSTEXT) dialog.items.push_back(DialogItem::LText("", kFolderChooserStatusId, 7, 30, 216, 10));
  dialog.items.push_back(DialogItem::EditText(kFolderChooserFolderId, 7, 44, 216, 14, ES_AUTOHSCROLL));
  dialog.items.push_back(DialogItem::DefPushButton("OK", IDOK, 112, 79, 50, 14));
  dialog.items.push_back(DialogItem::PushButton("Cancel", IDCANCEL, 166, 79, 50, 14));
  return dialog;
}

}  // namespace

// Malloc and free underlie the pair, so freeing null does nothing, which Select relies on when
// MakeList fails.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size); }
void CoTaskMemFree(void* block) { std::free(block); }
void ILFree(PIDLIST_ABSOLUTE list) { CoTaskMemFree(list); }

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path) {
  if (path == nullptr) return FALSE;
  // Emptied first, so each failure below leaves an empty string.
  path[0] = '\0';
  // A size of 2 or less covers the end marker (0) and an item without data.
  if (list == nullptr || list->mkid.cb <= sizeof(USHORT)) return FALSE;
  const char* data = reinterpret_cast<const char*>(list) + sizeof(USHORT);
  // The search stops at the item's end, so data without a NUL is not read past its bounds. A path
  // must leave room for its own NUL within MAX_PATH.
  size_t length = strnlen(data, list->mkid.cb - sizeof(USHORT));
  if (length == 0 || length >= static_cast<size_t>(MAX_PATH)) return FALSE;
  std::memcpy(path, data, length);
  path[length] = '\0';
  return TRUE;
}

PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Chooser chooser;
  chooser.info = info;
  DialogTemplate dialog = ChooserTemplate(*info);
  INT_PTR answer = DialogBoxIndirectParamA(nullptr, &dialog, info->hwndOwner, ChooserProc, reinterpret_cast<LPARAM>(&chooser));
  // Cancelling, a failed validation and a dialog that could not be shown all return null.
  if (answer != IDOK) {
    CoTaskMemFree(chooser.result);
    return nullptr;
  }
  return chooser.result;
}

BOOL ChooseInFolderDialog(HWND dialog, const std::string& path) {
  if (!IsWindow(dialog) || GetPropA(dialog, kChooserProp) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The send blocks until the chooser's thread has answered, so passing the address of `path` is
  // enough.
  return SendMessageA(dialog, kChooseMessage, 0, reinterpret_cast<LPARAM>(&path)) != 0 ? TRUE : FALSE;
}
