// The database client's dialog templates, "Database Login" and "Change Password", and
// the banner picture across their tops, as resources of the extension's module.
#pragma once

#include "platform/win/win_types.h"

// Database Login.
constexpr int kLoginDialogId = 136;
constexpr int kLoginPasswordId = 307;
constexpr int kLoginPathId = 315;
constexpr int kLoginWizardId = 322;  // IDOK logs in, IDCANCEL cancels

// Change Password.
constexpr int kChangePasswordDialogId = 137;
constexpr int kOldPasswordId = 356;
constexpr int kNewPasswordId = 308;
constexpr int kConfirmPasswordId = 309;
constexpr int kChangeButtonId = 357;
constexpr int kChangeCancelId = 358;

// The banner bitmap of both dialogs.
constexpr int kDatabaseBannerId = 143;

// Registers both templates and the artwork (the banner with it) under `module`,
// replacing earlier ones.
void RegisterDatabaseDialogResources(HINSTANCE module);
