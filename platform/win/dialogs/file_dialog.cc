/*
 * Runs a modal open-file dialog and writes the outcome into the caller's OPENFILENAMEA.
 * GetOpenFileNameA builds the template and keeps a FileDialog on its stack, which FileDialogProc
 * attaches to the window as a property during WM_INITDIALOG. The Open button and
 * ChooseInFileDialog both lead to PressOpen, which has Validate check the name and fill the
 * structure. Failures that end the dialog are left in a per-thread error that CommDlgExtendedError
 * reads.
 */
#include "platform/win/dialogs/file_dialog.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/path.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/window.h"

namespace {

// lParam points to a std::string that must live until the message has been handled.
constexpr UINT kChooseMessage = WM_USER + 0x3F0;
constexpr char kDialogProp[] = "tk.openfile";

thread_local DWORD last_error = 0;

// Lives for one GetOpenFileNameA call. `accepted` becomes true once the path has been stored,
// which tells success apart from a buffer that was too small.
struct FileDialog {
  OPENFILENAMEA* ofn = nullptr;
  bool accepted = false;
};

// For "Text\0*.txt\0All\0*.*\0\0" the result is "Text" and "All". The order is kept because a
// description's position in the combo box is its nFilterIndex minus 1.
std::vector<std::string> FilterDescriptions(LPCSTR filter) {
  std::vector<std::string> out;
  if (filter == nullptr) return out;
  while (*filter != '\0') {
    std::string description = filter;
    // The extra 1 steps over the terminating NUL to the pattern.
    filter += description.size() + 1;
    if (*filter == '\0') break;  // a description without a pattern ends the list
    filter += std::string(filter).size() + 1;
    out.push_back(description);
  }
  return out;
}

// Checks the typed name and, when it passes, hands the result to the caller's
// structure. Returns the message to show when it does not.
std::string Validate(FileDialog* state, const std::string& typed) {
  OPENFILENAMEA* ofn = state->ofn;
  if (typed.empty()) return "Type a file name.";
  std::string path = typed;
  if (!IsAbsolutePath(path)) {
    std::string folder = ofn->lpstrInitialDir != nullptr && *ofn->lpstrInitialDir != '\0'
                             ? std::string(ofn->lpstrInitialDir)
                             : std::filesystem::current_path().string();
    path = JoinPath(folder, path);
  }
  PathParts parts = SplitPath(path);
  if (parts.fname.empty() && parts.ext.empty()) return typed + "\nType a file name.";
  if (parts.ext.empty() && ofn->lpstrDefExt != nullptr && *ofn->lpstrDefExt != '\0') {
    path += std::string(".") + ofn->lpstrDefExt;
    // Split again so that the parts below, and the offsets made from them, describe the extended
    // path: "notes" with "txt" is now "notes.txt".
    parts = SplitPath(path);
  }
  std::error_code error;
  std::string folder = parts.dir.empty() ? "." : parts.dir;
  // OFN_FILEMUSTEXIST implies the folder check, so a missing folder gets the path message and not
  // the file one. The error_code overload makes a failed lookup count as not found instead of
  // throwing.
  if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !std::filesystem::is_directory(folder, error)) {
    return typed + "\nPath does not exist.\nCheck the path and try again.";
  }
  if ((ofn->Flags & OFN_FILEMUSTEXIST) && !std::filesystem::is_regular_file(path, error)) {
    return typed + "\nFile not found.\nCheck the file name and try again.";
  }
  // The terminating NUL needs room too.
  if (ofn->lpstrFile == nullptr || path.size() + 1 > ofn->nMaxFile) {
    // The first two bytes say how large the buffer has to be, as in Win32.
    if (ofn->lpstrFile != nullptr && ofn->nMaxFile >= 2) {
      // A path of 299 bytes needs 300, 0x012C, stored as 0x2C and then 0x01. Larger needs are
      // capped at 65535, the most two bytes can hold.
      auto needed = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
      ofn->lpstrFile[0] = static_cast<char>(needed & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>(needed >> 8);
    }
    last_error = FNERR_BUFFERTOOSMALL;
    return {};
  }
  tkdlg::CopyTextOut(path, ofn->lpstrFile, ofn->nMaxFile);
  ofn->nFileOffset = static_cast<WORD>(parts.dir.size());
  // The offset points behind the dot, or at the final NUL when there is no extension. In
  // "/tmp/notes.txt", 14 bytes long with ".txt" as the extension, it is 14 - 4 + 1 = 11.
  ofn->nFileExtension = static_cast<WORD>(parts.ext.empty() ? path.size() : path.size() - parts.ext.size() + 1);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
    tkdlg::CopyTextOut(parts.fname + parts.ext, ofn->lpstrFileTitle, ofn->nMaxFileTitle);
  }
  state->accepted = true;
  return {};
}

