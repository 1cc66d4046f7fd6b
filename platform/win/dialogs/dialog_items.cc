// Reading and setting the items of a dialog.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/window.h"

namespace {

// The lookup behind the single-item functions below. A live dialog with no such id gives
// ERROR_CONTROL_ID_NOT_FOUND; for a bad dialog handle, whatever error GetDlgItem left stays in
// place.
HWND Item(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr && IsWindow(dialog)) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return item;
}

}  // namespace

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = Item(dialog, id);
  return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = Item(dialog, id);
  if (item == nullptr) {
    // Leaves the caller an empty string when the item is missing, so a buffer used without
    // checking the result holds no old text.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

std::string DialogItemText(HWND dialog, int id) {
  HWND item = Item(dialog, id);
  if (item == nullptr) return {};
  // One extra byte makes room for the terminator; the resize then cuts the string to the count
  // really copied.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(item)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // The same 32 bits print differently by sign: 0xFFFFFFF4 is "-12" when signed and "4294967284"
  // when not.
  std::string text = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dialog, id, text.c_str());
}

// Returns 0 both for a field holding 0 and for a failure; only `translated` tells them apart, so
// it is cleared first and set once every check has passed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  if (translated != nullptr) *translated = FALSE;
  HWND item = Item(dialog, id);
  if (item == nullptr) return 0;
  std::string text = tkdlg::WindowText(item);
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  const char* begin = text.c_str() + start;
  if (!is_signed && *begin == '-') return 0;
  // strtoll would also take a plus sign or other white space; only spaces may lead here, so "+5"
  // fails while " 42" gives 42.
  if (!(*begin == '-' || (*begin >= '0' && *begin <= '9'))) return 0;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(begin, &end, 10);
  if (end == begin || *end != '\0' || errno == ERANGE) return 0;
  // Parsing in 64 bits lets a value just past the 32-bit range, such as 4294967296, be rejected
  // here instead of wrapping to 0.
  if (is_signed ? (value < INT32_MIN || value > INT32_MAX) : (value > UINT32_MAX)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = Item(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = Item(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The range includes `last`, and ids with no control are passed over. For 10 to 12 with `check`
  // 11, items 10 and 12 are cleared and 11 is set; a `check` outside the range clears them all.
  for (int id = first; id <= last; ++id) {
    HWND item = GetDlgItem(dialog, id);
    if (item != nullptr) SendMessageA(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND item = Item(dialog, id);
  return item != nullptr ? SendMessageA(item, message, wparam, lparam) : 0;
}
