/*
 * Registers the wizard's resources in a test module and compares each page with a table of
 * expected dialogs: page id, title, size and controls. ChainButtons supplies what the seven chain
 * pages share and With adds each page's own controls, while the Open Database page is written out
 * in full. Ids appear as plain numbers instead of the header's constants, so that renumbering a
 * constant shows up as a failure. The table holds no control positions, so a pure layout change
 * does not touch it.
 */
#include "extension/resources/wizard_pages.h"

#include <gtest/gtest.h>

#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/dialogs/edit.h"

namespace {

// A copy of the title, since the one in wizard_pages.cc is local to that file; a new title has to
// be entered in both.
constexpr const char* kTitle = "Create Database Wizard";

// The chain's buttons, with the text of button 1.
std::vector<ExpectedItem> ChainButtons(const char* next = "Next >") {
  // Besides the three buttons this holds the banner and the rule, which ChainPage also adds to
  // each page. The entries do not follow the template, where the banner comes first and the
  // buttons last. The fourth value names only style bits of interest, not the whole style: 0
  // stands for a plain button here.
  return {{321, "Button", "< Back", 0}, {IDOK, "Button", next, BS_DEFPUSHBUTTON}, {IDCANCEL, "Button", "Cancel", 0},
          {-1, "Static", "#135", SS_BITMAP}, {-1, "Static", "", SS_ETCHEDHORZ}};
}

// Both lists are copies, so a page's entries can be added to the shared ones without changing them
// for the next page.
std::vector<ExpectedItem> With(std::vector<ExpectedItem> items, std::vector<ExpectedItem> more) {
  items.insert(items.end(), more.begin(), more.end());
  return items;
}

// Expected on the four pages that use IconNote: password, location, address and cards. Its text is
// the "#" name of the icon's resource.
constexpr ExpectedItem kIcon{-1, "Static", "#144", SS_ICON};

// The controls the pages' code and their users rely on: ids, kinds, texts (as the
// product shows them, typos and trailing spaces included), the masked password.
TEST(WizardPageResourcesTest, PagesHoldTheirControls) {
  RegisterWizardPageResources(TestResourceModule());
  // Control ids repeat between pages: 319 is the name field on page 130 and a check box on page
  // 219, and 315 and 322 are on both 132 and 133. An entry therefore means something only together
  // with its page's id. A text changed in wizard_pages.cc has to be changed here as well, down to
  // double and trailing spaces.
  const ExpectedDialog pages[] = {
      {130, kTitle, 327, 231,
       With(ChainButtons(),
            {{-1, "Static",
              "Your Tavisko secure database is where you keep your personal information and web form data. Please "
              "fill in the information below to complete the database setup.",
              0},
             {-1, "Static", "Your Name:", 0},
             {319, "Edit", "", WS_TABSTOP}})},
      {131, kTitle, 327, 231,
       With(ChainButtons(),
            {{-1, "Static", "Please enter a password for your Tavisko database. ", 0},
             {-1, "Static",
              "A password should be at least 8 to 10 characters and numbers long to insure your database is secure. "
              " Tavisko passwords are case sensitive.  If you forget your Tavisko password, your information will "
              "not be recoverable!  ",
              0},
             kIcon,
             {-1, "Static", "Your Password:", 0},
             {320, "Edit", "", ES_PASSWORD | WS_TABSTOP}})},
      {132, kTitle, 327, 231,
       With(ChainButtons(),
            {{-1, "Static",
              "Your Tavisko database will be created in a Tavisko folder on your dekstop. To choose a different "
              "location, click the 'change' button and select a new directory. ",
              0},
             {-1, "Static",
              "For information on how to use your Tavisko database, visit the Tavisko online help. You can visit the "
              "online help section by clicking the Help icon in the Tavisko toolbar.",
              0},
             kIcon,
             {-1, "Static", "Database Path:", 0},
             {315, "Edit", "", WS_TABSTOP},
             {322, "Button", "Change...", 0}})},
      {219, kTitle, 327, 231,
       With(ChainButtons(),
            {{-1, "Static",
              "The database wizard can help you get started using your new database. Select the optional steps you "
              "would like to take and press Next to continue.",
              0},
             {328, "Button", "Add some commonly used information to my new database now.", BS_AUTOCHECKBOX},
             {319, "Button", "Add some example information I can edit later.", BS_AUTOCHECKBOX}})},
      {220, kTitle, 327, 231,
       With(ChainButtons(),
            {{-1, "Static", "Please fill in as much information as possible ", 0},
             {-1, "Static",
              "You will be able to edit or delete this information as well as add information at any time using the "
              "Tavisko Side Panel. ",
              0},
             kIcon,
             {-1, "Static", "Home Address Line #1:", 0},
             {335, "Edit", "", 0},
             {-1, "Static", "City:", 0},
             {336, "Edit", "", 0},
             {-1, "Static", "Zip Code:", 0},
             {337, "Edit", "", 0},
             {-1, "Static", "Phone Number:", 0},
             {338, "Edit", "", 0},
             {339, "Edit", "", 0},
             {-1, "Static", "E-mail Address:", 0},
             {340, "Edit", "", 0}})},
      {222, kTitle, 327, 231,
       With(ChainButtons(),
            {{-1, "Static", "Please fill in as much information as possible ", 0},
             {-1, "Static",
              "If you don't feel comfortable keeping your credit card numbers in Tavisko, try keeping 'reminders.'  "
              "For example: '4589 34XX XXXX...' Tavisko can also keep notes for each item in your database. ",
              0},
             kIcon,
             {-1, "Static", "Debit Card Number:", 0},
             {329, "Edit", "", 0},
             {330, "Edit", "", 0},
             {-1, "Static", "Credit Card Number:", 0},
             {333, "Edit", "", 0},
             {331, "Edit", "", 0}})},
      {221, kTitle, 327, 231,
       With(ChainButtons("Finish"),
            {{-1, "Static",
              "The wizard is complete! To view, edit or add information to your database click the Side  Panel "
              "button located on the Tavisko toolbar.",
              0}})},
      {133, kTitle, 327, 231,
       {{-1, "Static", "#135", SS_BITMAP},
        {-1, "Static",
         "Browse for a database to open or select Create New Database to create a new Tavisko database.", 0},
        {-1, "Static", "Open Database:", 0},
        {315, "Edit", "", WS_TABSTOP},
        {322, "Button", "Browse", 0},
        {323, "Button", "Open", BS_DEFPUSHBUTTON},
        {5, "Button", "Create New Database", 0},
        {IDCANCEL, "Button", "Cancel", 0}}},
  };
  // Both checks run for each page, the second with the page's id alone, as it needs no expected
  // controls.
  for (const ExpectedDialog& expected : pages) {
    ExpectDialogTemplate(TestResourceModule(), expected);
    // The banner and the information sign are pictures of the module that fill their
    // places.
    ExpectPicturesFillTheirControls(TestResourceModule(), expected.id);
  }
  // The Open Database page has no Back.
  DialogTemplate open;
  // Has to stop the test on failure: with no template found, `open` would have no items to go
  // through, and the loop below would pass without checking anything.
  ASSERT_TRUE(FindDialogTemplate(TestResourceModule(), MAKEINTRESOURCEA(133), &open));
  // 321 is kWizardBackId, which ChainPage gives to its Back button; finding it here would mean
  // that this page had been built as part of the chain.
  for (const DialogItem& item : open.items) EXPECT_NE(item.id, 321);
}

}  // namespace
