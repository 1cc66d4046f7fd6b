// Sessions with the real TKDBSvr, registered in the test's own home and started on
// demand by the first activation.
#include "extension/dbclient/database_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "dbserver/server/db_proxies.h"
#include "extension/dbclient/login_state.h"
#include "extension/dbclient/registered_server_test.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/settings/settings_table.h"
#include "platform/com/class_factory.h"
#include "platform/rpc/local_server.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "testing/server_processes.h"

namespace {

using Log = std::vector<std::string>;

constexpr char kPassword[] = "secret";

std::vector<pid_t> ServerChildren() { return ::ServerChildren(TKDBSVR_PATH); }
void KillServers() { KillServerChildren(TKDBSVR_PATH); }

class RecordingListener : public SessionListener {
 public:
  explicit RecordingListener(Log* log) : log_(log) {}
  void OnDatabaseChanged() override { log_->push_back("changed"); }
  void OnDatabaseLogoutNow() override { log_->push_back("logout now"); }

 private:
  Log* log_;
};

// A registered server and one database, "db.tkdb" with the password "secret", saved
// and closed again.
class DatabaseSessionTest : public RegisteredServerTest {
 protected:
  void SetUp() override {
    RegisteredServerTest::SetUp();
    db_path_ = home_.path() + "/db.tkdb";
    ASSERT_NO_FATAL_FAILURE(CreateDatabaseInServer(db_path_, kPassword));
  }

