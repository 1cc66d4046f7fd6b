// RunCreateWizard on the real headless dialogs and real folders, with the user played
// through the modal handlers.
#include "extension/wizard/create_wizard.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/resources/dialog_template_test_support.h"
#include "extension/wizard/wizard_test_support.h"
#include "platform/win/dialogs/folder_chooser.h"
#include "testing/test_home.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class CreateWizardTest : public ::testing::Test {
 protected:
  // Runs the wizard with the proposal of the fixture; the outcome is kept in the fields.
  bool Run() {
    directory_ = proposed_directory_;
    file_name_ = "MyTKDB.xml";
    return RunCreateWizard(TestResourceModule(), directory_, file_name_, owner_, password_, data_);
  }
  std::string Proposed() const { return proposed_directory_ + "/MyTKDB.xml"; }
  // What the user sees of the pages up to Options, the proposal kept.
  Lines ToOptions() const {
    return {"page Name [Next >] no-< Back focus=319", "page Password [Next >] focus=320",
            "page Location path=" + Proposed() + " [Next >] focus=1", "page Options boxes=x- [Next >] focus=328"};
  }
  static Lines Then(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  }

  TestHome home_;
  const std::string proposed_directory_ = home_.path() + "/Tavisko";
  Transcript transcript_;
  TestModalHandlers handlers_;
  WizardUser user_{handlers_, transcript_};
  std::string directory_, file_name_, owner_ = "unchanged", password_ = "unchanged";
  WizardData data_;
};

// Every page in order with both boxes' first choice: each page opens as it should (Back
// disabled on Name, the proposed path on Location with the focus on Next, the first box
// checked, Cancel disabled on Finish), and Finish hands back the location, owner,
// password and details.
TEST_F(CreateWizardTest, TheChainHandsBackWhatWasEntered) {
  user_.At(Fill({{kOwnerNameId, "Ann Lee"}}));
  user_.At(Fill({{kPasswordId, "Se cret"}}));
  user_.At(Press(IDOK));
  user_.At(Press(IDOK));
  user_.At(Fill({{kAddressLineId, "1 Elm Row"},
                 {kCityId, "Oslo"},
                 {kZipCodeId, "0150"},
                 {kAreaCodeId, "22"},
                 {kPhoneNumberId, "123 456"},
                 {kEmailId, "ann@example.org"}}));
  user_.At(Fill({{kDebitCardNumberId, "4589 34XX"},
                 {kDebitCardExpirationId, "01/29"},
                 {kCreditCardNumberId, "5500 XXXX"},
                 {kCreditCardExpirationId, "02/30"}}));
  user_.At(Press(IDOK));
  ASSERT_TRUE(Run());
  EXPECT_EQ(transcript_.Lines(), Then(ToOptions(), {
                                                      "page Address [Next >] fields=||||| focus=335",
                                                      "page Cards [Next >] fields=||| focus=329",
                                                      "page Finish [Finish] no-Cancel focus=1",
                                                  }));
  EXPECT_EQ(directory_, proposed_directory_ + "/");
  EXPECT_EQ(file_name_, "MyTKDB.xml");
  EXPECT_TRUE(fs::is_directory(proposed_directory_)) << "the Location page makes the folder";
  EXPECT_EQ(owner_, "Ann Lee");
  EXPECT_EQ(password_, "Se cret");
  EXPECT_TRUE(data_.add_common);
  EXPECT_FALSE(data_.add_examples);
  EXPECT_FALSE(data_.replace_existing);
  EXPECT_EQ(data_.address_line + "|" + data_.city + "|" + data_.zip_code + "|" + data_.area_code + "|" +
                data_.phone_number + "|" + data_.email,
            "1 Elm Row|Oslo|0150|22|123 456|ann@example.org");
  EXPECT_EQ(data_.debit_card_number + "|" + data_.debit_card_expiration + "|" + data_.credit_card_number + "|" +
                data_.credit_card_expiration,
            "4589 34XX|01/29|5500 XXXX|02/30");
}

