// CreateNewDatabase against a real TKDBSvr in the test's own home, with the user played
// through the modal handlers: what reaches the database file, the remembered login and
// the login state, and what happens to a file the new database replaces.
#include "extension/wizard/create_new_database.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/dbclient/dialog_test_support.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/wizard/starter_data.h"
#include "extension/wizard/wizard_test_support.h"
#include "platform/base/text.h"
#include "platform/base/user_state.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class CreateNewDatabaseTest : public DatabaseDialogTest {
 protected:
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    login_.Register(&observer_);
  }
  void TearDown() override {
    login_.Unregister(&observer_);
    DatabaseDialogTest::TearDown();
  }

  // The value of `key` in the database at `path`, "<none>" for a missing key, "<no
  // open>" when the database does not open with `password`.
  static std::string Stored(const std::string& path, const std::string& password, const std::string& key) {
    ComPtr<IDBObjMgr> manager = Manager();
    uint32_t error_info = 0, cookie = 0;
    ComPtr<IDBConnection> db;
    if (FAILED(manager->ConnectToDatabase(BStr::FromUtf8(path).Get(), BStr::FromUtf8(password).Get(), &error_info,
                                          &cookie, db.Receive()))) {
      return "<no open>";
    }
    BStr value;
    std::string text = "<none>";
    if (key == "owner" ? SUCCEEDED(db->GetOwner(value.Receive()))
                       : SUCCEEDED(db->LookupKey(BStr::FromUtf8(password).Get(), BStr::FromUtf8(key).Get(),
                                                 value.Receive()))) {
      text = Utf16ToUtf8(value.View());
    }
    db.Reset();
    manager->FreeDatabase(cookie, 0);
    return text;
  }
  // Name, password and the proposed location, with the replace question answered
  // `replace` when `asked`; the Options page then chooses neither box.
  void ThroughLocation(const std::string& owner, const std::string& password, bool asked = false,
                       bool replace = false) {
    user_.At(Fill({{kOwnerNameId, owner}}));
    user_.At(Fill({{kPasswordId, password}}));
    user_.At(Press(IDOK));
    if (asked) user_.AtMessage("Database Exists", replace ? IDYES : IDNO);
  }

  LoginState login_;
  std::vector<std::string> log_;
  RecordingObserver observer_{&log_};
  WizardUser user_{handlers_, transcript_};
};

// A fresh home: the wizard proposes "MyTKDB.xml" in the desktop's "Tavisko" folder,
// which is there before the first page opens; Finish makes the database with its owner
// and the entered details only, remembers it with its password enciphered, and logs the
// process in.
TEST_F(CreateNewDatabaseTest, AFreshDesktopGetsTheTaviskoFolderAndTheDatabase) {
  const std::string folder = UserStateFolder(UserState::kDesktop) + "/Tavisko";
  const std::string path = folder + "/MyTKDB.xml";
  ASSERT_FALSE(fs::exists(UserStateFolder(UserState::kDesktop)));
  bool folder_before_wizard = false;
  user_.At([&](const Automation& a, HWND page) {
    folder_before_wizard = fs::is_directory(folder);
    Fill({{kOwnerNameId, "Ann Lee"}})(a, page);
  });
  user_.At(Fill({{kPasswordId, "pa55 word"}}));
  user_.At(Press(IDOK));
  user_.At(Choose(true, true));
  user_.At(Fill({{kCityId, "Oslo"}, {kAreaCodeId, "22"}, {kPhoneNumberId, "123 456"}}));
  user_.At(Fill({{kCreditCardNumberId, "5500 XXXX"}, {kCreditCardExpirationId, "02/30"}}));
  user_.At(Press(IDOK));
  std::string file_name, directory;
  ASSERT_TRUE(CreateNewDatabase(login_, Module(), file_name, directory));
  EXPECT_TRUE(folder_before_wizard);
  EXPECT_EQ(transcript_.Lines()[2], "page Location path=" + path + " [Next >] focus=1");
  EXPECT_EQ(directory, folder + "/");
  EXPECT_EQ(file_name, "MyTKDB.xml");

  EXPECT_EQ(Stored(path, "pa55 word", "owner"), "Ann Lee");
  WizardData entered;
  entered.add_common = true;
  entered.city = "Oslo", entered.area_code = "22", entered.phone_number = "123 456";
  entered.credit_card_number = "5500 XXXX", entered.credit_card_expiration = "02/30";
  for (const auto& [key, value] : StarterData(entered)) EXPECT_EQ(Stored(path, "pa55 word", key), value) << key;
  for (const char* absent : {"Userdata/My Adresses/Home/Address Line #1", "Userdata/My Bank/Debit Card/CC#"}) {
    EXPECT_EQ(Stored(path, "pa55 word", absent), "<none>") << absent;
  }

  EXPECT_EQ(ReadRememberedPath(), path);
  EXPECT_EQ(ReadRememberedPassword(), "pa55 word");
  std::optional<RawValue> stored = RawQuery("DBLastDBPassword");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data.find("pa55"), std::string::npos) << "the password is stored enciphered only";
  EXPECT_TRUE(login_.IsLoggedIn());
  EXPECT_EQ(log_, std::vector<std::string>{"login"});
  EXPECT_FALSE(IsOpenInServer(path)) << "the wizard's own open has ended";
}

