/*
 * Keeps dialog templates and strings in process-wide maps keyed by module and id or name, and
 * builds the control descriptions that templates are made of. The DialogItem builders go through
 * one helper and differ in window class and default styles. Registering stores an entry or
 * replaces the one with the same key, and lookups hand out copies, except for LoadStringA with
 * size 0. One mutex guards both maps, and each function that touches them holds it throughout.
 */
#include "platform/win/dialogs/resources.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/window.h"

namespace {

// A resource key: the module and either an integer id or a name (case-insensitive in
// Win32; upper-cased here).
using ResourceKey = std::pair<HINSTANCE, std::string>;

// Turns both forms of a resource name into one string key: the integer id 110 becomes "#110", and
// "Options" becomes "OPTIONS". A string "#110" therefore finds the same entry as
// MAKEINTRESOURCEA(110). Only ASCII letters are folded; other bytes stay as they are.
std::string KeyName(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string key = name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

struct Resources {
  std::mutex mutex;
  std::map<ResourceKey, DialogTemplate> dialogs;
  std::map<std::pair<HINSTANCE, UINT>, std::string> strings;
};

// Allocated on first use and never deleted, so registration works from static initialisers and
// lookups still work while static objects are being destroyed.
Resources& TheResources() {
  static Resources* resources = new Resources;
  return *resources;
}

DialogItem Item(std::string text, int id, std::string class_name, DWORD style, int x, int y,
                int cx, int cy, DWORD ex_style = 0) {
  DialogItem item;
  item.id = id;
  item.class_name = std::move(class_name);
  item.text = std::move(text);
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.style = style;
  item.ex_style = ex_style;
  return item;
}

}  // namespace

DialogItem DialogItem::Control(std::string text, int id, std::string class_name, DWORD style,
                               int x, int y, int cx, int cy, DWORD ex_style) {
  return Item(std::move(text), id, std::move(class_name), style, x, y, cx, cy, ex_style);
}
// The caller's style is ORed onto the defaults here and in the builders below, so it can add flags
// but not take one away. Control and Picture use the style exactly as given.
DialogItem DialogItem::PushButton(std::string text, int id, int x, int y, int cx, int cy,
                                  DWORD style) {
  return Item(std::move(text), id, "Button", BS_PUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}
DialogItem DialogItem::DefPushButton(std::string text, int id, int x, int y, int cx, int cy,
                                     DWORD style) {
  return Item(std::move(text), id, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP | style, x, y, cx,
              cy);
}
DialogItem DialogItem::AutoCheckBox(std::string text, int id, int x, int y, int cx, int cy,
                                    DWORD style) {
  return Item(std::move(text), id, "Button", BS_AUTOCHECKBOX | WS_TABSTOP | style, x, y, cx,
              cy);
}
DialogItem DialogItem::AutoRadioButton(std::string text, int id, int x, int y, int cx, int cy,
                                       DWORD style) {
  // No WS_TABSTOP or WS_GROUP is added; the caller passes them for the button that starts a group.
  return Item(std::move(text), id, "Button", BS_AUTORADIOBUTTON | style, x, y, cx, cy);
}
DialogItem DialogItem::GroupBox(std::string text, int id, int x, int y, int cx, int cy,
                                DWORD style) {
  return Item(std::move(text), id, "Button", BS_GROUPBOX | style, x, y, cx, cy);
}
DialogItem DialogItem::LText(std::string text, int id, int x, int y, int cx, int cy,
                             DWORD style) {
  return Item(std::move(text), id, "Static", SS_LEFT | WS_GROUP | style, x, y, cx, cy);
}
DialogItem DialogItem::EditText(int id, int x, int y, int cx, int cy, DWORD style) {
  return Item("", id, "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP | style, x, y, cx, cy);
}
DialogItem DialogItem::ComboBox(int id, int x, int y, int cx, int cy, DWORD style) {
  // Adds no combo box kind of its own, which is why `style` has no default value in the
  // declaration.
  return Item("", id, "ComboBox", WS_TABSTOP | style, x, y, cx, cy);
}
DialogItem DialogItem::Picture(std::string text, int id, DWORD style, int x, int y, int cx,
                               int cy) {
  return Item(std::move(text), id, "Static", style, x, y, cx, cy);
}

void RegisterDialogTemplate(HINSTANCE instance, int id, DialogTemplate dialog) {
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  // MAKEINTRESOURCEA sends the id through the same KeyName path as lookups, so the two always
  // agree on the key.
  r.dialogs[{instance, KeyName(MAKEINTRESOURCEA(id))}] = std::move(dialog);
}

void RegisterDialogTemplate(HINSTANCE instance, const std::string& name, DialogTemplate dialog) {
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  r.dialogs[{instance, KeyName(name.c_str())}] = std::move(dialog);
}

// Copies the template out under the lock, so a later registration of the same id does not change
// what the caller holds. `out` is left untouched on failure.
bool FindDialogTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* out) {
  // A null name has to be stopped here, because KeyName would take it for integer id 0.
  if (name == nullptr || out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  auto it = r.dialogs.find({instance, KeyName(name)});
  if (it == r.dialogs.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  *out = it->second;
  return true;
}

void RegisterString(HINSTANCE instance, UINT id, std::string text) {
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  r.strings[{instance, id}] = std::move(text);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  auto it = r.strings.find({instance, id});
  if (it == r.strings.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    // The caller gets an empty string even on failure. With size 0 the buffer stands for a pointer
    // and is left alone.
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  const std::string& text = it->second;  // entries are never removed, only replaced
  if (size == 0) {
    *reinterpret_cast<LPCSTR*>(buffer) = text.c_str();
    return static_cast<int>(text.size());
  }
  // One byte is kept for the NUL, so size 1 yields an empty string. For the three bytes 61 C3 A9
  // ("a" and an accented e) and size 3, n starts at 2; byte 2 is a continuation byte, so n drops
  // to 1 and only "a" is copied. When the whole text fits, n equals its length and the loop does
  // not run.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  // Cut before a continuation byte so that a UTF-8 sequence is never split.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
