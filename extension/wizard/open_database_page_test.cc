// OpenDatabasePage, and the login dialog's "Database Wizard" button that opens it,
// against a real TKDBSvr, with the user played through the modal handlers.
#include "extension/wizard/open_database_page.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/dbclient/dialog_test_support.h"
#include "extension/dbclient/login_dialog.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/resources/database_dialogs.h"
#include "extension/wizard/wizard_test_support.h"
#include "platform/win/dialogs/file_dialog.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class OpenDatabasePageTest : public DatabaseDialogTest {
 protected:
  std::string Folder() const { return home_.path() + "/"; }

  LoginState login_;
  WizardUser user_{handlers_, transcript_};
  std::string file_name_ = "db.tkdb", directory_ = Folder();
};

// The page opens on the caller's path with the focus on "Create New Database" and no
// Back; Open takes a typed path whose file is there and hands it back split.
TEST_F(OpenDatabasePageTest, OpenTakesAnExistingDatabase) {
  const std::string other = home_.path() + "/Other/other.xml";
  fs::create_directories(home_.path() + "/Other");
  ASSERT_NO_FATAL_FAILURE(CreateDatabaseInServer(other, "pw"));
  user_.At([&](const Automation& a, HWND page) {
    EXPECT_EQ(GetDlgItem(page, kWizardBackId), nullptr);
    Fill({{kDatabasePathId, other}}, kOpenButtonId)(a, page);
  });
  EXPECT_TRUE(OpenDatabasePage(login_, Module(), file_name_, directory_));
  EXPECT_EQ(transcript_.Lines(), Lines{"page Open Database path=" + db_path_ + " focus=5"});
  EXPECT_EQ(file_name_, "other.xml");
  EXPECT_EQ(directory_, home_.path() + "/Other/");
  EXPECT_FALSE(login_.IsLoggedIn()) << "opening only picks the file";
}

