/*
 * Builds eight dialog templates in code and registers them, with their pictures, as resources of a
 * module. Seven form the wizard's chain: each page function lists its own controls and hands them
 * to ChainPage, which puts the banner before them and the rule and buttons after them. The Open
 * Database page builds the same kind of frame itself, around other buttons. Positions come from
 * shared constants and small helpers, so changing one of these moves controls on several pages at
 * once.
 */
#include "extension/resources/wizard_pages.h"

#include "extension/resources/artwork.h"
#include <string>
#include <utility>
#include <vector>

#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/window.h"

namespace {

constexpr int kNoId = -1;  // texts, pictures and the rule nobody addresses
// Dialog units, like the coordinates below: a horizontal unit is a quarter of the font's average
// character width, a vertical one an eighth of its height. With characters of 6 by 13 pixels, 327
// units across make 490 pixels and 32 down make 52.
constexpr int kWidth = 327;
constexpr int kHeight = 231;
constexpr int kBannerHeight = 32;  // dialog units: 490 x 52 pixels at the pages' font, the banner's size
constexpr int kButtonsTop = 208;
constexpr DWORD kPageStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr char kTitle[] = "Create Database Wizard";

// Where the page's own controls go: the first text below the banner, the second beside
// the icon lower down.
constexpr int kLeft = 14;
constexpr int kTextWidth = kWidth - 2 * kLeft;
constexpr int kFirstTextTop = 44;
constexpr int kIconTop = 146;

DialogItem Text(std::string text, int y, int height) {
  return DialogItem::LText(std::move(text), kNoId, kLeft, y, kTextWidth, height);
}

// Sits 2 units below `y` so that its 8-unit line is centred on a 12-unit Field given the same `y`:
// at 90 the field covers 90 to 102 and the label 92 to 100.
DialogItem Label(std::string text, int y) { return DialogItem::LText(std::move(text), kNoId, kLeft, y + 2, 96, 8); }

// `style` replaces the default instead of adding to it, so a caller that passes one must repeat
// ES_AUTOHSCROLL to let text run past the box's width.
DialogItem Field(int id, int y, int x = kLeft + 100, int width = 180, DWORD style = ES_AUTOHSCROLL) {
  return DialogItem::EditText(id, x, y, width, 12, style);
}

// The icon with its text beside it.
std::vector<DialogItem> IconNote(std::string text) {
  // "#" and a number is the Windows way to name a resource by id. The note starts 30 units further
  // right than the first text and is 30 narrower, so both end at 313; its bottom, 146 + 44 = 190,
  // stays above the rule at 200.
  return {DialogItem::Picture("#" + std::to_string(kInformationIconId), kNoId, SS_ICON, kLeft, kIconTop, 21, 20),
          DialogItem::LText(std::move(text), kNoId, kLeft + 30, kIconTop, kTextWidth - 30, 44)};
}

// A page of the chain: banner, `items`, the rule and the three buttons.
DialogTemplate ChainPage(std::vector<DialogItem> items, const char* next = "Next >") {
  DialogTemplate page;
  page.title = kTitle;
  page.style = kPageStyle;
  page.cx = kWidth;
  page.cy = kHeight;
  page.items.push_back(DialogItem::Picture("#" + std::to_string(kWizardBannerId), kNoId, SS_BITMAP, 0, 0, kWidth,
                                           kBannerHeight));
  // Template order is the tab order, so the page's own fields come before the buttons. The list is
  // this function's own copy, so its items can be moved out.
  for (DialogItem& item : items) page.items.push_back(std::move(item));
  page.items.push_back(DialogItem::Control("", kNoId, "Static", SS_ETCHEDHORZ, 7, kButtonsTop - 8, kWidth - 14, 1));
  page.items.push_back(DialogItem::PushButton("< Back", kWizardBackId, 156, kButtonsTop, 50, 14));
  // The id is IDOK whatever `next` says, so the Finish page differs in the caption only. As the
  // default button it is also what Enter presses.
  page.items.push_back(DialogItem::DefPushButton(next, IDOK, 208, kButtonsTop, 50, 14));
  page.items.push_back(DialogItem::PushButton("Cancel", IDCANCEL, 266, kButtonsTop, 50, 14));
  return page;
}

// Appends `second` behind `first`, keeping both orders. Pages use it to put IconNote's two items
// after a braced list, which cannot take a vector as an element.
std::vector<DialogItem> Joined(std::vector<DialogItem> first, std::vector<DialogItem> second) {
  for (DialogItem& item : second) first.push_back(std::move(item));
  return first;
}

DialogTemplate NamePage() {
  return ChainPage({
      Text("Your Tavisko secure database is where you keep your personal information and web form data. Please "
           "fill in the information below to complete the database setup.",
           kFirstTextTop, 30),
      Label("Your Name:", 90),
      Field(kOwnerNameId, 90),
  });
}

DialogTemplate PasswordPage() {
  return ChainPage(Joined(
      {
          Text("Please enter a password for your Tavisko database. ", kFirstTextTop, 20),
          Label("Your Password:", 90),
          Field(kPasswordId, 90, kLeft + 100, 180, ES_PASSWORD | ES_AUTOHSCROLL),
      },
      IconNote("A password should be at least 8 to 10 characters and numbers long to insure your database is "
               "secure.  Tavisko passwords are case sensitive.  If you forget your Tavisko password, your "
               "information will not be recoverable!  ")));
}

// The Change button starts 1 unit above the field and is 2 taller, which centres it: 89 to 103
// around 90 to 102.
DialogTemplate LocationPage() {
  return ChainPage(Joined(
      {
          Text("Your Tavisko database will be created in a Tavisko folder on your dekstop. To choose a different "
               "location, click the 'change' button and select a new directory. ",
               kFirstTextTop, 30),
          Label("Database Path:", 90),
          Field(kDatabasePathId, 90, kLeft + 70, 170),
          DialogItem::PushButton("Change...", kChangeFolderId, kLeft + 246, 89, 50, 14),
      },
      IconNote("For information on how to use your Tavisko database, visit the Tavisko online help. You can visit "
               "the online help section by clicking the Help icon in the Tavisko toolbar.")));
}

// kAddExamplesId is 319, the same number as kOwnerNameId on the name page. Ids need to differ only
// within one dialog, so a control has to be looked up on the right page.
DialogTemplate OptionsPage() {
  return ChainPage({
      Text("The database wizard can help you get started using your new database. Select the optional steps you "
           "would like to take and press Next to continue.",
           kFirstTextTop, 30),
      DialogItem::AutoCheckBox("Add some commonly used information to my new database now.", kAddCommonId, kLeft,
                               90, kTextWidth, 12),
      DialogItem::AutoCheckBox("Add some example information I can edit later.", kAddExamplesId, kLeft, 110,
                               kTextWidth, 12),
  });
}

// Rows are 16 units apart from 62 on. The last field ends at 126 + 12 = 138, 8 above the icon, so
// a further row would run into IconNote. The phone number takes two fields on one row, 114 to 138
// and 142 to 222.
DialogTemplate AddressPage() {
  return ChainPage(Joined(
      {
          Text("Please fill in as much information as possible ", kFirstTextTop, 12),
          Label("Home Address Line #1:", 62),
          Field(kAddressLineId, 62),
          Label("City:", 78),
          Field(kCityId, 78),
          Label("Zip Code:", 94),
          Field(kZipCodeId, 94, kLeft + 100, 60),
          Label("Phone Number:", 110),
          Field(kAreaCodeId, 110, kLeft + 100, 24),
          Field(kPhoneNumberId, 110, kLeft + 128, 80),
          Label("E-mail Address:", 126),
          Field(kEmailId, 126),
      },
      IconNote("You will be able to edit or delete this information as well as add information at any time using "
               "the Tavisko Side Panel. ")));
}

DialogTemplate CardsPage() {
  return ChainPage(Joined(
      {
          Text("Please fill in as much information as possible ", kFirstTextTop, 12),
          Label("Debit Card Number:", 62),
          Field(kDebitCardNumberId, 62),
          Label("Expiration Date:", 78),
          Field(kDebitCardExpirationId, 78, kLeft + 100, 60),
          Label("Credit Card Number:", 100),
          Field(kCreditCardNumberId, 100),
          Label("Expiration Date:", 116),
          Field(kCreditCardExpirationId, 116, kLeft + 100, 60),
      },
      IconNote("If you don't feel comfortable keeping your credit card numbers in Tavisko, try keeping "
               "'reminders.'  For example: '4589 34XX XXXX...' Tavisko can also keep notes for each item in your "
               "database. ")));
}

DialogTemplate FinishPage() {
  return ChainPage({Text("The wizard is complete! To view, edit or add information to your database click the Side  "
                         "Panel button located on the Tavisko toolbar.",
                         kFirstTextTop, 30)},
                   "Finish");
}

// Repeats ChainPage's size, banner and rule because its buttons differ, so a change to that frame
// has to be made in both. The default button sends kOpenButtonId here, not IDOK.
DialogTemplate OpenDatabasePage() {
  DialogTemplate page;
  page.title = kTitle;
  page.style = kPageStyle;
  page.cx = kWidth;
  page.cy = kHeight;
  page.items = {
      DialogItem::Picture("#" + std::to_string(kWizardBannerId), kNoId, SS_BITMAP, 0, 0, kWidth, kBannerHeight),
      Text("Browse for a database to open or select Create New Database to create a new Tavisko database.",
           kFirstTextTop, 20),
      Label("Open Database:", 90),
      Field(kDatabasePathId, 90, kLeft + 70, 170),
      DialogItem::PushButton("Browse", kChangeFolderId, kLeft + 246, 89, 50, 14),
      DialogItem::Control("", kNoId, "Static", SS_ETCHEDHORZ, 7, kButtonsTop - 8, kWidth - 14, 1),
      DialogItem::PushButton("Create New Database", kCreateNewDatabaseId, 7, kButtonsTop, 90, 14),
      DialogItem::DefPushButton("Open", kOpenButtonId, 208, kButtonsTop, 50, 14),
      DialogItem::PushButton("Cancel", IDCANCEL, 266, kButtonsTop, 50, 14),
  };
  return page;
}

}  // namespace

// A page holds only the "#" names of its pictures, so the artwork can follow the pages, but it
// goes under the same `module`.
void RegisterWizardPageResources(HINSTANCE module) {
  RegisterDialogTemplate(module, kNamePageId, NamePage());
  RegisterDialogTemplate(module, kPasswordPageId, PasswordPage());
  RegisterDialogTemplate(module, kLocationPageId, LocationPage());
  RegisterDialogTemplate(module, kOptionsPageId, OptionsPage());
  RegisterDialogTemplate(module, kAddressPageId, AddressPage());
  RegisterDialogTemplate(module, kCardsPageId, CardsPage());
  RegisterDialogTemplate(module, kFinishPageId, FinishPage());
  RegisterDialogTemplate(module, kOpenDatabasePageId, OpenDatabasePage());
  RegisterArtwork(module);
}
