// The pages of the create-database wizard and its "Open Database" page, with the banner
// across their tops and the information sign beside their second texts, as resources of
// the extension's module. Every page is titled "Create Database Wizard".
#pragma once

#include "platform/win/win_types.h"

// The pages.
constexpr int kNamePageId = 130;
constexpr int kPasswordPageId = 131;
constexpr int kLocationPageId = 132;
constexpr int kOptionsPageId = 219;
constexpr int kAddressPageId = 220;
constexpr int kCardsPageId = 222;
constexpr int kFinishPageId = 221;
constexpr int kOpenDatabasePageId = 133;

// The buttons of the chain's pages: IDOK is "Next >" ("Finish" on the Finish page),
// IDCANCEL "Cancel".
constexpr int kWizardBackId = 321;

// Name and Password.
constexpr int kOwnerNameId = 319;
constexpr int kPasswordId = 320;

// Location, and the Open Database page's path and Browse button.
constexpr int kDatabasePathId = 315;
constexpr int kChangeFolderId = 322;

// Options.
constexpr int kAddCommonId = 328;
constexpr int kAddExamplesId = 319;

// Address.
constexpr int kAddressLineId = 335;
constexpr int kCityId = 336;
constexpr int kZipCodeId = 337;
constexpr int kAreaCodeId = 338;
constexpr int kPhoneNumberId = 339;
constexpr int kEmailId = 340;

// Cards.
constexpr int kDebitCardNumberId = 329;
constexpr int kDebitCardExpirationId = 330;
constexpr int kCreditCardNumberId = 333;
constexpr int kCreditCardExpirationId = 331;

// Open Database: Browse is kChangeFolderId; IDCANCEL cancels.
constexpr int kOpenButtonId = 323;
constexpr int kCreateNewDatabaseId = 5;

// Registers every page and the artwork (the banner and the icon with it, artwork.h)
// under `module`, replacing earlier ones.
void RegisterWizardPageResources(HINSTANCE module);
