// Helpers shared by the control classes of this folder (not a public interface).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/window.h"

namespace tkdlg {

// The model object of a control, kept as a window property from WM_NCCREATE/WM_CREATE
// to WM_NCDESTROY.
template <typename T>
T* GetModel(HWND hwnd, const char* prop) {
  return static_cast<T*>(static_cast<void*>(GetPropA(hwnd, prop)));
}
template <typename T>
T* CreateModel(HWND hwnd, const char* prop) {
  T* model = new T;
  SetPropA(hwnd, prop, static_cast<HANDLE>(static_cast<void*>(model)));
  return model;
}
template <typename T>
void DestroyModel(HWND hwnd, const char* prop) {
  delete static_cast<T*>(static_cast<void*>(RemovePropA(hwnd, prop)));
}

// Sends WM_COMMAND(id, code) from `control` to its parent.
void NotifyCommand(HWND control, UINT code);
// Fills `header` for `control` and sends WM_NOTIFY to its parent.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

// Copies `text` into a WM_GETTEXT-style buffer of `size` bytes without splitting a
// UTF-8 sequence; returns the bytes copied (without the NUL).
LRESULT CopyTextOut(std::string_view text, char* buffer, size_t size);

// The UTF-8 sequences (characters) of `text`, one string each.
std::vector<std::string> SplitCharacters(std::string_view text);

// `"text"` with quotes and backslashes escaped, for renderings.
std::string Quoted(std::string_view text);

// The window's text through WM_GETTEXT.
std::string WindowText(HWND hwnd);

}  // namespace tkdlg
