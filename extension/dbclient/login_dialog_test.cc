// LoginToDatabase against the real TKDBSvr, with the user played through the modal
// handlers.
#include "extension/dbclient/login_dialog.h"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "extension/dbclient/database_session.h"
#include "extension/dbclient/dialog_test_support.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/resources/database_dialogs.h"
#include "extension/settings/settings_table.h"
#include "platform/base/text.h"
#include "platform/win/automation/window_thread.h"
#include "shared/cipher/value_cipher.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kInvalidPath = MessageLine("warning", "The database filename or path do not appear to be valid.");
const std::string kWrongPassword = MessageLine("warning", "The password entered is invalid.");

// An observer whose component opens its own session when the process logs in, as the
// side panels and form managers do.
class SessionObserver : public LoginObserver {
 public:
  SessionObserver(LoginState& state, Transcript* transcript) : session_(state), state_(state), transcript_(transcript) {}
  void OnLogin() override {
    transcript_->Add(std::string("login") + (state_.IsLoggedIn() ? "" : " while logged out"));
    session_.Connect(true);
  }
  void OnLogout() override {
    transcript_->Add("logout");
    session_.Disconnect();
  }
  DatabaseSession& session() { return session_; }

 private:
  DatabaseSession session_;
  LoginState& state_;
  Transcript* transcript_;
};

class LoginToDatabaseTest : public DatabaseDialogTest {
 protected:
  // The user at the next login dialog: notes the path it shows, replaces it with
  // `path` unless that is null, types `password` and presses Login.
  void EnterLogin(const char* path, const std::string& password) {
    handlers_.WhenTitled("Database Login", [this, path = std::string(path ? path : ""), keep = path == nullptr,
                                            password](const Automation& a, HWND dialog) {
      HWND path_edit = a.FindControl(dialog, kLoginPathId);
      transcript_.Add("dialog: " + a.Text(path_edit));
      if (!keep) a.SetText(path_edit, path);
      a.Type(a.FindControl(dialog, kLoginPasswordId), password);
      a.Click(a.FindControl(dialog, IDOK));
    });
  }
  void EnterLogin(const std::string& path, const std::string& password) { EnterLogin(path.c_str(), password); }
  // The user cancels the next login dialog.
  void CancelLogin() {
    handlers_.WhenTitled("Database Login", [this](const Automation& a, HWND dialog) {
      transcript_.Add("dialog: " + a.Text(a.FindControl(dialog, kLoginPathId)));
      a.Click(a.FindControl(dialog, IDCANCEL));
    });
  }

  bool LogIn() { return LoginToDatabase(state_, Module()); }

  LoginState state_;
};

// The remembered login is tried without a dialog. Observers hear of the login before
// it returns and open their own sessions; the login's own open is gone afterwards.
TEST_F(LoginToDatabaseTest, SilentLoginTellsObserversAndKeepsNoConnectionOfItsOwn) {
  SaveRememberedLogin(db_path_, "secret");
  SessionObserver panel(state_, &transcript_);
  state_.Register(&panel);
  EXPECT_TRUE(LogIn());
  EXPECT_EQ(transcript_.Lines(), Lines{"login"});
  EXPECT_TRUE(state_.IsLoggedIn());
  ASSERT_NE(panel.session().connection(), nullptr);
  EXPECT_TRUE(IsOpenInServer(db_path_));
  panel.session().Disconnect();
  EXPECT_FALSE(IsOpenInServer(db_path_)) << "the login freed its own open";
  state_.Unregister(&panel);

  // Without observers nothing is left open either.
  state_.SetLoggedIn(false);
  EXPECT_TRUE(LogIn());
  EXPECT_FALSE(IsOpenInServer(db_path_));
}

