/*
 * Binds the controls of seven property pages to the shared option copies and moves the data
 * between them. The constructor fills tables of control ids and pointers for its page, and one set
 * of loops then serves every page by walking those tables. Description hands the sheet a pointer
 * to the page object, Proc stores it in the dialog on WM_INITDIALOG and passes later messages to
 * it. Checks, texts and minutes travel when a page gains or loses activation, whereas list picks
 * and chosen folders reach the copies at once.
 */
#include "extension/options/options_pages.h"

#include <algorithm>

#include "extension/options/about_link.h"
#include "extension/pagetools/choose_folder.h"
#include "extension/resources/options_dialogs.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/window.h"

// The values equal the positions here, but SetControls and OnCommand go through the value, so what
// is stored does not depend on the order of the lines.
const std::vector<ListLine> kDocumentActionLines = {
    {"Save web page as text", 0},          {"Save web page as HTML", 1},
    {"Copy page to clipboard as text", 2}, {"Copy page to clipboard as HTML", 3},
    {"Copy selection to clipboard as text", 4}, {"Copy selection to clipboard as HTML", 5},
};

// The values are not positions: the third line stores 0x10, the last 0x100.
const std::vector<ListLine> kBrowserActionLines = {
    {"Show browser user interface(s)", 1},
    {"Minimize all browser windows", 2},
    {"Tile all browser windows", 0x10},
    {"Close all browser windows except current", 0x20},
    {"Close all browser windows", 0x100},
};

const std::vector<ListLine> kWalkMaxLines = {
    {"50", 50},   {"100", 100}, {"150", 150}, {"200", 200},          {"250", 250},
    {"300", 300}, {"350", 350}, {"400", 400}, {"No limit", kNoLimit},
};

// A Kb counts as 1000 here, not 1024.
const std::vector<ListLine> kSizeMinLines = {
    {"1 Kb", 1000},   {"2 Kb", 2000},   {"5 Kb", 5000},   {"10 Kb", 10000},        {"15 Kb", 15000},
    {"20 Kb", 20000}, {"35 Kb", 35000}, {"50 Kb", 50000}, {"No limit", kNoLimit},
};

// The values are milliseconds: "1.5 min" is 90000.
const std::vector<ListLine> kPageTimeoutLines = {
    {"30 sec", 30000}, {"1 min", 60000}, {"1.5 min", 90000}, {"2 min", 120000}, {"3 min", 180000},
};

namespace {

// Indexed by OptionsPageIndex, so the order must follow that enum.
constexpr int kTemplates[kOptionsPageCount] = {kGeneralPageId, kDatabasePageId, kDocumentPageId, kBrowserPageId,
                                              kContentPageId, kVisualPageId,   kAudioPageId};

// Null until WM_INITDIALOG has stored the object; messages can reach a dialog before that, and
// Proc leaves them unhandled.
OptionsPage* PageOf(HWND page) { return reinterpret_cast<OptionsPage*>(GetWindowLongPtrA(page, DWLP_USER)); }

// Takes a wide signed number so that a value below zero arrives as such and becomes 0. As a DWORD,
// -1 would be huge and end up as 999.
DWORD ClampMinutes(long long minutes) {
  return static_cast<DWORD>(std::clamp<long long>(minutes, 0, kMaxLogoutMinutes));
}

}  // namespace