// Back leads to the page before: Password to an empty Name page, Options to the
// Location page showing the proposal again (not what was typed), Cards to Address and
// Finish to Address, and the details typed survive every way back and forth.
TEST_F(CreateWizardTest, BackLeadsToThePageBeforeAndKeepsTheDetails) {
  const std::string typed = home_.path() + "/Elsewhere/mine.xml";
  user_.At(Fill({{kOwnerNameId, "Ann"}}));
  user_.At(Press(kWizardBackId));
  user_.At(Fill({{kOwnerNameId, "Bo"}}));
  user_.At(Fill({{kPasswordId, "pw"}}));
  user_.At(Fill({{kDatabasePathId, typed}}));
  user_.At(Press(kWizardBackId));
  user_.At(Press(IDOK));
  user_.At(Choose(true, false));
  user_.At(Fill({{kCityId, "Oslo"}}));
  user_.At(Fill({{kDebitCardNumberId, "4589"}}, kWizardBackId));
  user_.At(Press(IDOK));
  user_.At(Press(IDOK));
  user_.At(Press(kWizardBackId));
  user_.At(Fill({{kEmailId, "bo@example.org"}}));
  user_.At(Press(IDOK));
  user_.At(Press(IDOK));
  ASSERT_TRUE(Run());
  EXPECT_EQ(transcript_.Lines(), (Lines{
                                     "page Name [Next >] no-< Back focus=319",
                                     "page Password [Next >] focus=320",
                                     "page Name [Next >] no-< Back focus=319",
                                     "page Password [Next >] focus=320",
                                     "page Location path=" + Proposed() + " [Next >] focus=1",
                                     "page Options boxes=x- [Next >] focus=328",
                                     "page Location path=" + Proposed() + " [Next >] focus=1",
                                     "page Options boxes=x- [Next >] focus=328",
                                     "page Address [Next >] fields=||||| focus=335",
                                     "page Cards [Next >] fields=||| focus=329",
                                     "page Address [Next >] fields=|Oslo|||| focus=335",
                                     "page Cards [Next >] fields=4589||| focus=329",
                                     "page Finish [Finish] no-Cancel focus=1",
                                     "page Address [Next >] fields=|Oslo|||| focus=335",
                                     "page Cards [Next >] fields=4589||| focus=329",
                                     "page Finish [Finish] no-Cancel focus=1",
                                 }));
  EXPECT_EQ(owner_, "Bo");
  EXPECT_EQ(directory_, proposed_directory_ + "/") << "the typed path went with the page it was typed on";
  EXPECT_EQ(data_.city, "Oslo");
  EXPECT_EQ(data_.email, "bo@example.org");
  EXPECT_EQ(data_.debit_card_number, "4589");
}

// Button 1 of the Options page reads "Finish" while both boxes are clear; without the
// first box the details are skipped both ways, and the boxes start afresh each time.
TEST_F(CreateWizardTest, TheOptionsDecideWhetherTheDetailsAreAsked) {
  user_.Begin("Ann", "pw", false, false);
  user_.At(Press(kWizardBackId));
  user_.At([this](const Automation& a, HWND page) {
    for (int box : {kAddExamplesId, kAddCommonId, kAddExamplesId, kAddExamplesId}) {
      a.Click(GetDlgItem(page, box));
      transcript_.Add(a.Text(GetDlgItem(page, IDOK)));
    }
    a.AnswerDialog(page, IDOK);
  });
  user_.At(Press(IDOK));
  ASSERT_TRUE(Run());
  EXPECT_EQ(transcript_.Lines(), Then(ToOptions(), {
                                     "page Finish [Finish] no-Cancel focus=1",
                                     "page Options boxes=x- [Next >] focus=328",
                                     "Next >",  // both
                                     "Next >",  // the second only
                                     "Finish",  // neither
                                     "Next >",  // the second only
                                     "page Finish [Finish] no-Cancel focus=1",
                                  }));
  EXPECT_FALSE(data_.add_common);
  EXPECT_TRUE(data_.add_examples);
}