  std::string db_path_;
  LoginState login_state_;
};

TEST_F(DatabaseSessionTest, ConnectsWithTheRememberedLoginOnly) {
  const struct {
    const char* what;
    std::string path;
    std::string password;
    bool connects;
  } cases[] = {
      {"the remembered login", db_path_, "secret", true},
      {"a wrong password", db_path_, "wrong", false},
      {"a missing database", home_.path() + "/missing.tkdb", "secret", false},
      {"no remembered password", db_path_, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin(c.path, c.password);
    RawDelete(kDBLastLoginTime);
    DatabaseSession session(login_state_);
    EXPECT_EQ(session.Connect(false), c.connects);
    EXPECT_EQ(session.connection() != nullptr, c.connects);
    EXPECT_EQ(RawNumber(kDBLastLoginTime).has_value(), c.connects) << "a connection stamps the login time";
    if (!c.connects) continue;
    IDBConnection* first = session.connection();
    EXPECT_TRUE(session.Connect(false)) << "connecting twice";
    EXPECT_EQ(session.connection(), first);
    EXPECT_EQ(std::u16string(session.GetMasterKey().View()), u"secret");
    // The master key opens the data.
    ASSERT_EQ(first->CreateKey(session.GetMasterKey().Get(), BStr(u"Userdata/Bank").Get(), BStr(u"1234").Get()),
              S_OK);
    session.Disconnect();
    EXPECT_EQ(session.connection(), nullptr);
    EXPECT_TRUE(session.Connect(false)) << "again after a disconnect";
    BStr value;
    ASSERT_EQ(session.connection()->LookupKey(session.GetMasterKey().Get(), BStr(u"Userdata/Bank").Get(),
                                              value.Receive()),
              S_OK);
    EXPECT_EQ(std::u16string(value.View()), u"1234");
  }
}

// Two sessions of one process share the open database; the events of one's writes
// reach the other's listener, and a password change logs the whole process out.
TEST_F(DatabaseSessionTest, EventsReachTheSubscribedSessionsListener) {
  SaveRememberedLogin(db_path_, "secret");
  Log log;
  RecordingListener listener(&log);
  DatabaseSession panel(login_state_), forms(login_state_);
  panel.SetListener(&listener);
  // The panel's component disconnects its session when the process logs out, as a
  // side panel does, from inside the server's event.
  RecordingObserver panel_observer(&log, "panel");
  panel_observer.then = [&] {
    if (!login_state_.IsLoggedIn()) panel.Disconnect();
  };
  login_state_.Register(&panel_observer);
  ASSERT_TRUE(panel.Connect(true));
  ASSERT_TRUE(forms.Connect(false));
  login_state_.SetLoggedIn(true);

  ASSERT_EQ(forms.connection()->CreateKey(forms.GetMasterKey().Get(), BStr(u"Userdata/Note").Get(),
                                          BStr(u"x").Get()),
            S_OK);
  EXPECT_EQ(log, Log{"changed"}) << "before the write returned";

  log.clear();
  ASSERT_EQ(forms.connection()->ChangePassword(BStr(u"secret").Get(), BStr(u"changed").Get()), S_OK);
  EXPECT_EQ(log, (Log{"panel logout", "logout now"}));
  EXPECT_FALSE(login_state_.IsLoggedIn());
  EXPECT_EQ(ReadRememberedPassword(), "") << "the old key is forgotten";
  EXPECT_EQ(ReadRememberedPath(), db_path_);
  EXPECT_EQ(panel.connection(), nullptr);

  log.clear();
  ASSERT_EQ(forms.connection()->SetOwner(BStr(u"Ann").Get()), S_OK);
  EXPECT_TRUE(log.empty()) << "the disconnected session hears nothing";
  login_state_.Unregister(&panel_observer);
}

// A server that dies under connected sessions: the next use finds the connection
// gone without waiting, leaves the session disconnected and logs the process out,
// keeping the remembered login; the next connect starts a new server.
TEST_F(DatabaseSessionTest, AKilledServerLeavesTheSessionDisconnectedAndTheProcessLoggedOut) {
  SaveRememberedLogin(db_path_, "secret");
  Log log;
  RecordingObserver observer(&log);
  login_state_.Register(&observer);
  DatabaseSession session(login_state_), other(login_state_);
  ASSERT_TRUE(session.Connect(true));
  ASSERT_TRUE(other.Connect(false));
  login_state_.SetLoggedIn(true);
  ASSERT_EQ(ServerChildren().size(), 1u);

  KillServers();
  EXPECT_FALSE(session.Connect(true));
  EXPECT_EQ(session.connection(), nullptr);
  EXPECT_FALSE(login_state_.IsLoggedIn());
  EXPECT_EQ(log, Log{"logout"});
  EXPECT_EQ(ReadRememberedPassword(), "secret");
  EXPECT_FALSE(other.IsConnected()) << "the other session's connection is dead too";

  ASSERT_TRUE(session.Connect(true)) << "through a new server";
  EXPECT_EQ(session.connection()->CreateKey(session.GetMasterKey().Get(), BStr(u"Userdata/After").Get(),
                                            BStr(u"1").Get()),
            S_OK);
  login_state_.Unregister(&observer);
}

// The saves of what the user typed fail: the server's files may not grow past 16 KiB.
// The first failure is told, the others of the same run are not; once a save has
// worked again, the next failure is told again.
TEST_F(DatabaseSessionTest, AFailedSaveIsToldOnceUntilASaveWorksAgain) {
  KillServers();  // the next activation reaches the server started here
  ASSERT_TRUE(StartServerWithFileSizeLimit(TKDBSVR_PATH, 16 * 1024));
  SaveRememberedLogin(db_path_, "secret");
  Log told;
  TestModalHandlers handlers;
  const auto answer_message = [&] {
    handlers.WhenTitled("Tavisko Error", [&](const Automation& a, HWND box) {
      told.push_back(a.Text(a.FindControl(box, kMessageBoxIconId)) + ": " +
                     a.Text(a.FindControl(box, kMessageBoxTextId)));
      a.AnswerDialog(box, IDOK);
    });
  };
  const auto write_big_value = [](DatabaseSession& session) {
    return session.connection()->CreateKey(session.GetMasterKey().Get(), BStr(u"Userdata/Big").Get(),
                                           BStr(std::u16string(20000, u'x')).Get());
  };
  const Log message = {
      "error: The database could not be saved (file too large). Changes made since it was last saved may be "
      "lost."};
  DatabaseSession panel(login_state_), forms(login_state_);

  ASSERT_TRUE(panel.Connect(false));
  ASSERT_TRUE(forms.Connect(false));
  ASSERT_EQ(write_big_value(forms), S_OK);
  answer_message();
  forms.Disconnect();
  EXPECT_EQ(told, message);
  panel.Disconnect();
  EXPECT_EQ(told, message) << "one failing run, one message";

  ASSERT_TRUE(panel.Connect(false));
  panel.Disconnect();  // a save that works
  ASSERT_TRUE(forms.Connect(false));
  ASSERT_EQ(write_big_value(forms), S_OK);
  answer_message();
  forms.Disconnect();
  EXPECT_EQ(told, (Log{message[0], message[0]}));
}

TEST_F(DatabaseSessionTest, EnsureConnectedOpensByItselfOnlyWhenAllowed) {
  const struct {
    const char* what;
    bool auto_login;
    bool remembered;
    bool may_prompt;
    bool declined_before;
    bool user_logs_in;
    bool connected;
    bool prompted;
    bool declined_after;
  } cases[] = {
      {"auto-login off", false, true, true, false, true, false, false, false},
      {"the remembered login", true, true, false, false, false, true, false, false},
      {"nothing remembered, no prompt", true, false, false, false, true, false, false, false},
      {"the user logs in", true, false, true, false, true, true, true, false},
      {"the user declines", true, false, true, false, false, false, true, true},
      {"declined before", true, false, true, true, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSetNumber(kDBEnableAutoLogin, c.auto_login ? 1 : 0);
    SaveRememberedLogin(db_path_, c.remembered ? "secret" : "");
    login_state_.SetLoggedIn(false);
    Log log;
    RecordingObserver observer(&log);
    login_state_.Register(&observer);
    bool prompted = false;
    // What a login dialog does when the user confirms the right password.
    auto log_in = [&] {
      prompted = true;
      if (!c.user_logs_in) return false;
      SaveRememberedLogin(db_path_, "secret");
      login_state_.SetLoggedIn(true);
      login_state_.Broadcast();
      return true;
    };
    DatabaseSession session(login_state_);
    bool declined = c.declined_before;
    EXPECT_EQ(EnsureConnected(session, c.may_prompt, declined, log_in), c.connected);
    EXPECT_EQ(session.connection() != nullptr, c.connected);
    EXPECT_EQ(prompted, c.prompted);
    EXPECT_EQ(declined, c.declined_after);
    EXPECT_EQ(login_state_.IsLoggedIn(), c.connected);
    EXPECT_EQ(log, c.connected ? Log{"login"} : Log{});
    EXPECT_TRUE(EnsureConnected(session, false, declined, log_in) == c.connected) << "a held connection is kept";
    login_state_.Unregister(&observer);
  }
}

// Another process's logout erases the password that every process reads: the next
// use of a connected session finds it gone, disconnects and logs this process out, so
// that no data call goes out with an empty master key.
TEST_F(DatabaseSessionTest, AnErasedPasswordLogsTheProcessOutAtTheNextUse) {
  SaveRememberedLogin(db_path_, "secret");
  Log log;
  RecordingObserver observer(&log);
  login_state_.Register(&observer);
  DatabaseSession session(login_state_);
  ASSERT_TRUE(session.Connect(true));
  login_state_.SetLoggedIn(true);
  EXPECT_TRUE(ConfirmLoggedIn(login_state_));
  EXPECT_TRUE(session.IsConnected());
  EXPECT_TRUE(log.empty());

  ForgetRememberedPassword();  // as another process's logout does
  bool declined = false;
  EXPECT_FALSE(EnsureConnected(session, false, declined, [] { return false; }));
  EXPECT_EQ(session.connection(), nullptr);
  EXPECT_FALSE(login_state_.IsLoggedIn());
  EXPECT_EQ(log, Log{"logout"});
  EXPECT_FALSE(ConfirmLoggedIn(login_state_));
  EXPECT_EQ(log, Log{"logout"}) << "logged out once";
  EXPECT_EQ(ReadRememberedPath(), db_path_);
  login_state_.Unregister(&observer);
}

// The same check without a session: the hub's Fill, Save and expiry timer.
TEST_F(DatabaseSessionTest, ConfirmLoggedInLogsOutOnlyALoginWhosePasswordWasErased) {
  const struct {
    const char* what;
    bool logged_in;
    const char* password;
    bool confirmed;
    Log log;
  } cases[] = {
      {"logged in", true, "secret", true, {}},
      {"logged in, password erased", true, "", false, {"logout"}},
      {"logged out", false, "secret", false, {}},
      {"logged out, no password", false, "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRememberedLogin(db_path_, c.password);
    login_state_.SetLoggedIn(c.logged_in);
    Log log;
    RecordingObserver observer(&log);
    login_state_.Register(&observer);
    EXPECT_EQ(ConfirmLoggedIn(login_state_), c.confirmed);
    EXPECT_EQ(login_state_.IsLoggedIn(), c.confirmed);
    EXPECT_EQ(log, c.log);
    login_state_.Unregister(&observer);
  }
}

#ifndef NDEBUG
// A session belongs to the thread that made it: a use on another thread would share
// that thread's channel to the server, so Debug builds end the process at once.
TEST_F(DatabaseSessionTest, ASessionUsedOnAnotherThreadAbortsInDebugBuilds) {
  SaveRememberedLogin(db_path_, "secret");
  DatabaseSession session(login_state_);
  ASSERT_TRUE(session.Connect(false));
  EXPECT_DEATH(std::thread([&] { session.IsConnected(); }).join(),
               "database session used on a thread that does not own it");
  EXPECT_TRUE(session.IsConnected());
}
#endif

}  // namespace
