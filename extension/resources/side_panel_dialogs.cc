/*
 * Builds the side panel's two dialogs in code and registers them with the artwork they show. Both
 * start from SidePanelDialog(), which gives the frame, banner and intro line, then add their own
 * fields and end with AddButtons(), so that Tab reaches OK and Cancel last.
 */
#include "extension/resources/side_panel_dialogs.h"

#include <string>

#include "extension/resources/artwork.h"
#include "extension/resources/database_dialogs.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/window.h"

namespace {

constexpr int kNoId = -1;  // labels and pictures nobody addresses
constexpr int kWidth = 196;
constexpr int kHeight = 135;
// The banner covers the full width down to here; the intro line starts below it, at 38.
constexpr int kBannerHeight = 32;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

DialogTemplate SidePanelDialog(std::string title, std::string intro) {
  DialogTemplate dialog;
  dialog.title = std::move(title);
  dialog.style = kDialogStyle;
  dialog.cx = kWidth;
  dialog.cy = kHeight;
  dialog.items = {
      DialogItem::Picture("#" + std::to_string(kDatabaseBannerId), kNoId, SS_BITMAP, 0, 0, kWidth, kBannerHeight),
      DialogItem::LText(std::move(intro), kNoId, 10, 38, 176, 8),
  };
  return dialog;
}

// IDOK and IDCANCEL are the standard ids, so Escape acts as Cancel without further code. Call it
// after the fields are added.
void AddButtons(DialogTemplate& dialog) {
  dialog.items.push_back(DialogItem::DefPushButton("OK", IDOK, 84, 114, 50, 14));
  dialog.items.push_back(DialogItem::PushButton("Cancel", IDCANCEL, 139, 114, 50, 14));
}

DialogTemplate ItemDialog() {
  DialogTemplate dialog = SidePanelDialog("Create a New Item", "Create a new database item");
  dialog.items.push_back(DialogItem::LText("Name:", kNoId, 10, 56, 30, 8));
  dialog.items.push_back(DialogItem::EditText(kItemNameId, 44, 54, 142, 12, ES_AUTOHSCROLL));
  dialog.items.push_back(DialogItem::LText("Value:", kNoId, 10, 76, 30, 8));
  dialog.items.push_back(DialogItem::EditText(kItemValueId, 44, 74, 142, 12, ES_AUTOHSCROLL));
  AddButtons(dialog);
  return dialog;
}

DialogTemplate NotesDialog() {
  // The trailing space is part of the text the dialog has always shown.
  DialogTemplate dialog = SidePanelDialog("Folder Notes", "Enter any important details about this folder ");
  // ES_WANTRETURN keeps Enter in the field as a new line; without it Enter would press OK. The
  // field ends at 108, just above the buttons at 114.
  dialog.items.push_back(
      DialogItem::EditText(kNotesTextId, 10, 50, 176, 58, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN));
  AddButtons(dialog);
  return dialog;
}

}  // namespace

// The artwork goes under the same module because the templates name the banner only by number.
void RegisterSidePanelDialogResources(HINSTANCE module) {
  RegisterDialogTemplate(module, kItemDialogId, ItemDialog());
  RegisterDialogTemplate(module, kNotesDialogId, NotesDialog());
  RegisterArtwork(module);
}