// `index` must be 0 to 6, since it picks the template before the switch runs. The tables keep
// plain pointers into `c`, so the copies must neither move nor end before the page.
OptionsPage::OptionsPage(OptionsPageIndex index, OptionCopies& c, HINSTANCE module, bool start_page)
    : index_(index), module_(module), start_page_(start_page), template_id_(kTemplates[index]) {
  switch (index) {
    case kGeneralPage:
      checks_ = {{kDisplayLabelsId, &c.general.display_labels},
                 {kDisplayProductLabelId, &c.general.display_product_label},
                 {kDisableUpdateChecksId, &c.general.disable_update_checks}};
      for (int i = 0; i < kButtonChecks; ++i) {
        // The nine check boxes have consecutive ids, in the order of the characters in the stored
        // button string.
        button_checks_.push_back({kFirstButtonCheckId + i, &c.general.button_visible[static_cast<size_t>(i)]});
      }
      break;
    case kDatabasePage:
      checks_ = {{kDisplayValuesId, &c.database.display_values},
                 {kAutoLoginId, &c.database.auto_login},
                 {kStayLoggedInId, &c.database.stay_logged_in},
                 {kLogOutAfterId, &c.database.log_out_after},
                 {kLoginEachSessionId, &c.database.login_each_session}};
      // A pointer that is not null is what turns on the minutes' handling in the other methods.
      minutes_ = &c.database.minutes;
      break;
    case kDocumentPage:
      checks_ = {{kDocFormattingId, &c.document.enable_formatting}};
      fields_ = {{kDocSavePathEditId, &c.document.save_path}};
      lists_ = {{kDocumentActionListId, &c.document.default_option, &kDocumentActionLines}};
      // The edit field and its Browse button share one copy.
      browses_ = {{kDocSavePathBrowseId, kDocSavePathEditId, &c.document.save_path,
                   "Browse For Content Save Location"}};
      break;
    case kBrowserControlsPage:
      lists_ = {{kBrowserActionListId, &c.browser.default_action, &kBrowserActionLines}};
      break;
    case kGeneralContentPage:
      checks_ = {{kSaveSubFoldersId, &c.content.save_sub_folders},
                 {kPromptPathId, &c.content.prompt_path},
                 {kImageLinksOnlyId, &c.content.follow_image_links_only},
                 {kSameDomainId, &c.content.restrict_to_same_domain}};
      lists_ = {{kWalkMaxListId, &c.content.walk_max, &kWalkMaxLines},
                {kSizeMinListId, &c.content.size_min, &kSizeMinLines},
                {kPageTimeoutListId, &c.content.page_load_timeout, &kPageTimeoutLines}};
      break;
    case kVisualContentPage:
      checks_ = {{kImageEnabledId, &c.visual.image_enabled}, {kVideoEnabledId, &c.visual.video_enabled}};
      fields_ = {{kImagePathEditId, &c.visual.image_path},
                 {kImageTypesEditId, &c.visual.image_types},
                 {kVideoPathEditId, &c.visual.video_path},
                 {kVideoTypesEditId, &c.visual.video_types}};
      browses_ = {{kImagePathBrowseId, kImagePathEditId, &c.visual.image_path, "Browse For Image Location"},
                  {kVideoPathBrowseId, kVideoPathEditId, &c.visual.video_path, "Browse For Video Location"}};
      break;
    case kAudioContentPage:
      checks_ = {{kAudioEnabledId, &c.audio.audio_enabled}};
      fields_ = {{kAudioPathEditId, &c.audio.audio_path}, {kAudioTypesEditId, &c.audio.audio_types}};
      browses_ = {{kAudioPathBrowseId, kAudioPathEditId, &c.audio.audio_path, "Browse For Audio Location"}};
      break;
    default:
      break;
  }
}

PROPSHEETPAGEA OptionsPage::Description() {
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_DEFAULT;
  page.hInstance = module_;
  page.pszTemplate = MAKEINTRESOURCEA(template_id_);
  page.pfnDlgProc = &OptionsPage::Proc;
  // The sheet gives this pointer back on WM_INITDIALOG, which is why the object must stay where it
  // is.
  page.lParam = reinterpret_cast<LPARAM>(this);
  return page;
}

