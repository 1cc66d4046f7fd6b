// The "Folder Notes" dialog of the side panel's Edit Folder Notes and Edit Notes: the
// notes of one folder as free text over several lines. Stored notes end their lines
// with a line feed; the edit shows carriage return + line feed, and what the user
// confirms is brought back to line feeds with blank lines collapsed (NormalizeNotes).
//
// Used on the thread of the window that owns it; the dialog is modal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win/win_types.h"

// The most characters of notes the dialog reads.
inline constexpr size_t kMaxNotesChars = 4096;

class NotesDialog {
 public:
  // `notes`: the stored notes the dialog opens with (empty for a folder without).
  explicit NotesDialog(std::string notes = {}) : notes_(std::move(notes)) {}

  // Shows the dialog on the calling thread, owned by `owner` and centred on it, with
  // the notes (NotesForEditing) and the focus in the text. OK reads at most
  // kMaxNotesChars characters; an empty text shows "No details have been entered."
  // (a message box owned by the dialog) and the dialog stays open; otherwise notes()
  // is the text after NormalizeNotes and the dialog closes. Cancel, Escape and the
  // close box set cancelled(). True when OK closed the dialog; false when it was
  // cancelled or could not be shown. The template is registered in `module` on first
  // use.
  bool Show(HINSTANCE module, HWND owner);

  const std::string& notes() const { return notes_; }
  bool cancelled() const { return cancelled_; }

 private:
  static INT_PTR Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

  std::string notes_;
  bool cancelled_ = false;
};

// Stored notes as the edit shows them: each line feed becomes carriage return + line
// feed.
std::string NotesForEditing(std::string_view notes);

// Typed notes as they are stored, by three replace-all passes in this order (each
// scans left to right and does not look again at what it wrote): carriage return +
// line feed to line feed, line feed + carriage return to line feed, two line feeds to
// one. So a blank line disappears, and of n blank lines in a row n / 2 go.
std::string NormalizeNotes(std::string_view text);
