// The pages of the create-database chain, in their order: Name, Password, Location,
// Options, Address and Cards (only when the user adds details), Finish. Each opens
// afresh every time it is shown; what a page keeps between showings is said below.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "extension/wizard/wizard_data.h"
#include "extension/wizard/wizard_page.h"

// The Name and Password pages: one field that must not be left empty, empty each time
// the page opens and focused. The Name page's Back is disabled; the password is masked.
class EntryPage : public WizardPage {
 public:
  static EntryPage Name();
  static EntryPage Password();
  const std::string& text() const { return text_; }

 private:
  EntryPage(int template_id, int field_id, const char* empty_message, bool first);
  bool OnOpen(HWND page) override;
  bool OnNext(HWND page) override;
  const int field_id_;
  const char* const empty_message_;
  const bool first_;
  std::string text_;
};

// The database's path: each time the page opens the field shows the proposed path
// again, not what was typed before. "Change..." picks a folder (the path becomes that
// folder's "MyTKDB.xml"); Next checks the path (location_check.h).
class LocationPage : public WizardPage {
 public:
  explicit LocationPage(std::string proposed);
  const std::string& path() const { return path_; }
  bool replace_existing() const { return replace_existing_; }

 private:
  bool OnOpen(HWND page) override;
  bool OnNext(HWND page) override;
  bool OnCommand(HWND page, int id, int code) override;
  const std::string proposed_;
  std::string path_;
  bool replace_existing_ = false;
};

// The two choices: each time the page opens the first box is checked and the second
// clear. Button 1 reads "Finish" while both are clear, else "Next >". Next stores them.
class WizardOptionsPage : public WizardPage {
 public:
  explicit WizardOptionsPage(WizardData& data);

 private:
  bool OnOpen(HWND page) override;
  bool OnNext(HWND page) override;
  bool OnCommand(HWND page, int id, int code) override;
  WizardData& data_;
};

// The Address and Cards pages: each field shows its WizardData text when the page opens
// and is stored back on Next and on Back.
class DetailsPage : public WizardPage {
 public:
  enum class Kind { kAddress, kCards };
  DetailsPage(Kind kind, WizardData& data);

 private:
  using Fields = std::vector<std::pair<int, std::string*>>;  // control id, where its text lives
  static Fields FieldsOf(Kind kind, WizardData& data);
  bool OnOpen(HWND page) override;
  bool OnNext(HWND page) override;
  void OnBack(HWND page) override;
  void Store(HWND page);
  const Fields fields_;
};

// The last page: Cancel is disabled; button 1 is "Finish".
class FinishPage : public WizardPage {
 public:
  FinishPage();

 private:
  bool OnOpen(HWND page) override;
};
