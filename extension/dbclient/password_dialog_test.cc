// ChangeDatabasePassword against the real TKDBSvr, with the user played through the
// modal handlers.
#include "extension/dbclient/password_dialog.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "extension/dbclient/database_session.h"
#include "extension/dbclient/dialog_test_support.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/resources/database_dialogs.h"

namespace {

using Lines = std::vector<std::string>;

struct Passwords {
  std::string old_password, new_password, confirmation;
};

class ChangeDatabasePasswordTest : public DatabaseDialogTest {
 protected:
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    SaveRememberedLogin(db_path_, "secret");
  }

  // The user at the next Change Password dialog: notes whether its edits start empty,
  // types the three passwords and presses Change.
  void EnterPasswords(const Passwords& entry) {
    handlers_.WhenTitled("Change Password", [this, entry](const Automation& a, HWND dialog) {
      HWND old_edit = a.FindControl(dialog, kOldPasswordId);
      HWND new_edit = a.FindControl(dialog, kNewPasswordId);
      HWND confirm_edit = a.FindControl(dialog, kConfirmPasswordId);
      const bool empty = a.Text(old_edit).empty() && a.Text(new_edit).empty() && a.Text(confirm_edit).empty();
      transcript_.Add(empty ? "dialog" : "dialog not empty");
      a.Type(old_edit, entry.old_password);
      a.Type(new_edit, entry.new_password);
      a.Type(confirm_edit, entry.confirmation);
      a.Click(a.FindControl(dialog, kChangeButtonId));
    });
  }
  void CancelPasswords() {
    handlers_.WhenTitled("Change Password", [this](const Automation& a, HWND dialog) {
      transcript_.Add("dialog");
      a.Click(a.FindControl(dialog, kChangeCancelId));
    });
  }
};

// Each refusal is its message and the dialog again, empty; the database keeps its
// password.
TEST_F(ChangeDatabasePasswordTest, RefusedEntriesShowTheirMessageAndTheDialogAgain) {
  const struct {
    const char* what;
    Passwords entry;
    std::string message;
  } cases[] = {
      {"a wrong old password", {"nope", "n3w", "n3w"}, "The old password entered is invalid."},
      {"an old password of another case", {"Secret", "n3w", "n3w"}, "The old password entered is invalid."},
      {"an empty new password", {"secret", "", ""}, "The new password entered is invalid."},
      {"a confirmation that differs", {"secret", "n3w", "n3W"}, "The new and confirm new passwords do not match-up."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnterPasswords(c.entry);
    AnswerMessage();
    CancelPasswords();
    EXPECT_FALSE(ChangeDatabasePassword(Module()));
    EXPECT_EQ(transcript_.Lines(), (Lines{"dialog", MessageLine("warning", c.message), "dialog"}));
    EXPECT_EQ(OpenStatus(db_path_, "secret"), S_OK);
    transcript_.Clear();
  }
}

// The server changes the password, also to the same text, and tells every connected
// session to log out; the new password opens the database.
TEST_F(ChangeDatabasePasswordTest, ChangesThePasswordAndLogsConnectedSessionsOut) {
  for (const std::string new_password : {"n3w pass", "secret"}) {
    SCOPED_TRACE(new_password);
    // A side panel of this process, connected with events, that disconnects when the
    // process logs out.
    LoginState state;
    DatabaseSession panel(state);
    Lines heard;
    class : public SessionListener {
     public:
      void OnDatabaseChanged() override {}
      void OnDatabaseLogoutNow() override { heard->push_back("logout now"); }
      Lines* heard;
    } listener;
    listener.heard = &heard;
    panel.SetListener(&listener);
    RecordingObserver observer(&heard);
    observer.then = [&] {
      if (!state.IsLoggedIn()) panel.Disconnect();
    };
    state.Register(&observer);
    ASSERT_TRUE(panel.Connect(true));
    state.SetLoggedIn(true);

    EnterPasswords({"secret", new_password, new_password});
    EXPECT_TRUE(ChangeDatabasePassword(Module()));
    EXPECT_EQ(transcript_.Lines(), Lines{"dialog"});
    EXPECT_EQ(heard, (Lines{"logout", "logout now"}));
    EXPECT_FALSE(state.IsLoggedIn());
    EXPECT_EQ(ReadRememberedPassword(), "") << "the logout forgot the old password";
    EXPECT_EQ(panel.connection(), nullptr);
    EXPECT_FALSE(IsOpenInServer(db_path_)) << "the change freed its own open";
    EXPECT_EQ(OpenStatus(db_path_, new_password), S_OK);
    if (new_password != "secret") {
      EXPECT_EQ(OpenStatus(db_path_, "secret"), DBE_BAD_PASSWORD);
    }
    state.Unregister(&observer);

    // The next round starts from the old password again.
    SaveRememberedLogin(db_path_, new_password);
    EnterPasswords({new_password, "secret", "secret"});
    ASSERT_TRUE(ChangeDatabasePassword(Module()));
    SaveRememberedLogin(db_path_, "secret");
    transcript_.Clear();
  }
}

TEST_F(ChangeDatabasePasswordTest, AFailedChangeIsReportedAndKeepsTheOldPassword) {
  // The new database is written to "temp.xml" beside the old one first; a folder of
  // that name makes the server fail.
  std::filesystem::create_directory(home_.path() + "/temp.xml");
  EnterPasswords({"secret", "n3w", "n3w"});
  AnswerMessage();
  EXPECT_FALSE(ChangeDatabasePassword(Module()));
  EXPECT_EQ(transcript_.Lines(),
            (Lines{"dialog", MessageLine("warning", "The operation did not complete successfully. (Error code 0x8063000E)")}));
  EXPECT_FALSE(IsOpenInServer(db_path_)) << "everything was released";
  EXPECT_EQ(OpenStatus(db_path_, "secret"), S_OK);
  EXPECT_EQ(ReadRememberedPassword(), "secret");
}

// Without a database to open the change ends with no message.
TEST_F(ChangeDatabasePasswordTest, EndsSilentlyWhenTheRememberedDatabaseCannotBeOpened) {
  SaveRememberedLogin(home_.path() + "/missing.tkdb", "secret");
  EnterPasswords({"secret", "n3w", "n3w"});
  EXPECT_FALSE(ChangeDatabasePassword(Module()));
  EXPECT_EQ(transcript_.Lines(), Lines{"dialog"});
  EXPECT_EQ(OpenStatus(db_path_, "secret"), S_OK);
}

}  // namespace
