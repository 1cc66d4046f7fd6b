/*
 * Runs a modal editor for multi-line notes and converts the line ends on the way in and out. Show
 * passes the object through DialogBoxParamA to Proc, which keeps the pointer in the dialog's user
 * data, fills the edit, and on OK writes the normalised text back to notes_.
 */
#include "extension/sidepanel/notes_dialog.h"

#include "extension/resources/side_panel_dialogs.h"
#include "extension/sidepanel/dialog_fields.h"
#include "platform/base/text.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/window.h"

namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  // The search resumes behind the match in the input, never in the output, so three line feeds
  // with each pair replaced by one give two.
  for (size_t found; (found = text.find(from, start)) != std::string_view::npos; start = found + from.size()) {
    result.append(text, start, found - start);
    result.append(to);
  }
  result.append(text.substr(start));
  return result;
}

}  // namespace

std::string NotesForEditing(std::string_view notes) { return ReplaceAll(notes, "\n", "\r\n"); }

std::string NormalizeNotes(std::string_view text) {
  std::string notes = ReplaceAll(text, "\r\n", "\n");
  notes = ReplaceAll(notes, "\n\r", "\n");
  return ReplaceAll(notes, "\n\n", "\n");
}

bool NotesDialog::Show(HINSTANCE module, HWND owner) {
  EnsureSidePanelDialogs(module);
  // Clears the mark of an earlier cancel, so the same object can be shown again.
  cancelled_ = false;
  INT_PTR result =
      DialogBoxParamA(module, MAKEINTRESOURCEA(kNotesDialogId), owner, Proc, reinterpret_cast<LPARAM>(this));
  return result == IDOK && !cancelled_;
}

INT_PTR NotesDialog::Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<NotesDialog*>(lparam);
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    CenterWindow(dialog, GetWindow(dialog, GW_OWNER));
    HWND text = GetDlgItem(dialog, kNotesTextId);
    SetWindowTextA(text, NotesForEditing(self->notes_).c_str());
    SetFocus(text);
    return FALSE;  // the focus is set
  }
  if (message != WM_COMMAND) return FALSE;
  auto* self = reinterpret_cast<NotesDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return AnswerOkOrCancel(dialog, wparam, &self->cancelled_, [&] {
    // The limit is applied before normalising, so the stored text can be shorter than the limit.
    std::string typed = std::string(Utf8Prefix(DialogItemText(dialog, kNotesTextId), kMaxNotesChars));
    if (typed.empty()) {
      ShowEntryRefused(dialog, "No details have been entered.");
      return false;
    }
    self->notes_ = NormalizeNotes(typed);
    return true;
  });
}