// A refused entry keeps its page open with what was typed, after its message; the user
// then corrects it. A folder one level deep is made, two levels are refused.
TEST_F(CreateWizardTest, RefusedEntriesKeepThePageOpen) {
  const std::string empty_location = "The location field is empty, please enter or browse for a database location.";
  const struct {
    const char* what;
    int page;  // the page's field: kOwnerNameId, kPasswordId or kDatabasePathId
    std::string refused;
    std::string message;
  } cases[] = {
      {"no name", kOwnerNameId, "", "The owners name field is empty, please enter a database owners name."},
      {"no password", kPasswordId, "", "The password field is empty, please enter a password."},
      {"no location", kDatabasePathId, "", empty_location},
      {"a folder without a file", kDatabasePathId, home_.path() + "/Tavisko/", empty_location},
      {"a file without a folder", kDatabasePathId, "MyTKDB.xml", empty_location},
      {"two folders missing", kDatabasePathId, home_.path() + "/A/B/db.xml",
       "The database directory is invalid, please browse to a valid directory."},
  };
  // The entries of the first three pages that pass.
  const std::vector<std::pair<int, std::string>> good = {
      {kOwnerNameId, "Ann"}, {kPasswordId, "pw"}, {kDatabasePathId, home_.path() + "/One/db.xml"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    transcript_.Clear();
    for (const auto& [field, text] : good) {
      if (field != c.page) {
        user_.At(Fill({{field, text}}));
        continue;
      }
      user_.At([&, field = field, text = text](const Automation& a, HWND page) {
        Fill({{field, c.refused}})(a, page);
        // The message has been answered when the click returns.
        transcript_.Add(std::string(IsWindow(page) && a.IsVisible(page) ? "stays" : "closed") + " with '" +
                        a.Text(GetDlgItem(page, field)) + "'");
        Fill({{field, text}})(a, page);
      });
      user_.AtMessage("Invalid Input");
    }
    user_.At(Press(IDCANCEL));  // on Options
    EXPECT_FALSE(Run());
    const Lines lines = transcript_.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), MessageLine("error", c.message)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "stays with '" + c.refused + "'"), lines.end());
    EXPECT_EQ(lines.back(), "page Options boxes=x- [Next >] focus=328");
  }
  EXPECT_TRUE(fs::is_directory(home_.path() + "/One")) << "one missing folder is made";
  EXPECT_FALSE(fs::exists(home_.path() + "/A"));
}

// A database already at the location is offered for replacing: No keeps the page, Yes
// goes on and says so in the result, and neither touches the file.
TEST_F(CreateWizardTest, AnExistingFileIsOfferedForReplacingAndKept) {
  fs::create_directories(proposed_directory_);
  std::ofstream(Proposed()) << "<old/>";
  const std::string question = "The database '" + Proposed() + "' already exists, overwrite?";
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Yes" : "No");
    transcript_.Clear();
    user_.At(Fill({{kOwnerNameId, "Ann"}}));
    user_.At(Fill({{kPasswordId, "pw"}}));
    user_.At([&](const Automation& a, HWND page) {
      a.AnswerDialog(page, IDOK);
      transcript_.Add(IsWindow(page) && a.IsVisible(page) ? "stays" : "closed");
      if (replace) a.AnswerDialog(page, IDOK);
      else a.AnswerDialog(page, IDCANCEL);
    });
    user_.AtMessage("Database Exists", IDNO);
    if (replace) {
      user_.AtMessage("Database Exists", IDYES);
      user_.At(Choose(false, false));
      user_.At(Press(IDOK));
    }
    EXPECT_EQ(Run(), replace);
    Lines expected = {"page Name [Next >] no-< Back focus=319", "page Password [Next >] focus=320",
                      "page Location path=" + Proposed() + " [Next >] focus=1",
                      MessageLine("question", question), "stays"};
    if (replace) {
      expected.push_back(MessageLine("question", question));
      expected.push_back("page Options boxes=x- [Next >] focus=328");
      expected.push_back("page Finish [Finish] no-Cancel focus=1");
    }
    EXPECT_EQ(transcript_.Lines(), expected);
    EXPECT_EQ(data_.replace_existing, replace);
    EXPECT_EQ(FileContent(Proposed()), "<old/>");
  }
}

