// Dialog templates and string tables as resources of a module (HINSTANCE). A module
// registers its templates and strings once, in code, and the dialog functions find
// them by (module, id) the way they would find compiled resources.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win_types.h"

// One control of a dialog template. Position and size are in dialog units. `class_name`
// is the window class ("Button", "Edit", ...); the builders below fill it and the
// default styles that a resource script gives each kind of statement.
struct DialogItem {
  int id = 0;
  std::string class_name;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;     // WS_CHILD | WS_VISIBLE are always added
  DWORD ex_style = 0;

  static DialogItem Control(std::string text, int id, std::string class_name, DWORD style,
                            int x, int y, int cx, int cy, DWORD ex_style = 0);
  static DialogItem PushButton(std::string text, int id, int x, int y, int cx, int cy,
                               DWORD style = 0);
  static DialogItem DefPushButton(std::string text, int id, int x, int y, int cx, int cy,
                                  DWORD style = 0);
  static DialogItem AutoCheckBox(std::string text, int id, int x, int y, int cx, int cy,
                                 DWORD style = 0);
  static DialogItem AutoRadioButton(std::string text, int id, int x, int y, int cx, int cy,
                                    DWORD style = 0);
  static DialogItem GroupBox(std::string text, int id, int x, int y, int cx, int cy,
                             DWORD style = 0);
  static DialogItem LText(std::string text, int id, int x, int y, int cx, int cy,
                          DWORD style = 0);
  static DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style = 0);
  static DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style);
  // A picture: `style` SS_ICON or SS_BITMAP; `text` names the image resource ("#143").
  static DialogItem Picture(std::string text, int id, DWORD style, int x, int y, int cx,
                            int cy);
};

struct DialogTemplate {
  std::string title;
  DWORD style = 0;      // WS_*/DS_* of the dialog window
  DWORD ex_style = 0;
  int cx = 0, cy = 0;   // dialog units
  int x = 0, y = 0;     // dialog units, relative to the owner unless DS_CENTER
  std::string font_face = "MS Sans Serif";
  int font_size = 8;    // points
  std::vector<DialogItem> items;
};

// Registers (or replaces) template `id` of module `instance`.
void RegisterDialogTemplate(HINSTANCE instance, int id, DialogTemplate dialog);
// Same for a template named by a string.
void RegisterDialogTemplate(HINSTANCE instance, const std::string& name, DialogTemplate dialog);
// The template that `name` (MAKEINTRESOURCEA(id) or a string) names in `instance`; false
// and ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
bool FindDialogTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* out);

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;

// String table entries of a module.
void RegisterString(HINSTANCE instance, UINT id, std::string text);
// Copies string `id` into `buffer` (at most `size` - 1 bytes, never splitting a UTF-8
// sequence, NUL-terminated) and returns the bytes copied; 0 when there is no such
// string. With `size` 0, stores a pointer to the read-only string in *buffer (which is
// then an LPCSTR*) and returns its length, as LoadStringA does.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