INT_PTR CALLBACK OptionsPage::Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For a property page, the lParam of WM_INITDIALOG points to the page's PROPSHEETPAGEA, and
    // the object is in the lParam of that structure.
    auto* self = reinterpret_cast<OptionsPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->Initialise(page);
    return TRUE;
  }
  OptionsPage* self = PageOf(page);
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      self->OnCommand(page, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Arrives after WM_INITDIALOG, so the lists already have their lines when SetControls
      // selects one.
      if (header->code == PSN_SETACTIVE) {
        self->SetControls(page);
        // A dialog procedure returns its answer to a notification through DWLP_MSGRESULT; TRUE as
        // the return value only says that the message was handled. Here 0 accepts the activation.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      if (header->code == PSN_KILLACTIVE) {
        self->ReadControls(page);
        // FALSE lets the page lose its activation; TRUE would hold the user on it.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);
        return TRUE;
      }
      if (header->code == UDN_DELTAPOS && header->idFrom == kMinutesUpDownId) {
        self->StepMinutes(page, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
        // The page keeps the number itself; the control's own position stays.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void OptionsPage::Initialise(HWND page) {
  for (const List& list : lists_) {
    // Lines go in by table order, because SetControls and OnCommand take a line's position in the
    // combo box for its index in the table.
    for (const ListLine& line : *list.lines) SendDlgItemMessageA(page, list.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text));
  }
  if (minutes_ != nullptr) {
    // The up arrow adds one.
    SendDlgItemMessageA(page, kMinutesUpDownId, UDM_SETRANGE32, 0, kMaxLogoutMinutes);
  }
  if (index_ == kGeneralPage) MakeAboutLink(page, kAboutLinkId);
  // Pages other than the start page are initialised later, when first shown; centring there as
  // well would pull back a sheet that the user has moved.
  if (start_page_) {
    HWND sheet = GetParent(page);
    CenterWindow(sheet, GetWindow(sheet, GW_OWNER));
  }
}

void OptionsPage::SetControls(HWND page) const {
  // 0, 1 and 2 are the valid button states. A stored 7 shows as unchecked, and ReadControls then
  // puts 0 into the copy.
  for (const Check& check : checks_) CheckDlgButton(page, check.id, *check.copy <= 2 ? *check.copy : BST_UNCHECKED);
  for (const ButtonCheck& check : button_checks_) CheckDlgButton(page, check.id, *check.visible ? BST_CHECKED : BST_UNCHECKED);
  for (const Field& field : fields_) SetDlgItemTextA(page, field.id, field.copy->c_str());
  for (const List& list : lists_) {
    const auto& lines = *list.lines;
    auto match = std::find_if(lines.begin(), lines.end(), [&](const ListLine& line) { return line.value == *list.copy; });
    // CB_SETCURSEL with -1 clears the selection. A walk limit of 75 matches no line, so the list
    // shows nothing and the copy keeps 75.
    const WPARAM selection = match == lines.end() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(match - lines.begin());
    SendDlgItemMessageA(page, list.id, CB_SETCURSEL, selection, 0);
  }
  if (minutes_ != nullptr) SetDlgItemInt(page, kMinutesEditId, *minutes_, FALSE);
}

// Lists are not read here: OnCommand has already stored each pick, and a value without a line,
// such as 75, has no selection to read back.
void OptionsPage::ReadControls(HWND page) {
  for (const Check& check : checks_) *check.copy = IsDlgButtonChecked(page, check.id);
  for (const ButtonCheck& check : button_checks_) *check.visible = IsDlgButtonChecked(page, check.id) == BST_CHECKED;
  for (const Field& field : fields_) *field.copy = DialogItemText(page, field.id);
  if (minutes_ != nullptr) TakeTypedMinutes(page);
}

void OptionsPage::OnCommand(HWND page, int id, int code) {
  if (index_ == kGeneralPage && id == kAboutLinkId && code == STN_CLICKED) {
    OpenAboutLink(page);
    return;
  }
  for (const List& list : lists_) {
    if (list.id != id || code != CBN_SELCHANGE) continue;
    const LRESULT picked = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the test keeps it from
    // being used as an index.
    if (picked >= 0 && static_cast<size_t>(picked) < list.lines->size()) {
      *list.copy = (*list.lines)[static_cast<size_t>(picked)].value;
    }
    return;
  }
  for (const Browse& browse : browses_) {
    if (browse.button != id || code != BN_CLICKED) continue;
    // The chooser works on a local string, so the copy changes only when a folder was chosen.
    std::string folder = *browse.copy;
    if (ChooseFolder(page, folder, browse.title)) {
      *browse.copy = folder;
      // The edit field must follow the copy, because ReadControls later reads the field back and
      // would otherwise restore the old path.
      SetDlgItemTextA(page, browse.edit, folder.c_str());
    }
    return;
  }
}

void OptionsPage::TakeTypedMinutes(HWND page) {
  BOOL number = FALSE;
  // Read as a signed number, so that "-4" counts as a number and is limited to 0.
  const int typed = static_cast<int>(GetDlgItemInt(page, kMinutesEditId, &number, TRUE));
  // Text that is not a number leaves the copy as it was. The limit that follows applies even then:
  // a stored 5000 becomes 999.
  if (number) *minutes_ = ClampMinutes(typed);
  *minutes_ = ClampMinutes(*minutes_);
}

// Steps from the typed number and not from the control's own position. From 998, two steps up give
// 999 and again 999; from 0, a step down stays at 0.
void OptionsPage::StepMinutes(HWND page, int delta) {
  TakeTypedMinutes(page);
  *minutes_ = ClampMinutes(static_cast<long long>(*minutes_) + delta);
  SetDlgItemInt(page, kMinutesEditId, *minutes_, FALSE);
}