// A path without a file name or folder, or whose file is missing, is refused and the
// page stays; Cancel then leaves the caller's path as it was.
TEST_F(OpenDatabasePageTest, AMissingDatabaseIsRefused) {
  const std::string empty = "The location field is empty, please enter or browse for a database location.";
  const struct {
    std::string typed;
    std::string message;
    bool by_enter;  // Enter in the field instead of a click on Open
  } cases[] = {
      {"", empty, false},
      {Folder(), empty, false},
      {"db.tkdb", empty, false},
      {Folder() + "missing.xml", "The database does not exist.", false},
      {Folder() + "missing.xml", "The database does not exist.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + (c.by_enter ? " and Enter" : ""));
    transcript_.Clear();
    user_.At([&](const Automation& a, HWND page) {
      HWND field = GetDlgItem(page, kDatabasePathId);
      if (c.by_enter) {
        a.SetText(field, c.typed);
        a.PressKey(field, VK_RETURN);
      } else {
        Fill({{kDatabasePathId, c.typed}}, kOpenButtonId)(a, page);
      }
      transcript_.Add(IsWindow(page) && a.IsVisible(page) ? "stays" : "closed");
      a.Cancel(page);
    });
    user_.AtMessage("Invalid Input");
    EXPECT_FALSE(OpenDatabasePage(login_, Module(), file_name_, directory_));
    EXPECT_EQ(transcript_.Lines(), (Lines{"page Open Database path=" + db_path_ + " focus=5",
                                          MessageLine("error", c.message), "stays"}));
    EXPECT_EQ(file_name_, "db.tkdb");
    EXPECT_EQ(directory_, Folder());
  }
}

// Browse: the open-file dialog offers "*.xml" in the field's folder with "MyTKDB.xml";
// the chosen file replaces the field's text and the focus returns to "Create New
// Database".
TEST_F(OpenDatabasePageTest, BrowseFillsTheFieldWithTheChosenFile) {
  std::string shown_by_dialog, after;
  user_.At([&](const Automation& a, HWND page) {
    a.Click(GetDlgItem(page, kChangeFolderId));
    after = WizardUser::Shown(a, page);
    a.AnswerDialog(page, kOpenButtonId);
  });
  handlers_.When(
      "the open-file dialog", [](HWND modal) { return GetDlgItem(modal, kFileDialogNameId) != nullptr; },
      [&](const Automation& a, HWND dialog) {
        shown_by_dialog = a.Text(dialog) + " | " + a.Text(GetDlgItem(dialog, kFileDialogNameId)) + " | " +
                          a.ComboLines(GetDlgItem(dialog, kFileDialogFilterId)).at(0);
        // A name without its extension gets ".xml" in the dialog's folder, which is the
        // field's.
        ASSERT_NO_FATAL_FAILURE(CreateDatabaseInServer(Folder() + "picked.xml", "pw"));
        EXPECT_TRUE(a.ChooseFile(dialog, "picked"));
      });
  EXPECT_TRUE(OpenDatabasePage(login_, Module(), file_name_, directory_));
  EXPECT_EQ(shown_by_dialog, "Open | MyTKDB.xml | *.xml");
  EXPECT_EQ(after, " path=" + Folder() + "picked.xml focus=5");
  EXPECT_EQ(file_name_, "picked.xml");
  EXPECT_EQ(directory_, Folder());
}

// "Create New Database" runs the wizard on the page's path: cancelled, the page's
// answer is false; finished, the new database is made, logged in and handed back.
TEST_F(OpenDatabasePageTest, CreateNewDatabaseRunsTheWizard) {
  user_.At(Press(kCreateNewDatabaseId));
  user_.At(Press(IDCANCEL));
  EXPECT_FALSE(OpenDatabasePage(login_, Module(), file_name_, directory_));
  EXPECT_FALSE(login_.IsLoggedIn());

  transcript_.Clear();
  file_name_ = "new.xml";
  user_.At(Press(kCreateNewDatabaseId));
  user_.Begin("Ann", "pw", false, false);
  user_.At(Press(IDOK));
  EXPECT_TRUE(OpenDatabasePage(login_, Module(), file_name_, directory_));
  const Lines lines = transcript_.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "page Location path=" + Folder() + "new.xml [Next >] focus=1");
  EXPECT_EQ(file_name_, "new.xml");
  EXPECT_EQ(directory_, Folder());
  EXPECT_TRUE(login_.IsLoggedIn());
  EXPECT_EQ(ReadRememberedPath(), Folder() + "new.xml");
  EXPECT_EQ(OpenStatus(Folder() + "new.xml", "pw"), S_OK);
}

// The login dialog's "Database Wizard" opens the page on the dialog's stored path (not
// what was typed meanwhile), shows the page's answer, and stays open for the login.
TEST_F(OpenDatabasePageTest, TheLoginDialogsWizardButtonOpensThePage) {
  SetDatabaseWizardPage(&OpenDatabasePage);
  const std::string other = Folder() + "other.xml";
  ASSERT_NO_FATAL_FAILURE(CreateDatabaseInServer(other, "pw"));
  SaveRememberedLogin(db_path_, "");
  std::string shown_after_page;
  handlers_.WhenTitled("Database Login", [&](const Automation& a, HWND dialog) {
    HWND path = a.FindControl(dialog, kLoginPathId);
    a.SetText(path, "typed meanwhile");
    a.Click(a.FindControl(dialog, kLoginWizardId));
    shown_after_page = a.Text(path);
    a.Type(a.FindControl(dialog, kLoginPasswordId), "pw");
    a.Click(a.FindControl(dialog, IDOK));
  });
  user_.At(Fill({{kDatabasePathId, other}}, kOpenButtonId));
  EXPECT_TRUE(LoginToDatabase(login_, Module()));
  SetDatabaseWizardPage(nullptr);
  EXPECT_EQ(transcript_.Lines(), Lines{"page Open Database path=" + db_path_ + " focus=5"});
  EXPECT_EQ(shown_after_page, other);
  EXPECT_EQ(ReadRememberedPath(), other);
  EXPECT_TRUE(login_.IsLoggedIn());
}

}  // namespace
