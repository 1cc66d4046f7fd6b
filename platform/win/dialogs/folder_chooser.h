// The folder chooser: SHBrowseForFolderA shows a modal "#32770" dialog (title "Browse
// For Folder") with the caller's title text (Static 14146), the selected folder
// (Edit 14148), OK and Cancel, and returns the chosen folder as an item identifier
// list that the caller frees with CoTaskMemFree or ILFree. Only file-system folders
// can be chosen; the selection starts empty (the root of the namespace, which has no
// path), so OK is disabled until a folder is selected.
//
// The callback gets BFFM_INITIALIZED (it may send BFFM_SETSELECTIONA), BFFM_SELCHANGED
// with the new selection's item list in lParam, and, with BIF_VALIDATE, BFFM_VALIDATEFAILEDA
// with the text of a choice that is not an existing folder (non-zero keeps the dialog
// open, zero ends it as cancelled).
#pragma once

#include <string>

#include "platform/win/shell/shell_folders.h"  // MAX_PATH
#include "platform/win/win_types.h"

struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lparam, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPSTR pszDisplayName;  // receives the chosen folder's name (MAX_PATH bytes)
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using LPBROWSEINFOA = BROWSEINFOA*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;

constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_VALIDATEFAILEDA = 3;
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;

constexpr int kFolderChooserTitleId = 14146;
constexpr int kFolderChooserStatusId = 14147;
constexpr int kFolderChooserFolderId = 14148;

// Runs the chooser modally; the chosen folder, or NULL when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info);
// Copies the list's file-system path into `path` (MAX_PATH bytes); FALSE when it has none.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);
void ILFree(PIDLIST_ABSOLUTE list);
// The allocator of item lists (and of other blocks handed over by the shell).
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

// For whoever plays the user, from any thread: selects `path` in the chooser `dialog`
// (BFFM_SELCHANGED) and presses OK. TRUE when the chooser accepted the folder and is
// closing; FALSE when it stays open (not an existing folder, validation refused, OK
// disabled) or `dialog` is not a folder chooser.
BOOL ChooseInFolderDialog(HWND dialog, const std::string& path);
