/*
 * Holds the template registration, refusal message and OK and Cancel handling that the side
 * panel's dialogs share.
 */
#include "extension/sidepanel/dialog_fields.h"

#include "extension/resources/side_panel_dialogs.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/window.h"

void EnsureSidePanelDialogs(HINSTANCE module) {
  DialogTemplate registered;
  // Registers when either template is missing; `registered` only receives the lookup's result and
  // is not read.
  if (!FindDialogTemplate(module, MAKEINTRESOURCEA(kItemDialogId), &registered) ||
      !FindDialogTemplate(module, MAKEINTRESOURCEA(kNotesDialogId), &registered)) {
    RegisterSidePanelDialogResources(module);
  }
}

void ShowEntryRefused(HWND dialog, const char* text) {
  MessageBoxA(dialog, text, "Tavisko Error", MB_OK | MB_ICONINFORMATION);
}

BOOL AnswerOkOrCancel(HWND dialog, WPARAM command, bool* cancelled, const std::function<bool()>& accept) {
  switch (LOWORD(command)) {
    case IDOK:
      // A refused entry leaves the dialog open, yet the command still counts as handled.
      if (accept()) EndDialog(dialog, IDOK);
      return TRUE;
    // Escape and the close box arrive here too, as the dialog manager turns both into IDCANCEL.
    case IDCANCEL:
      *cancelled = true;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
