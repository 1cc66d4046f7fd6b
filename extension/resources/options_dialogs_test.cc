/*
 * Checks the registered options pages and the update dialog against tables of what they should
 * hold. Each test registers its templates under the test module first and then has
 * ExpectDialogTemplate compare them with the expected entries, so neither test needs the other to
 * have run. The tables spell out ids, sizes and texts as literals instead of using the header's
 * constants, so a changed constant fails here rather than changing both sides at once.
 */
#include "extension/resources/options_dialogs.h"

#include <gtest/gtest.h>

#include "extension/resources/dialog_template_test_support.h"
#include "platform/win/dialogs/combo_box.h"

namespace {

// The pages' titles (their tabs), sizes, and the controls the pages' code and their
// users find by id and label.
TEST(OptionsDialogResourcesTest, PagesHoldTheirControls) {
  // Has to come before the comparisons, which look the templates up in this same module.
  RegisterOptionsPageResources(TestResourceModule());
  // Each entry gives the page's id, title, width and height, then its controls as id, window
  // class, text and style bits. The tables are a selection: of the nine toolbar buttons they name
  // the first two and the last two, where 325 = 317 + 8 proves the end of the numbering. WS_GROUP
  // is asked of the first radio button, which opens the group. Ids such as 341 and 318 come back
  // on other pages, as each page is checked by itself.
  const ExpectedDialog pages[] = {
      {110, "General", 309, 193,
       {{314, "Button", "Display toolbar text labels", BS_AUTOCHECKBOX},
        {315, "Button", "Display toolbar product name (Requires Restart)", BS_AUTOCHECKBOX},
        {316, "Button", "Disable software update checking", BS_AUTOCHECKBOX},
        {317, "Button", "Login", BS_AUTOCHECKBOX},
        {318, "Button", "Form Fill", BS_AUTOCHECKBOX},
        {324, "Button", "Settings", BS_AUTOCHECKBOX},
        {325, "Button", "Help", BS_AUTOCHECKBOX},
        {-1, "Button", "Toolbar Buttons", BS_GROUPBOX},
        {-1, "Button", "About", BS_GROUPBOX},
        {210, "Static", "Orvane Tavisko!", SS_NOTIFY}}},
      {108, "Tavisko Database", 309, 193,
       {{326, "Button", "Display database values in Internet Explorer side panel (Requires Restart)", BS_AUTOCHECKBOX},
        {327, "Button", "Automatically attempt to open the default database when required", BS_AUTOCHECKBOX},
        {-1, "Static", "Login Characteristics:", 0},
        {347, "Button", "Stay logged in until log out button is pressed", BS_AUTORADIOBUTTON | WS_GROUP},
        {343, "Button", "Log out after", BS_AUTORADIOBUTTON},
        {344, "Edit", "", 0},
        {345, "msctls_updown32", "", 0},
        {-1, "Static", "minutes of innactivity", 0},
        {346, "Button", "Require log in for each browsing session", BS_AUTORADIOBUTTON}}},
      {109, "Document", 309, 193,
       {{341, "ComboBox", "", CBS_DROPDOWNLIST},
        {-1, "Static", "Default Document Button Action:", 0},
        {305, "Edit", "", 0},
        {306, "Button", "Browse", 0},
        {318, "Button", "Apply informational header and footer to Email and selections", BS_AUTOCHECKBOX}}},
      {111, "Browser Controls", 309, 193,
       {{341, "ComboBox", "", CBS_DROPDOWNLIST}, {-1, "Static", "Default Button Action:", 0}}},
      {107, "General Content", 309, 193,
       {{303, "ComboBox", "", CBS_DROPDOWNLIST},
        {304, "ComboBox", "", CBS_DROPDOWNLIST},
        {307, "ComboBox", "", CBS_DROPDOWNLIST},
        {-1, "Static", "Web page list size limit:", 0},
        {-1, "Static", "Minimum file download size:", 0},
        {-1, "Static", "Web page load timeout:", 0},
        {308, "Button", "Create individual source directories", BS_AUTOCHECKBOX},
        {312, "Button", "Prompt for save location", BS_AUTOCHECKBOX},
        {311, "Button", "Follow image links only", BS_AUTOCHECKBOX},
        {310, "Button", "Restrict downloads to current site", BS_AUTOCHECKBOX}}},
      {223, "Visual Content", 309, 193,
       {{348, "Button", "Enable Image Downloading", BS_AUTOCHECKBOX},
        {349, "Edit", "", 0},
        {352, "Button", "Browse", 0},
        {351, "Edit", "", 0},
        {-1, "Static", "", SS_ETCHEDHORZ},
        {319, "Button", "Enable Video File Downloading", BS_AUTOCHECKBOX},
        {350, "Edit", "", 0},
        {353, "Button", "Browse", 0},
        {307, "Edit", "", 0}}},
      {224, "Audio Content", 309, 193,
       {{354, "Button", "Enable Audio File Downloading", BS_AUTOCHECKBOX},
        {-1, "Static", "Save To Folder:", 0},
        {308, "Edit", "", 0},
        {309, "Button", "Browse", 0},
        {310, "Edit", "", 0}}},
  };
  // All seven pages are registered by now, so this also shows that none has replaced another under
  // the same id.
  for (const ExpectedDialog& expected : pages) ExpectDialogTemplate(TestResourceModule(), expected);
}

// Guards the wording and ids of the three choices, and that Remind Later is the default button.
TEST(OptionsDialogResourcesTest, UpdateDialogHoldsItsButtons) {
  RegisterUpdateDialogResource(TestResourceModule());
  // The rows need not follow the template's order: the icon comes first there and last here. Its
  // text "#144" is made from kUpdateIconId, so a new icon number must be changed here too.
  ExpectDialogTemplate(TestResourceModule(), {203,
                                              "Tavisko! Update",
                                              293,
                                              71,
                                              {{225, "Static", "", 0},
                                               {213, "Button", "Download", BS_PUSHBUTTON},
                                               {312, "Button", "Remind Later", BS_DEFPUSHBUTTON},
                                               {215, "Button", "Disable Checks", BS_PUSHBUTTON},
                                               {-1, "Static", "#144", SS_ICON}}});
}

}  // namespace
