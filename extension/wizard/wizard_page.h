// One page of the create-database wizard, shown as a modal dialog from its template:
// the base of every page. Cancel (and Escape, and the close box) sets the cancelled
// flag and closes the page, "< Back" sets the back flag and closes it, "Next >" closes
// it when the page accepts what was entered. Both flags are cleared when the page
// opens. Used on the thread that shows it.
#pragma once

#include <string>

#include "platform/win/win_types.h"

enum class PageEnd { kNext, kBack, kCancel };

class WizardPage {
 public:
  explicit WizardPage(int template_id) : template_id_(template_id) {}
  virtual ~WizardPage() = default;
  WizardPage(const WizardPage&) = delete;
  WizardPage& operator=(const WizardPage&) = delete;

  // Shows the page modally, owned by the active window, and returns how it ended; a
  // page that could not be shown counts as cancelled. The wizard's templates are
  // registered in `module` on first use.
  PageEnd Show(HINSTANCE module);

  bool cancelled() const { return cancelled_; }
  bool back() const { return back_; }

 protected:
  // The page has opened: fill its fields and place the focus. False when the focus
  // was set; true lets the dialog focus its first control.
  virtual bool OnOpen(HWND page) = 0;
  // "Next >" (IDOK): true closes the page; false keeps it open (it told the user why).
  virtual bool OnNext(HWND) { return true; }
  // "< Back", before the page closes.
  virtual void OnBack(HWND) {}
  // Any other command of a control of the page; true when handled.
  virtual bool OnCommand(HWND, int /*id*/, int /*code*/) { return false; }

  // The page's owner for its message boxes and choosers.
  HWND window() const { return window_; }

 private:
  static INT_PTR Proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

  const int template_id_;
  HWND window_ = nullptr;
  bool cancelled_ = false;
  bool back_ = false;
};

// The text of field `id` of `page`, cut to `max_chars` characters.
std::string PageFieldText(HWND page, int id, size_t max_chars);

// Tells the user why an entry was refused: a message box owned by `page`, caption
// "Invalid Input", error icon; returns when it is answered.
void RefuseEntry(HWND page, const char* text);

// Registers the wizard's templates under `module` unless they are there.
void EnsureWizardPages(HINSTANCE module);
