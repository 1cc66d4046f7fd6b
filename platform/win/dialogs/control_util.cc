/*
 * Carries control events up to the parent window and moves UTF-8 text in and out of message
 * buffers. Both notifiers send synchronously and stop early when the control has no parent. The
 * text helpers find character boundaries by the continuation-byte pattern 10xxxxxx alone, so
 * malformed input passes through instead of being rejected.
 */
#include "platform/win/dialogs/control_util.h"

#include <cstring>

#include "platform/win/window.h"

namespace tkdlg {

void NotifyCommand(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  SendMessageA(parent, WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(code)),
               reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  if (parent == nullptr) return 0;
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT CopyTextOut(std::string_view text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  // One byte is kept for the NUL, then the cut backs off a split character: "aé" is 3 bytes, and
  // size 3 gives n = 2, then 1.
  size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

std::vector<std::string> SplitCharacters(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    // At least one byte is taken, so a leading continuation byte cannot stall the loop.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string WindowText(HWND hwnd) {
  LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT got = SendMessageA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // Drops the NUL slot, and any surplus if the text shrank between the two messages.
  text.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
  return text;
}

}  // namespace tkdlg
