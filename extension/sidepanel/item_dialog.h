// The "Create a New Item" dialog of the side panel's New Item and Edit Item: asks for a
// personal item's name and value. For a new item both fields start empty and the name
// is typed; for an existing item the name is shown read-only and only the value is
// changed.
//
// Used on the thread of the window that owns it; the dialog is modal.
#pragma once

#include <string>

#include "platform/win/win_types.h"

class ItemDialog {
 public:
  // A new item: both fields empty, the name editable.
  ItemDialog() = default;
  // An existing item: `name` read-only, `value` to be changed.
  ItemDialog(std::string name, std::string value);

  // Shows the dialog on the calling thread, owned by `owner` and centred on it, with
  // the focus in the name field. OK with an empty name shows "Your key name is
  // empty.", with an empty value "Your key value is empty." (message boxes owned by
  // the dialog), and the dialog stays open; otherwise it closes and name() and
  // value() hold what the fields held. Cancel, Escape and the close box set
  // cancelled(). True when OK closed the dialog; false when it was cancelled or could
  // not be shown. The template is registered in `module` on first use.
  bool Show(HINSTANCE module, HWND owner);

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  bool name_editable() const { return name_editable_; }
  bool cancelled() const { return cancelled_; }

 private:
  static INT_PTR Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  // OK: reads both fields; false (the dialog stays) when one is refused.
  bool Accept(HWND dialog);

  std::string name_;
  std::string value_;
  bool name_editable_ = true;
  bool cancelled_ = false;
};
