// The user of the create-database wizard in tests: answers its pages one after the
// other through TestModalHandlers, noting in a transcript which page opened and what it
// showed, and the message boxes on the way (dialog_user_test_support.h); and the
// content of the files the wizard leaves.
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "extension/dbclient/dialog_user_test_support.h"
#include "extension/resources/wizard_pages.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/automation/window_thread.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/window.h"

inline constexpr char kWizardTitle[] = "Create Database Wizard";

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string FileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Which page `page` is, by a control only that page has.
inline std::string WizardPageName(const Automation& a, HWND page) {
  auto has = [&](int id, const char* text) {
    HWND control = GetDlgItem(page, id);
    return control != nullptr && (text == nullptr || a.Text(control) == text);
  };
  if (has(kOpenButtonId, nullptr)) return "Open Database";
  if (has(kOwnerNameId, nullptr) && a.ClassName(GetDlgItem(page, kOwnerNameId)) == "Edit") return "Name";
  if (has(kPasswordId, nullptr)) return "Password";
  if (has(kChangeFolderId, nullptr)) return "Location";
  if (has(kAddCommonId, nullptr)) return "Options";
  if (has(kAddressLineId, nullptr)) return "Address";
  if (has(kDebitCardNumberId, nullptr)) return "Cards";
  return "Finish";
}

using PageAct = std::function<void(const Automation&, HWND page)>;

// Replaces the text of each field and presses `button` (IDOK: "Next >" or "Finish").
inline PageAct Fill(std::vector<std::pair<int, std::string>> fields, int button = IDOK) {
  return [fields = std::move(fields), button](const Automation& a, HWND page) {
    for (const auto& [id, text] : fields) {
      HWND field = GetDlgItem(page, id);
      a.SetText(field, "");
      a.Type(field, text);
    }
    EXPECT_TRUE(a.AnswerDialog(page, button)) << "button " << button;
  };
}

inline PageAct Press(int button) { return Fill({}, button); }

// Sets the Options page's boxes, then presses "Next >".
inline PageAct Choose(bool add_common, bool add_examples) {
  return [=](const Automation& a, HWND page) {
    EXPECT_TRUE(a.SetChecked(GetDlgItem(page, kAddCommonId), add_common));
    EXPECT_TRUE(a.SetChecked(GetDlgItem(page, kAddExamplesId), add_examples));
    EXPECT_TRUE(a.AnswerDialog(page, IDOK));
  };
}

// Plays the wizard's pages in the order queued.
class WizardUser {
 public:
  WizardUser(TestModalHandlers& handlers, Transcript& transcript) : handlers_(handlers), transcript_(transcript) {}

  // At the next page (any page of the wizard): notes "page NAME" and what it shows
  // (Shown), then does `act`.
  void At(PageAct act) {
    handlers_.WhenTitled(kWizardTitle, [this, act = std::move(act)](const Automation& a, HWND page) {
      transcript_.Add("page " + WizardPageName(a, page) + Shown(a, page));
      act(a, page);
    });
  }

  // Answers the next message box captioned `caption` with `answer`.
  void AtMessage(const std::string& caption, int answer = IDOK) {
    AnswerMessageBox(handlers_, transcript_, caption, answer);
  }

  // Name, password and location, then the two boxes; the pages that follow are queued by
  // the caller.
  void Begin(const std::string& owner, const std::string& password, bool add_common, bool add_examples) {
    At(Fill({{kOwnerNameId, owner}}));
    At(Fill({{kPasswordId, password}}));
    At(Press(IDOK));
    At(Choose(add_common, add_examples));
  }

  // What a page shows that the wizard sets as it opens: the path field, the two boxes
  // and button 1's text, the disabled buttons, the detail fields and the focused
  // control's id.
  static std::string Shown(const Automation& a, HWND page) {
    std::string shown;
    if (HWND path = GetDlgItem(page, kDatabasePathId)) shown += " path=" + a.Text(path);
    if (HWND common = GetDlgItem(page, kAddCommonId); common && a.ClassName(common) == "Button") {
      shown += std::string(" boxes=") + (a.IsChecked(common) ? "x" : "-") +
               (a.IsChecked(GetDlgItem(page, kAddExamplesId)) ? "x" : "-");
    }
    if (HWND next = GetDlgItem(page, IDOK)) shown += " [" + a.Text(next) + "]";
    for (int id : {kWizardBackId, static_cast<int>(IDCANCEL)}) {
      HWND button = GetDlgItem(page, id);
      if (button != nullptr && !a.IsEnabled(button)) shown += " no-" + a.Text(button);
    }
    std::string fields;
    for (int id : {kAddressLineId, kCityId, kZipCodeId, kAreaCodeId, kPhoneNumberId, kEmailId, kDebitCardNumberId,
                   kDebitCardExpirationId, kCreditCardNumberId, kCreditCardExpirationId}) {
      if (HWND field = GetDlgItem(page, id)) fields += "|" + a.Text(field);
    }
    if (!fields.empty()) shown += " fields=" + fields.substr(1);
    HWND focus = nullptr;
    RunOnWindowThread(page, [&] { focus = GetFocus(); }, a.timeout());
    if (focus != nullptr && GetParent(focus) == page) shown += " focus=" + std::to_string(GetDlgCtrlID(focus));
    return shown;
  }

 private:
  TestModalHandlers& handlers_;
  Transcript& transcript_;
};
