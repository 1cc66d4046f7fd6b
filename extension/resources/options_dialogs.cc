/*
 * Builds the dialog templates of the options sheet and of the update prompt in code and registers
 * them as numbered resources of a module. Small helpers make single controls with the sizes and
 * styles the pages have in common, the page functions put these into item lists, and Page() adds
 * the shared style and size. The two functions at the end pass the finished templates to
 * RegisterDialogTemplate. Each registration builds its templates anew. Positions and sizes are
 * dialog units, and the order of an item list is the order in which Tab visits the controls.
 */
#include "extension/resources/options_dialogs.h"

#include <string>
#include <utility>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/window.h"

namespace {

// Several controls of one page share this id, so code cannot look one of them up by it; a control
// that code must reach needs an id of its own.
constexpr int kNoId = -1;  // labels, frames and lines nobody addresses
// WS_CHILD lets the page sit inside the sheet's window. DS_SETFONT says that the template names
// its font; Page() sets none, so the default of DialogTemplate stands.
constexpr DWORD kPageStyle = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
// CBS_DROPDOWNLIST lets the user choose a line but not type one, and WS_VSCROLL gives the open
// list a scroll bar when its lines do not fit.
constexpr DWORD kListStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

DialogTemplate Page(std::string title, std::vector<DialogItem> items) {
  DialogTemplate page;
  page.title = std::move(title);
  page.style = kPageStyle;
  page.cx = kOptionsPageWidth;
  page.cy = kOptionsPageHeight;
  page.items = std::move(items);
  return page;
}

// The default width suits the checks at x 15, which end at 295, inside the group box that ends at
// 302. Narrower columns and longer texts pass their own `cx`.
DialogItem Check(std::string text, int id, int x, int y, int cx = 280) {
  return DialogItem::AutoCheckBox(std::move(text), id, x, y, cx, 10, WS_TABSTOP);
}

// One line of text, 8 units high: a text wider than `cx` would wrap to a line that is not seen.
DialogItem Label(std::string text, int x, int y, int cx = 120) {
  return DialogItem::LText(std::move(text), kNoId, x, y, cx, 8);
}

// The 100 units are the height with the list dropped down, not that of the closed box. That is why
// lists can stand 20 units apart, as on the content page, without covering each other while
// closed.
DialogItem List(int id, int x, int y, int cx) { return DialogItem::ComboBox(id, x, y, cx, 100, kListStyle); }

// Two units higher than a Field(), so callers place it one unit above the field it belongs to, as
// with 59 beside 60 on the document page, to centre the two on one line.
DialogItem Browse(int id, int x, int y) { return DialogItem::PushButton("Browse", id, x, y, 50, 14, WS_TABSTOP); }

// ES_AUTOHSCROLL lets the text scroll sideways; without it, typing would stop at the field's right
// edge, too early for a long path.
DialogItem Field(int id, int x, int y, int cx) {
  return DialogItem::EditText(id, x, y, cx, 12, ES_AUTOHSCROLL | WS_TABSTOP);
}

DialogTemplate GeneralPage() {
  std::vector<DialogItem> items = {
      DialogItem::GroupBox("General Options", kNoId, 7, 7, 295, 52),
      Check("Display toolbar text labels", kDisplayLabelsId, 15, 19),
      Check("Display toolbar product name (Requires Restart)", kDisplayProductLabelId, 15, 31),
      Check("Disable software update checking", kDisableUpdateChecksId, 15, 43),
      DialogItem::GroupBox("Toolbar Buttons", kNoId, 7, 64, 295, 70),
  };
  // The order fixes the ids: the name at index i gets kFirstButtonCheckId + i. Keep as many names
  // as kButtonChecks: a missing one would be a null pointer, from which Check() cannot make a
  // string.
  static const char* const kButtons[kButtonChecks] = {"Login",    "Form Fill", "Form Save", "Document", "Content",
                                                      "Explorer", "Window",    "Settings",  "Help"};
  // Fills each column from top to bottom before the next. "Explorer", i = 5, gets id 322, column 5
  // / 3 = 1 and row 5 % 3 = 2, so x = 15 + 95 = 110 and y = 77 + 32 = 109.
  for (int i = 0; i < kButtonChecks; ++i) {
    // Three columns of three.
    items.push_back(Check(kButtons[i], kFirstButtonCheckId + i, 15 + (i / 3) * 95, 77 + (i % 3) * 16, 85));
  }
  items.push_back(DialogItem::GroupBox("About", kNoId, 7, 139, 295, 47));
  // A static control tells its parent of clicks only with SS_NOTIFY; without it this text could
  // not act as a link.
  items.push_back(DialogItem::LText("Orvane Tavisko!", kAboutLinkId, 15, 158, 120, 8, SS_NOTIFY));
  return Page("General", std::move(items));
}

// WS_GROUP on the first radio button opens the group, and the other two go without it, so choosing
// one of the three clears the others. A control with WS_GROUP put between them would split the
// choice in two. The arrows start at x 110, where the minutes field ends (80 + 30); their styles
// hold no UDS_AUTOBUDDY, so the template does not tie them to the field.
DialogTemplate DatabasePage() {
  return Page("Tavisko Database",
              {
                  Check("Display database values in Internet Explorer side panel (Requires Restart)", kDisplayValuesId,
                        10, 12, 290),
                  Check("Automatically attempt to open the default database when required", kAutoLoginId, 10, 28, 290),
                  Label("Login Characteristics:", 10, 50),
                  DialogItem::AutoRadioButton("Stay logged in until log out button is pressed", kStayLoggedInId, 20,
                                              64, 270, 10, WS_GROUP | WS_TABSTOP),
                  DialogItem::AutoRadioButton("Log out after", kLogOutAfterId, 20, 80, 58, 10),
                  Field(kMinutesEditId, 80, 79, 30),
                  DialogItem::Control("", kMinutesUpDownId, UPDOWN_CLASSA, UDS_ALIGNRIGHT | UDS_ARROWKEYS, 110, 79,
                                      10, 12),
                  // Not a group's start: the third radio button below is in the group of the first two.
                  DialogItem::Control("minutes of innactivity", kNoId, "Static", SS_LEFT, 124, 81, 120, 8),
                  DialogItem::AutoRadioButton("Require log in for each browsing session", kLoginEachSessionId, 20, 96,
                                              270, 10),
              });
}

DialogTemplate DocumentPage() {
  return Page("Document", {
                              Label("Default Document Button Action:", 10, 12, 200),
                              List(kDocumentActionListId, 10, 24, 200),
                              Label("Current save location:", 10, 48, 200),
                              Field(kDocSavePathEditId, 10, 60, 230),
                              Browse(kDocSavePathBrowseId, 248, 59),
                              Check("Apply informational header and footer to Email and selections", kDocFormattingId,
                                    10, 84, 290),
                          });
}

DialogTemplate BrowserPage() {
  return Page("Browser Controls", {
                                      Label("Default Button Action:", 10, 12, 200),
                                      List(kBrowserActionListId, 10, 24, 200),
                                  });
}

DialogTemplate ContentPage() {
  return Page("General Content", {
                                     Label("Web page list size limit:", 10, 12),
                                     List(kWalkMaxListId, 140, 10, 80),
                                     Label("Minimum file download size:", 10, 32),
                                     List(kSizeMinListId, 140, 30, 80),
                                     Label("Web page load timeout:", 10, 52),
                                     List(kPageTimeoutListId, 140, 50, 80),
                                     Check("Create individual source directories", kSaveSubFoldersId, 10, 78),
                                     Check("Prompt for save location", kPromptPathId, 10, 94),
                                     Check("Follow image links only", kImageLinksOnlyId, 10, 110),
                                     Check("Restrict downloads to current site", kSameDomainId, 10, 126),
                                 });
}

// One kind of media on the content pages: its switch, its folder with a Browse button
// and its type list, from `y` down.
struct MediaSection {
  // The initializers below go by position and the ids are all plain ints, so two swapped ids would
  // still compile.
  const char* enable_text;
  int enable_id;
  const char* folder_label;
  int path_id;
  int browse_id;
  // A text field for the file types, not a list to choose from.
  int types_id;
};

// Takes 66 units of height: with `y` 8 the switch is at 8, the folder's label at 24, its field at
// 34, the types' label at 52 and their field from 62 to 74.
void AddMediaSection(std::vector<DialogItem>& items, const MediaSection& media, int y) {
  items.push_back(Check(media.enable_text, media.enable_id, 10, y));
  items.push_back(Label(media.folder_label, 10, y + 16));
  items.push_back(Field(media.path_id, 10, y + 26, 230));
  items.push_back(Browse(media.browse_id, 248, y + 25));
  items.push_back(Label("Download File Types:", 10, y + 44));
  items.push_back(Field(media.types_id, 10, y + 54, 230));
}

// Two sections fill the page: images from 8 to 74, the line at 84, video from 94 to 160, within
// the page's height of 193. A third would not fit.
DialogTemplate VisualPage() {
  std::vector<DialogItem> items;
  AddMediaSection(items, {"Enable Image Downloading", kImageEnabledId, "Save To Folder:", kImagePathEditId,
                          kImagePathBrowseId, kImageTypesEditId},
                  8);
  items.push_back(DialogItem::Control("", kNoId, "Static", SS_ETCHEDHORZ, 7, 84, 295, 1));
  AddMediaSection(items, {"Enable Video File Downloading", kVideoEnabledId, "Current save location:",
                          kVideoPathEditId, kVideoPathBrowseId, kVideoTypesEditId},
                  94);
  return Page("Visual Content", std::move(items));
}

DialogTemplate AudioPage() {
  std::vector<DialogItem> items;
  AddMediaSection(items, {"Enable Audio File Downloading", kAudioEnabledId, "Save To Folder:", kAudioPathEditId,
                          kAudioPathBrowseId, kAudioTypesEditId},
                  8);
  return Page("Audio Content", std::move(items));
}

// The title names this product: a user who is offered its download must not read
// another product's name above the offer.
DialogTemplate UpdateDialog() {
  DialogTemplate dialog;
  dialog.title = "Tavisko! Update";
  // WS_POPUP makes it a window of its own rather than a child like the pages, and WS_SYSMENU gives
  // its caption the close box.
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  dialog.cx = 293;
  dialog.cy = 71;
  // "#144" is the form in which a numbered resource is named by text. The text control starts
  // empty, as the message is not part of the template. Enter presses Remind Later, the default
  // button, so a hasty Enter neither downloads nor turns the checks off.
  dialog.items = {
      DialogItem::Picture("#" + std::to_string(kUpdateIconId), kNoId, SS_ICON, 11, 11, 21, 20),
      DialogItem::LText("", kUpdateTextId, 43, 14, 235, 22),
      DialogItem::PushButton("Download", kUpdateDownloadId, 43, 42, 70, 14, WS_TABSTOP),
      DialogItem::DefPushButton("Remind Later", kUpdateRemindLaterId, 117, 42, 70, 14, WS_TABSTOP),
      DialogItem::PushButton("Disable Checks", kUpdateDisableChecksId, 191, 42, 70, 14, WS_TABSTOP),
  };
  return dialog;
}

}  // namespace

// Control ids are unique only within a page: 341 is a list on both the document and the browser
// page, and 318 is a check on both the general and the document page. Look a control up in its own
// page's window, not across the sheet.
void RegisterOptionsPageResources(HINSTANCE module) {
  RegisterDialogTemplate(module, kGeneralPageId, GeneralPage());
  RegisterDialogTemplate(module, kDatabasePageId, DatabasePage());
  RegisterDialogTemplate(module, kDocumentPageId, DocumentPage());
  RegisterDialogTemplate(module, kBrowserPageId, BrowserPage());
  RegisterDialogTemplate(module, kContentPageId, ContentPage());
  RegisterDialogTemplate(module, kVisualPageId, VisualPage());
  RegisterDialogTemplate(module, kAudioPageId, AudioPage());
}

// Registers the template alone; the icon it names has to be registered separately.
void RegisterUpdateDialogResource(HINSTANCE module) { RegisterDialogTemplate(module, kUpdateDialogId, UpdateDialog()); }
