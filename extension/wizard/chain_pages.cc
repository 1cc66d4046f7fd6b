/*
 * Fills the wizard's pages when they open and collects what the user entered when they are left.
 * Results travel by two routes: the entry and location pages keep them in members read through
 * accessors, while the options and details pages write straight into a WizardData they only refer
 * to, which must outlive them. OnNext returns whether the input was accepted, and only the entry
 * and location pages can refuse it.
 */
#include "extension/wizard/chain_pages.h"

#include "extension/dbclient/database_path.h"
#include "extension/pagetools/choose_folder.h"
#include "extension/resources/wizard_pages.h"
#include "extension/wizard/location_check.h"
#include "platform/base/path.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/window.h"

namespace {

constexpr size_t kMaxEntryChars = 1023;  // the owner's name and the password
constexpr size_t kMaxFieldChars = 4096;
constexpr char kDefaultFileName[] = "MyTKDB.xml";

void FocusNext(HWND page) { SetFocus(GetDlgItem(page, IDOK)); }

bool IsChecked(HWND page, int id) { return SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

EntryPage EntryPage::Name() {
  return EntryPage(kNamePageId, kOwnerNameId, "The owners name field is empty, please enter a database owners name.",
                   true);
}

EntryPage EntryPage::Password() {
  return EntryPage(kPasswordPageId, kPasswordId, "The password field is empty, please enter a password.", false);
}

EntryPage::EntryPage(int template_id, int field_id, const char* empty_message, bool first)
    : WizardPage(template_id), field_id_(field_id), empty_message_(empty_message), first_(first) {}

bool EntryPage::OnOpen(HWND page) {
  if (first_) EnableWindow(GetDlgItem(page, kWizardBackId), FALSE);
  SetFocus(GetDlgItem(page, field_id_));
  return false;
}

// Text is stored only once it is known to be non-empty, so a refused Next leaves the text accepted
// earlier in place.
bool EntryPage::OnNext(HWND page) {
  std::string text = PageFieldText(page, field_id_, kMaxEntryChars);
  if (text.empty()) {
    RefuseEntry(page, empty_message_);
    return false;
  }
  text_ = std::move(text);
  return true;
}

LocationPage::LocationPage(std::string proposed) : WizardPage(kLocationPageId), proposed_(std::move(proposed)) {}

bool LocationPage::OnOpen(HWND page) {
  // Drops any path chosen in an earlier showing, so that path_ and the field start out equal.
  path_ = proposed_;
  SetDlgItemTextA(page, kDatabasePathId, path_.c_str());
  FocusNext(page);
  return false;
}

// The path is stored before it is checked, so path() may hold a refused one; it counts only after
// this returns true.
bool LocationPage::OnNext(HWND page) {
  path_ = PageFieldText(page, kDatabasePathId, kMaxFieldChars);
  return CheckLocation(page, path_, &replace_existing_);
}

bool LocationPage::OnCommand(HWND page, int id, int) {
  if (id != kChangeFolderId) return false;
  std::string folder = SplitDatabasePath(path_).directory;
  // The file name is always reset along with the folder: with C:\Data\old.xml in path_, picking
  // D:\Db gives D:\Db\MyTKDB.xml. When no folder is chosen path_ keeps its value.
  if (ChooseFolder(page, folder, "Database Location")) path_ = JoinPath(folder, kDefaultFileName);
  SetDlgItemTextA(page, kDatabasePathId, path_.c_str());
  FocusNext(page);
  return true;
}

WizardOptionsPage::WizardOptionsPage(WizardData& data) : WizardPage(kOptionsPageId), data_(data) {}

bool WizardOptionsPage::OnOpen(HWND page) {
  CheckDlgButton(page, kAddCommonId, BST_CHECKED);
  CheckDlgButton(page, kAddExamplesId, BST_UNCHECKED);
  SetDlgItemTextA(page, IDOK, "Next >");
  // The other pages return false after setting the focus themselves; this one leaves the focus
  // alone and returns true.
  return true;
}

// Both boxes are read on a click in either, since the caption depends on the pair. CheckDlgButton
// sends no BN_CLICKED, which is why OnOpen sets the caption itself.
bool WizardOptionsPage::OnCommand(HWND page, int id, int code) {
  if ((id != kAddCommonId && id != kAddExamplesId) || code != BN_CLICKED) return false;
  const bool none = !IsChecked(page, kAddCommonId) && !IsChecked(page, kAddExamplesId);
  SetDlgItemTextA(page, IDOK, none ? "Finish" : "Next >");
  return true;
}

bool WizardOptionsPage::OnNext(HWND page) {
  data_.add_common = IsChecked(page, kAddCommonId);
  data_.add_examples = IsChecked(page, kAddExamplesId);
  return true;
}

DetailsPage::DetailsPage(Kind kind, WizardData& data)
    : WizardPage(kind == Kind::kAddress ? kAddressPageId : kCardsPageId), fields_(FieldsOf(kind, data)) {}

// Pairs each control with the address of its string in `data`, so loading and storing share one
// list. The order matters at the front: OnOpen focuses the first entry.
DetailsPage::Fields DetailsPage::FieldsOf(Kind kind, WizardData& data) {
  if (kind == Kind::kAddress) {
    return {{kAddressLineId, &data.address_line}, {kCityId, &data.city},
            {kZipCodeId, &data.zip_code},         {kAreaCodeId, &data.area_code},
            {kPhoneNumberId, &data.phone_number}, {kEmailId, &data.email}};
  }
  return {{kDebitCardNumberId, &data.debit_card_number},
          {kDebitCardExpirationId, &data.debit_card_expiration},
          {kCreditCardNumberId, &data.credit_card_number},
          {kCreditCardExpirationId, &data.credit_card_expiration}};
}

bool DetailsPage::OnOpen(HWND page) {
  for (const auto& [id, text] : fields_) SetDlgItemTextA(page, id, text->c_str());
  SetFocus(GetDlgItem(page, fields_.front().first));
  return false;
}

bool DetailsPage::OnNext(HWND page) {
  Store(page);
  return true;
}

// Storing here as well keeps half-filled details when the user steps back and returns, as OnOpen
// reloads the fields from the same strings.
void DetailsPage::OnBack(HWND page) { Store(page); }

void DetailsPage::Store(HWND page) {
  for (const auto& [id, text] : fields_) *text = PageFieldText(page, id, kMaxFieldChars);
}

FinishPage::FinishPage() : WizardPage(kFinishPageId) {}

bool FinishPage::OnOpen(HWND page) {
  EnableWindow(GetDlgItem(page, IDCANCEL), FALSE);
  FocusNext(page);
  return false;
}
