/*
 * Builds two dialog templates in code and registers them with the artwork their banner comes from.
 * Both share one width and style and start with the same banner item, which refers to its bitmap
 * by resource number. Positions and sizes are in dialog units, so the dialog's font decides the
 * pixels.
 */
#include "extension/resources/database_dialogs.h"

#include <string>

#include "extension/resources/artwork.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/window.h"

namespace {

constexpr int kNoId = -1;  // labels and frames nobody addresses
// With base units of 6 by 13 pixels, 216 units give 216 * 6 / 4 = 324 pixels and the banner's 32
// give 32 * 13 / 8 = 52. A change here needs a banner drawing of the new size.
constexpr int kWidth = 216;
constexpr int kBannerHeight = 32;  // dialog units: 324 x 52 pixels at the dialogs' font, the banner's size
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The text becomes "#143": the number sign marks a resource number instead of a name.
DialogItem Banner() {
  return DialogItem::Picture("#" + std::to_string(kDatabaseBannerId), kNoId, SS_BITMAP, 0, 0, kWidth,
                             kBannerHeight);
}

// Items stand in tab order, from the password to the wizard button. The group box and Cancel both
// end at x = 209, leaving a margin of 7 units.
DialogTemplate LoginDialog() {
  DialogTemplate dialog;
  dialog.title = "Database Login";
  dialog.style = kDialogStyle;
  dialog.cx = kWidth;
  dialog.cy = 162;
  dialog.items = {
      Banner(),
      DialogItem::LText("Password:", kNoId, 10, 42, 60, 8),
      DialogItem::EditText(kLoginPasswordId, 10, 52, 196, 12, ES_PASSWORD | ES_AUTOHSCROLL),
      DialogItem::GroupBox("Current Database Location", kNoId, 7, 72, 202, 44),
      DialogItem::LText("File Path:", kNoId, 14, 84, 60, 8),
      DialogItem::EditText(kLoginPathId, 14, 94, 188, 12, ES_AUTOHSCROLL),
      DialogItem::DefPushButton("Login", IDOK, 104, 138, 50, 14),
      DialogItem::PushButton("Cancel", IDCANCEL, 159, 138, 50, 14),
      DialogItem::PushButton("Database Wizard", kLoginWizardId, 7, 138, 70, 14),
  };
  return dialog;
}

// The buttons have ids of their own, so Enter arrives as kChangeButtonId and not IDOK, while
// Escape still sends IDCANCEL, not kChangeCancelId.
DialogTemplate ChangePasswordDialog() {
  DialogTemplate dialog;
  dialog.title = "Change Password";
  dialog.style = kDialogStyle;
  dialog.cx = kWidth;
  dialog.cy = 150;
  dialog.items = {
      Banner(),
      DialogItem::LText("Old Password:", kNoId, 10, 46, 66, 8),
      DialogItem::EditText(kOldPasswordId, 80, 44, 126, 12, ES_PASSWORD),
      DialogItem::LText("New Password:", kNoId, 10, 66, 66, 8),
      DialogItem::EditText(kNewPasswordId, 80, 64, 126, 12, ES_PASSWORD),
      DialogItem::LText("Confirm Password:", kNoId, 10, 86, 66, 8),
      DialogItem::EditText(kConfirmPasswordId, 80, 84, 126, 12, ES_PASSWORD),
      DialogItem::DefPushButton("Change", kChangeButtonId, 104, 126, 50, 14),
      DialogItem::PushButton("Cancel", kChangeCancelId, 159, 126, 50, 14),
  };
  return dialog;
}

}  // namespace

void RegisterDatabaseDialogResources(HINSTANCE module) {
  RegisterDialogTemplate(module, kLoginDialogId, LoginDialog());
  RegisterDialogTemplate(module, kChangePasswordDialogId, ChangePasswordDialog());
  // The templates hold only the banner's number; its pixels come from this call.
  RegisterArtwork(module);
}