// A database the user agreed to replace stays as it was when the wizard is cancelled
// afterwards; after Finish it is kept whole in "Backups", the user is told where, and
// the new database opens under the new password. The login moves only after Finish.
TEST_F(CreateNewDatabaseTest, AReplacedDatabaseIsKeptInBackups) {
  SaveRememberedLogin(db_path_, "secret");
  const std::string old_content = FileContent(db_path_);
  const std::string directory_before = fs::path(db_path_).parent_path().string();
  for (bool finish : {false, true}) {
    SCOPED_TRACE(finish ? "Finish" : "Cancel");
    transcript_.Clear();
    ThroughLocation("Bo", "new one", true, true);
    user_.At(finish ? Choose(false, false) : Press(IDCANCEL));
    if (finish) {
      user_.At(Press(IDOK));
      user_.AtMessage("Database Exists");
    }
    std::string file_name = "db.tkdb", directory = directory_before;
    EXPECT_EQ(CreateNewDatabase(login_, Module(), file_name, directory), finish);
    if (!finish) {
      EXPECT_EQ(FileContent(db_path_), old_content);
      EXPECT_FALSE(fs::exists(directory_before + "/Backups"));
      EXPECT_EQ(ReadRememberedPassword(), "secret");
      EXPECT_FALSE(login_.IsLoggedIn());
      continue;
    }
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(directory_before + "/Backups")) backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(FileContent(backups[0]), old_content);
    EXPECT_EQ(Stored(backups[0], "secret", "owner"), "Unknown") << "the old database opens as before";
    EXPECT_EQ(transcript_.Lines().back(),
              MessageLine("information", "The database that was at '" + db_path_ + "' has been kept as '" +
                                             backups[0].string() + "'."));
    EXPECT_EQ(Stored(db_path_, "new one", "owner"), "Bo");
    EXPECT_EQ(Stored(db_path_, "secret", "owner"), "<no open>");
    EXPECT_EQ(ReadRememberedPassword(), "new one");
    EXPECT_TRUE(login_.IsLoggedIn());
  }
}

// A database the server has open (another window uses it) is not replaced: the user
// is told which file, nothing is moved, and the login stays as it was.
TEST_F(CreateNewDatabaseTest, ADatabaseInUseIsNotReplaced) {
  SaveRememberedLogin(db_path_, "secret");
  ComPtr<IDBObjMgr> other_window = Manager();
  uint32_t error_info = 0, cookie = 0;
  ComPtr<IDBConnection> in_use;
  ASSERT_EQ(other_window->ConnectToDatabase(BStr::FromUtf8(db_path_).Get(), BStr(u"secret").Get(), &error_info,
                                            &cookie, in_use.Receive()),
            S_OK);
  const std::string old_content = FileContent(db_path_);
  ThroughLocation("Bo", "new one", true, true);
  user_.At(Choose(false, false));
  user_.At(Press(IDOK));
  AnswerMessage();
  std::string file_name = "db.tkdb", directory = fs::path(db_path_).parent_path().string();
  EXPECT_FALSE(CreateNewDatabase(login_, Module(), file_name, directory));
  EXPECT_EQ(transcript_.Lines().back(),
            MessageLine("error", "The database '" + db_path_ +
                                     "' is open in another window or program and cannot be replaced. Close it "
                                     "there, or choose another location."));
  EXPECT_EQ(FileContent(db_path_), old_content);
  EXPECT_FALSE(fs::exists(fs::path(db_path_).parent_path() / "Backups"));
  EXPECT_EQ(ReadRememberedPassword(), "secret");
  EXPECT_FALSE(login_.IsLoggedIn());
  EXPECT_TRUE(log_.empty());
  in_use.Reset();
  other_window->FreeDatabase(cookie, 0);
}

// The server's refusal to create the file ends the wizard with its status code; the
// login is unchanged.
TEST_F(CreateNewDatabaseTest, AFileTheServerCannotCreateIsReported) {
  const std::string taken = home_.path() + "/Taken.xml";
  fs::create_directory(taken);  // a folder where the file would go: no file to replace
  ThroughLocation("Bo", "pw");
  user_.At(Choose(false, false));
  user_.At(Press(IDOK));
  AnswerMessage();
  std::string file_name = "Taken.xml", directory = home_.path();
  EXPECT_FALSE(CreateNewDatabase(login_, Module(), file_name, directory));
  EXPECT_EQ(transcript_.Lines().back(),
            MessageLine("error", "An error has occured while creating the database. Error code 0x8063000E. Please "
                                 "contact support."));
  EXPECT_EQ(file_name, "Taken.xml");
  EXPECT_EQ(directory, home_.path());
  EXPECT_EQ(ReadRememberedPath(), "");
  EXPECT_FALSE(login_.IsLoggedIn());
}

}  // namespace