// The dialog is owned by the active window and centred on it, shows the remembered
// path with the focus in the empty Password field; what the user confirms is
// remembered.
TEST_F(LoginToDatabaseTest, ADialogLoginIsRemembered) {
  const struct {
    const char* what;
    std::string remembered_path;
    const char* typed_path;  // null: keep the path shown
  } cases[] = {
      {"nothing remembered", "", db_path_.c_str()},
      {"a remembered path without a password", db_path_, nullptr},
      {"another database typed over the remembered path", home_.path() + "/old.tkdb", db_path_.c_str()},
  };
  HWND browser = CreateWindowExA(0, "Static", "Browser", WS_POPUP | WS_VISIBLE, 40, 30, 900, 700, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(browser, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin(c.remembered_path, "");
    RawDelete(kDBLastLoginTime);
    state_.SetLoggedIn(false);
    SetActiveWindow(browser);
    Transcript transcript;
    SessionObserver panel(state_, &transcript);
    state_.Register(&panel);
    struct {
      HWND owner = nullptr, focus = nullptr, password = nullptr;
      RECT dialog{}, owner_rect{};
      std::string password_text = "unread";
    } seen;
    handlers_.WhenTitled("Database Login", [&](const Automation& a, HWND dialog) {
      HWND path_edit = a.FindControl(dialog, kLoginPathId);
      transcript.Add("dialog: " + a.Text(path_edit));
      seen.owner = GetWindow(dialog, GW_OWNER);
      GetWindowRect(dialog, &seen.dialog);
      GetWindowRect(browser, &seen.owner_rect);
      seen.password = a.FindControl(dialog, kLoginPasswordId);
      seen.password_text = a.Text(seen.password);
      RunOnWindowThread(dialog, [&] { seen.focus = GetFocus(); }, a.timeout());
      if (c.typed_path != nullptr) a.SetText(path_edit, c.typed_path);
      a.Type(seen.password, "secret");
      a.Click(a.FindControl(dialog, IDOK));
    });
    EXPECT_TRUE(LogIn());
    EXPECT_EQ(transcript.Lines(), (Lines{"dialog: " + c.remembered_path, "login"}));
    EXPECT_EQ(seen.owner, browser);
    EXPECT_EQ(seen.focus, seen.password);
    EXPECT_EQ(seen.password_text, "");
    EXPECT_NEAR((seen.dialog.left + seen.dialog.right) / 2, (seen.owner_rect.left + seen.owner_rect.right) / 2, 1);
    EXPECT_NEAR((seen.dialog.top + seen.dialog.bottom) / 2, (seen.owner_rect.top + seen.owner_rect.bottom) / 2, 1);
    EXPECT_EQ(ReadRememberedPath(), db_path_);
    EXPECT_EQ(ReadRememberedPassword(), "secret");
    EXPECT_TRUE(RawNumber(kDBLastLoginTime).has_value());
    EXPECT_NE(panel.session().connection(), nullptr);
    state_.Unregister(&panel);
  }
  DestroyWindow(browser);
}

// Entries with an empty file name, directory or password are refused before the
// server sees them, are remembered all the same, and do not count as attempts: three
// refused passwords after them still leave the fourth counted attempt.
TEST_F(LoginToDatabaseTest, IncompleteEntriesAreRefusedWithoutCounting) {
  const struct {
    const char* what;
    std::string path;
    std::string password;
  } cases[] = {
      {"an empty password", db_path_, ""},
      {"a bare file name", "db.tkdb", "secret"},
      {"a directory without a file name", home_.path() + "/", "secret"},
      {"an empty path", "", "secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin("", "");
    state_.SetLoggedIn(false);
    EnterLogin(c.path, c.password);
    AnswerMessage();
    EnterLogin(c.path, c.password);
    AnswerMessage();
    for (const char* wrong : {"w1", "w2", "w3"}) {
      EnterLogin(db_path_, wrong);
      AnswerMessage();
    }
    EnterLogin(db_path_, "secret");
    EXPECT_TRUE(LogIn());
    const Lines expected{"dialog: ",       kInvalidPath,   "dialog: " + c.path, kInvalidPath,
                         "dialog: " + c.path, kWrongPassword, "dialog: " + db_path_, kWrongPassword,
                         "dialog: " + db_path_, kWrongPassword, "dialog: " + db_path_};
    EXPECT_EQ(transcript_.Lines(), expected) << "the next dialog shows the refused path: it was remembered";
    EXPECT_TRUE(state_.IsLoggedIn());
    transcript_.Clear();
  }
}

TEST_F(LoginToDatabaseTest, AttemptLimits) {
  const struct {
    const char* what;
    std::string remembered_password;  // "wrong" makes a refused silent attempt
    std::vector<std::string> typed;   // passwords typed at the dialogs, in order
    bool logged_in;
  } cases[] = {
      {"a refused silent attempt, then three refused dialogs", "wrong", {"w1", "w2", "w3"}, false},
      {"a refused silent attempt, two refused dialogs, then the right one", "wrong", {"w1", "w2", "secret"}, true},
      {"four refused dialogs without a remembered login", "", {"w1", "w2", "w3", "w4"}, false},
      {"three refused dialogs, then the right one", "", {"w1", "w2", "w3", "secret"}, true},
      {"an empty password after the last counted attempt", "", {"w1", "w2", "w3", ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin(db_path_, c.remembered_password);
    state_.SetLoggedIn(false);
    Lines expected;
    if (!c.remembered_password.empty()) {
      AnswerMessage();
      expected.push_back(kWrongPassword);
    }
    for (const std::string& password : c.typed) {
      EnterLogin(nullptr, password);
      expected.push_back("dialog: " + db_path_);
      if (password == "secret") continue;
      AnswerMessage();
      expected.push_back(password.empty() ? kInvalidPath : kWrongPassword);
    }
    EXPECT_EQ(LogIn(), c.logged_in);
    EXPECT_EQ(transcript_.Lines(), expected);
    EXPECT_EQ(state_.IsLoggedIn(), c.logged_in);
    EXPECT_EQ(ReadRememberedPassword(), c.logged_in ? "secret" : "");
    transcript_.Clear();
  }
}

// Only a refused password is forgotten. A path the server cannot use lets the user try
// again with the password kept; any other failure ends the login at once.
TEST_F(LoginToDatabaseTest, TheServersRefusalDecidesWhatHappensNext) {
  const std::string not_a_database = home_.path() + "/notes.txt";
  WriteFile(not_a_database, "plain text");
  const std::string without_info = home_.path() + "/bare.tkdb";
  WriteFile(without_info, "<TKDB><Userdata/><Webforms/></TKDB>");
  const struct {
    const char* what;
    std::string path;
    std::string password;
    std::string message;
    bool asks_again;
    std::string password_after;
  } cases[] = {
      {"a wrong password", db_path_, "wrong", kWrongPassword, true, ""},
      {"a file that is not a database", not_a_database, "secret", kInvalidPath, true, "secret"},
      {"a folder that does not exist", home_.path() + "/missing/db.tkdb", "secret", kInvalidPath, true, "secret"},
      {"a relative path", "folder/db.tkdb", "secret", kInvalidPath, true, "secret"},
      {"a database without its information", without_info, "secret",
       MessageLine("error", "An error has occured while logging in. Error code 0x8063000A."), false, "secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin(c.path, c.password);
    AnswerMessage();
    Lines expected{c.message};
    if (c.asks_again) {
      CancelLogin();
      expected.push_back("dialog: " + c.path);
    }
    EXPECT_FALSE(LogIn());
    EXPECT_EQ(transcript_.Lines(), expected);
    EXPECT_EQ(ReadRememberedPath(), c.path);
    EXPECT_EQ(ReadRememberedPassword(), c.password_after);
    EXPECT_FALSE(state_.IsLoggedIn());
    transcript_.Clear();
  }
}

// Cancelling ends the login: nothing is remembered, nobody is told. The Database
// Wizard button leaves the dialog as it is.
TEST_F(LoginToDatabaseTest, CancelReturnsFalseAndRemembersNothing) {
  const struct {
    const char* what;
    bool by_escape;
  } cases[] = {{"the Cancel button", false}, {"the Escape key", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin(db_path_, "");
    RawDelete(kDBLastLoginTime);
    Lines observed;
    RecordingObserver recorder(&observed);
    state_.Register(&recorder);
    bool stayed_open = false;
    handlers_.WhenTitled("Database Login", [&](const Automation& a, HWND dialog) {
      a.Type(a.FindControl(dialog, kLoginPasswordId), "secret");
      a.Click(a.FindControl(dialog, kLoginWizardId));
      stayed_open = IsWindowVisible(dialog) && a.Text(a.FindControl(dialog, kLoginPathId)) == db_path_;
      if (c.by_escape) {
        a.PressKey(dialog, VK_ESCAPE);
      } else {
        a.Click(a.FindControl(dialog, IDCANCEL));
      }
    });
    EXPECT_FALSE(LogIn());
    EXPECT_TRUE(stayed_open);
    EXPECT_FALSE(state_.IsLoggedIn());
    EXPECT_TRUE(observed.empty());
    EXPECT_EQ(ReadRememberedPassword(), "");
    EXPECT_FALSE(RawNumber(kDBLastLoginTime).has_value()) << "nothing was saved";
    state_.Unregister(&recorder);
  }
}

// When the settings key cannot be opened the entry is not remembered, the user is
// told, and the login goes on with what was typed.
TEST_F(LoginToDatabaseTest, ARegistryFailureStillLogsInWithWhatWasTyped) {
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsSubKey), ERROR_SUCCESS);
  EnterLogin(db_path_, "secret");
  AnswerMessage();
  EXPECT_TRUE(LogIn());
  EXPECT_EQ(transcript_.Lines(), (Lines{"dialog: ", MessageLine("error", "Error accessing the Windows Registry.")}));
  EXPECT_TRUE(state_.IsLoggedIn());
}

TEST_F(LoginToDatabaseTest, AServerThatCannotBeActivatedIsReported) {
  KillServerChildren(TKDBSVR_PATH);
  ASSERT_EQ(RunServerToEnd(TKDBSVR_PATH, "/UnregServer"), 0);
  ComPtr<IDBObjMgr> manager;
  const HRESULT hr =
      CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(), manager.ReceiveVoid());
  ASSERT_TRUE(FAILED(hr));
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "An error has occured while creating the database server. Error code 0x%X. Please contact support.",
                static_cast<unsigned>(hr));
  SaveRememberedLogin(db_path_, "secret");
  AnswerMessage();
  EXPECT_FALSE(LogIn());
  EXPECT_EQ(transcript_.Lines(), Lines{MessageLine("error", expected)});
  EXPECT_FALSE(state_.IsLoggedIn());
}

// The stored text of a setting however long it is (settings reads stop at 1024 bytes).
std::string StoredText(const char* name) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  std::string data(1 << 16, '\0');
  DWORD size = static_cast<DWORD>(data.size()), type = 0;
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  data.resize(size);
  return data.substr(0, data.find('\0'));
}

// Both fields are read up to 4096 characters, not bytes.
TEST_F(LoginToDatabaseTest, LongEntriesAreCutTo4096Characters) {
  std::string long_path = home_.path() + "/";
  for (int i = 0; i < 5000; ++i) long_path += "\xC3\xA9";  // é
  const std::string long_password(5000, 'p');
  handlers_.WhenTitled("Database Login", [&](const Automation& a, HWND dialog) {
    a.SetText(a.FindControl(dialog, kLoginPathId), long_path);
    a.SetText(a.FindControl(dialog, kLoginPasswordId), long_password);
    a.Click(a.FindControl(dialog, IDOK));
  });
  AnswerMessage();  // the server cannot use the path
  CancelLogin();
  EXPECT_FALSE(LogIn());
  const std::string path = StoredText("DBLastDBPath");
  EXPECT_TRUE(path == Utf8Prefix(long_path, 4096)) << "a path of " << path.size() << " bytes";
  const std::string password = DecipherNarrowFromHex(RememberedLoginKey(), StoredText("DBLastDBPassword"));
  EXPECT_TRUE(password == std::string(4096, 'p')) << "a password of " << password.size() << " bytes";
}

}  // namespace
