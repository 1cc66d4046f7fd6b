// The open-file dialog: GetOpenFileNameA shows a modal "#32770" dialog (title from
// lpstrTitle, else "Open") with the file name (Edit 1152, starting with lpstrFile's
// text), the filter's descriptions (ComboBox 1136, nFilterIndex selected), a message
// line (Static 1119), Open (IDOK) and Cancel. Open validates the name: a relative name
// is taken in lpstrInitialDir (else the current folder); a name without an extension
// gets "." + lpstrDefExt; with OFN_PATHMUSTEXIST the folder must exist and with
// OFN_FILEMUSTEXIST the file too; a failed check shows its message in the message
// line and the dialog stays open. On success lpstrFile receives the full path
// (nFileOffset, nFileExtension, lpstrFileTitle and nFilterIndex are set).
#pragma once

#include <string>

#include "platform/win/win_types.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and pattern, each NUL-terminated, then NUL
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: initial name; out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

constexpr int kFileDialogNameId = 1152;
constexpr int kFileDialogFilterId = 1136;
constexpr int kFileDialogMessageId = 1119;

// TRUE when a file was chosen; FALSE when cancelled (CommDlgExtendedError 0) or on an
// error (CommDlgExtendedError tells which).
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
// The error of the calling thread's last file dialog; 0 after a cancel or success.
DWORD CommDlgExtendedError();

// For whoever plays the user, from any thread: types `path` as the file name of the
// open-file `dialog` and presses Open. TRUE when the dialog accepted it and is
// closing; FALSE when it stays open (its message line tells why) or `dialog` is not
// an open-file dialog.
BOOL ChooseInFileDialog(HWND dialog, const std::string& path);