// "Change..." picks a folder, whose "MyTKDB.xml" becomes the path; a cancelled choice
// shows the page's path again, dropping what was typed; the focus goes back to Next.
TEST_F(CreateWizardTest, ChangePicksTheFolderOfTheDatabase) {
  const std::string other = home_.path() + "/Other";
  fs::create_directories(other);
  std::string chooser_title, after_choice, after_cancel;
  user_.At(Fill({{kOwnerNameId, "Ann"}}));
  user_.At(Fill({{kPasswordId, "pw"}}));
  user_.At([&](const Automation& a, HWND page) {
    HWND path = GetDlgItem(page, kDatabasePathId);
    a.Type(path, "typed");
    a.Click(GetDlgItem(page, kChangeFolderId));
    after_choice = WizardUser::Shown(a, page);
    a.Type(path, "typed");
    a.Click(GetDlgItem(page, kChangeFolderId));
    after_cancel = WizardUser::Shown(a, page);
    a.AnswerDialog(page, IDOK);
  });
  handlers_.When(
      "the folder chooser", [](HWND modal) { return GetDlgItem(modal, kFolderChooserFolderId) != nullptr; },
      [&](const Automation& a, HWND chooser) {
        chooser_title = a.Text(GetDlgItem(chooser, kFolderChooserTitleId));
        EXPECT_TRUE(a.ChooseFolder(chooser, other));
      });
  handlers_.When(
      "the folder chooser again", [](HWND modal) { return GetDlgItem(modal, kFolderChooserFolderId) != nullptr; },
      [](const Automation& a, HWND chooser) { a.Cancel(chooser); });
  user_.At(Choose(false, false));
  user_.At(Press(IDOK));
  ASSERT_TRUE(Run());
  EXPECT_EQ(chooser_title, "Database Location");
  EXPECT_EQ(after_choice, " path=" + other + "/MyTKDB.xml [Next >] focus=1");
  EXPECT_EQ(after_cancel, after_choice);
  EXPECT_EQ(directory_, other + "/");
  EXPECT_EQ(file_name_, "MyTKDB.xml");
}

// Cancel ends the wizard on every page that has it, leaving the caller's texts and the
// files as they were; the Finish page's Cancel is disabled and Escape does nothing there.
TEST_F(CreateWizardTest, CancelEndsTheWizardOnAnyPage) {
  const std::vector<PageAct> to_finish = {Fill({{kOwnerNameId, "Ann"}}), Fill({{kPasswordId, "pw"}}),
                                          Press(IDOK), Choose(true, false), Press(IDOK), Press(IDOK)};
  for (size_t cancel_at = 0; cancel_at <= to_finish.size(); ++cancel_at) {
    SCOPED_TRACE(cancel_at);
    transcript_.Clear();
    for (size_t i = 0; i < cancel_at; ++i) user_.At(to_finish[i]);
    if (cancel_at < to_finish.size()) {
      user_.At(Press(IDCANCEL));
      EXPECT_FALSE(Run());
      EXPECT_EQ(owner_, "unchanged");
      EXPECT_EQ(password_, "unchanged");
      EXPECT_EQ(directory_, proposed_directory_);
      continue;
    }
    user_.At([](const Automation& a, HWND page) {
      EXPECT_FALSE(a.AnswerDialog(page, IDCANCEL));
      a.PressKey(GetDlgItem(page, IDOK), VK_ESCAPE);
      EXPECT_TRUE(IsWindow(page) && a.IsVisible(page));
      a.AnswerDialog(page, IDOK);
    });
    EXPECT_TRUE(Run());
    EXPECT_EQ(transcript_.Lines().back(), "page Finish [Finish] no-Cancel focus=1");
  }
  // Only the Location page's check made anything: the folder of the proposal.
  std::vector<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(home_.path())) made.push_back(entry.path().string());
  EXPECT_EQ(made, std::vector<std::string>{proposed_directory_});
}

}  // namespace