void PressOpen(HWND hwnd, FileDialog* state) {
  std::string message = Validate(state, tkdlg::WindowText(GetDlgItem(hwnd, kFileDialogNameId)));
  if (!message.empty()) {
    SetDlgItemTextA(hwnd, kFileDialogMessageId, message.c_str());
    return;
  }
  LRESULT filter = SendDlgItemMessageA(hwnd, kFileDialogFilterId, CB_GETCURSEL, 0, 0);
  // The combo box counts from 0 and nFilterIndex from 1. With nothing selected the answer is
  // negative and the caller's value stays.
  if (filter >= 0) state->ofn->nFilterIndex = static_cast<DWORD>(filter + 1);
  // IDABORT closes the dialog when the name was fine but the buffer was not. It is not negative,
  // so GetOpenFileNameA keeps the error Validate recorded.
  EndDialog(hwnd, state->accepted ? IDOK : IDABORT);
}

INT_PTR FileDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = static_cast<FileDialog*>(GetPropA(hwnd, kDialogProp));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<FileDialog*>(lparam);
      // From here on other messages can find the state; until then GetPropA gives null.
      SetPropA(hwnd, kDialogProp, state);
      OPENFILENAMEA* ofn = state->ofn;
      if (ofn->lpstrFile != nullptr) SetDlgItemTextA(hwnd, kFileDialogNameId, ofn->lpstrFile);
      std::vector<std::string> filters = FilterDescriptions(ofn->lpstrFilter);
      for (const std::string& description : filters) {
        SendDlgItemMessageA(hwnd, kFileDialogFilterId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
      }
      DWORD index = ofn->nFilterIndex == 0 ? 1 : ofn->nFilterIndex;
      if (!filters.empty()) {
        // An nFilterIndex of 0 counts as 1, and one beyond the list falls back to the first entry:
        // 3 with two filters selects position 0.
        SendDlgItemMessageA(hwnd, kFileDialogFilterId, CB_SETCURSEL, index <= filters.size() ? index - 1 : 0, 0);
      }
      SetFocus(GetDlgItem(hwnd, kFileDialogNameId));
      // FALSE tells the dialog manager that the focus has been set here and must not be moved.
      return FALSE;
    }
    case kChooseMessage:
      SetDlgItemTextA(hwnd, kFileDialogNameId, reinterpret_cast<const std::string*>(lparam)->c_str());
      PressOpen(hwnd, state);
      // A dialog procedure's return value says whether it handled the message; the answer for the
      // sender goes through DWLP_MSGRESULT.
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, state->accepted ? TRUE : FALSE);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        PressOpen(hwnd, state);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_NCDESTROY:
      RemovePropA(hwnd, kDialogProp);
      return FALSE;
    default:
      return FALSE;
  }
}

// The ids given here are the ones PressOpen and FileDialogProc use to reach the controls; the
// labels with -1 are not addressed.
DialogTemplate FileDialogTemplate(const OPENFILENAMEA& ofn) {
  DialogTemplate dialog;
  dialog.title = ofn.lpstrTitle != nullptr ? ofn.lpstrTitle : "Open";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.cx = 280;
  dialog.cy = 90;
  dialog.items.push_back(DialogItem::LText("File &name:", -1, 7, 9, 50, 8));
  dialog.items.push_back(DialogItem::EditText(kFileDialogNameId, 60, 7, 150, 12, ES_AUTOHSCROLL));
  dialog.items.push_back(DialogItem::LText("Files of &type:", -1, 7, 27, 50, 8));
  dialog.items.push_back(DialogItem::ComboBox(kFileDialogFilterId, 60, 25, 150, 60, CBS_DROPDOWNLIST));
  dialog.items.push_back(DialogItem::LText("", kFileDialogMessageId, 7, 45, 266, 24));
  dialog.items.push_back(DialogItem::DefPushButton("&Open", IDOK, 220, 7, 50, 14));
  dialog.items.push_back(DialogItem::PushButton("Cancel", IDCANCEL, 220, 25, 50, 14));
  return dialog;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  // Cleared first so that a cancelled dialog reports 0 and not an older error.
  last_error = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    last_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  FileDialog state;
  state.ofn = ofn;
  DialogTemplate dialog = FileDialogTemplate(*ofn);
  // The call returns after the dialog has ended, so passing the address of the local `state` is
  // sound.
  INT_PTR answer = DialogBoxIndirectParamA(nullptr, &dialog, ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&state));
  if (answer < 0) last_error = CDERR_INITIALIZATION;
  return answer == IDOK ? TRUE : FALSE;
}

DWORD CommDlgExtendedError() { return last_error; }

BOOL ChooseInFileDialog(HWND dialog, const std::string& path) {
  // The property marks a window as this kind of dialog. It is absent until WM_INITDIALOG has run,
  // so a call that comes too early fails as well.
  if (!IsWindow(dialog) || GetPropA(dialog, kDialogProp) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // SendMessageA waits for the dialog's thread to answer, which keeps `path` alive while it is
  // read there.
  return SendMessageA(dialog, kChooseMessage, 0, reinterpret_cast<LPARAM>(&path)) != 0 ? TRUE : FALSE;
}
