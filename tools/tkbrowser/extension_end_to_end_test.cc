// The extension as a user meets it: tkbrowser scripts drive real browser windows that load
// Tavisko.so, log in to a database of a real TKDBSvr and save and fill the forms of the
// test site; tkdb and the registry tell what reached the database and the remembered
// login. Every test has a home of its own with both servers registered and a database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "extension/core/module_ids.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/settings/first_run.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/html/html_interfaces.h"
#include "platform/win/automation/automation.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/window.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"
#include "testing/test_program.h"
#include "tools/common/words.h"
#include "tools/tksite/site_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

constexpr char kPassword[] = "pw";

using Outcome = ProgramOutcome;

// A program started with `args` and `input` on its standard input, run while the test
// goes on; its output and errors are collected apart. The child inherits this test's
// TAVISKO_HOME.
class Child {
 public:
  Child(const char* program, const Words& args, const std::string& input)
      : program_(program, args, TestProgram::Errors::kApart) {
    // Small enough for the pipe's buffer: the write never waits for the child.
    EXPECT_TRUE(program_.Write(input));
    program_.CloseInput();
  }

  // Waits for the exit.
  Outcome Wait() { return program_.Finish(); }

 private:
  TestProgram program_;
};

// tkbrowser reading its commands from a pipe, for tests that act from outside while its
// windows stay open. Its output and errors arrive on one pipe; killed if still running
// at the end.
class PipedBrowser {
 public:
  explicit PipedBrowser(const Words& args = {}) : program_(TKBROWSER_PROGRAM, args, TestProgram::Errors::kMerged) {}

  bool started() const { return program_.started(); }

  // Sends `lines` and reads until each expectation among them has answered, with "ok"
  // or an error; true when none failed.
  bool Run(const std::string& lines) {
    int expectations = 0;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) expectations += line.starts_with("expect-") ? 1 : 0;
    const size_t start = program_.output().size();
    if (!program_.Write(lines)) return false;
    for (;;) {
      int oks = 0, errors = 0;
      std::istringstream replies(program_.output().substr(start));
      for (std::string line; std::getline(replies, line);) {
        oks += line == "ok" ? 1 : 0;
        errors += line.starts_with("error: ") ? 1 : 0;
      }
      if (oks + errors >= expectations) return errors == 0;
      // Only a hung program makes this wait long; every expectation settles in seconds.
      if (!program_.ReadMore(std::chrono::minutes(1))) return false;
    }
  }
  // Ends its input and gives its exit status.
  int Finish() {
    program_.CloseInput();
    while (program_.ReadMore(std::chrono::minutes(1))) {
    }
    return program_.Wait();
  }
  const std::string& output() const { return program_.output(); }

 private:
  TestProgram program_;
};

// The Fill and Save buttons of the toolbar as tkbrowser renders them, for the page's
// form state: 0 nothing to fill or save, 1 stored data to fill, 2 forms to save.
std::string ExpectFormState(int state) {
  const char* pictures[] = {R"([Fill: nothing saved] image=4\n    [Save: no form] image=5)",
                            R"([Fill: can fill] image=2\n    [Save: can save] image=3)",
                            R"([Fill: nothing saved] image=4\n    [Save: can save] image=3)"};
  return std::string("expect-text \"") + pictures[state] + "\"\n";
}

constexpr char kLoggedIn[] = "expect-text '[Logout v] image=1 checked'\n";
constexpr char kLoggedOut[] = "expect-text '[Login v]'\n";
// The first run ends in the create-database wizard; the user cancels it.
const std::string kCancelWizard = "answer 'Create Database Wizard' Cancel\n";

class ExtensionEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunProgram(TKDBSVR_PROGRAM, {"/RegServer"}).status, 0);
    Outcome registered = RunProgram(TKREGSVR_PROGRAM, {TAVISKO_MODULE});
    ASSERT_EQ(registered.status, 0) << registered.err;
    if (!fresh_home_) {
      fs::create_directory(home() / "Desktop");
      ASSERT_EQ(Tkdb({"create", db()}).status, 0);
      // What the extension writes at its first run, so that no window waits for it.
      ASSERT_TRUE(WriteFirstRunDefaults());
    }
    server_ = std::make_unique<SiteServer>(TEST_SITE);
  }

  fs::path home() const { return home_.path(); }
  std::string db() const { return (home() / "MyTKDB.xml").string(); }
  std::string Url(const std::string& path) const { return server_->Url(path); }

  // tkdb with the database's password as the first line of its input.
  Outcome Tkdb(const Words& args, const std::string& more_input = "") {
    return RunProgram(TKDB_PROGRAM, args, std::string(kPassword) + "\n" + more_input);
  }
  std::string StoredValue(const std::string& key, const std::string& password = kPassword) {
    Outcome got = RunProgram(TKDB_PROGRAM, {"get", db(), key}, password + "\n");
    EXPECT_EQ(got.status, 0) << key << ": " << got.err;
    return got.out;
  }
  std::string WebformsTree() {
    Outcome tree = Tkdb({"tree", db(), "Webforms"});
    EXPECT_EQ(tree.status, 0) << tree.err;
    return tree.out;
  }

  Outcome RunScript(const std::string& script) {
    fs::path file = home() / "test.script";
    std::ofstream(file) << script;
    return RunProgram(TKBROWSER_PROGRAM, {"--script", file.string()});
  }
  // Runs `script` and expects it to succeed.
  void Succeed(const std::string& script) {
    Outcome run = RunScript(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }

  // Loads `path` in the current window and waits for it.
  std::string Go(const std::string& path) const { return "navigate " + Url(path) + "\nwait-loaded\n"; }
  std::string Open(const std::string& path) const { return "open " + Url(path) + "\nwait-loaded\n"; }
  // The next Database Login dialog is answered with this database and password.
  std::string AnswerLogin(const std::string& password = kPassword) const {
    return "answer 'Database Login' Login 'File Path:=" + db() + "' 'Password:=" + password + "'\n";
  }
  std::string LogInWithButton() const { return AnswerLogin() + "click-button Login\n" + kLoggedIn; }

  // No database path or password remembered, as before the first login.
  static void ForgetLogin() {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false));
    key.DeleteValue(kDBLastDBPath);
    key.DeleteValue(kDBLastDBPassword);
  }

  // A home as a new user's is: no desktop, no database, no first run yet.
  bool fresh_home_ = false;
  TestHome home_;
  std::unique_ptr<SiteServer> server_;
};

// While logged in: a page with unsaved forms offers Save only (state 2), Save turns Fill
// on (state 1), a page without forms offers neither, and the saved page offers Fill
// again on a later visit with another query string, which the form key leaves out.
TEST_F(ExtensionEndToEndTest, ToolbarShowsWhetherThePagesFormsWereSaved) {
  Succeed(Open("/index.html") + ExpectFormState(0) + LogInWithButton() + Go("/signup.html") + ExpectFormState(2) +
          "type signup firstname Ann\n"
          "click-button Save\n" +
          ExpectFormState(1) + Go("/index.html") + ExpectFormState(0) + Go("/login.html") + ExpectFormState(2) +
          Go("/signup.html?from=elsewhere#top") + ExpectFormState(1) +
          "click-button Fill\n"
          "expect-field signup firstname Ann\n");
  EXPECT_EQ(StoredValue("Webforms/127.0.0.1/signup.html/signup/firstname"), "Ann\n");
}

// Two saves and two fills of one form: an emptied field keeps what was stored before, a
// radio group stores the state of its last button (so a middle choice fills as none
// chosen), a select stores each option; and on a page with repeated names the later
// field wins and fills every field of that name.
TEST_F(ExtensionEndToEndTest, SaveAndFillFollowTheRecordedFieldsOfAForm) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::pair<std::string, std::string>> stored;  // key below Webforms/127.0.0.1/, value
  } cases[] = {
      {"signup",
       Go("/signup.html") +
           "type signup firstname Ann\ntype signup lastname Lee\ncheck signup newsletter on\n"
           "select signup country Denmark\nselect signup plan plus\nclick-button Save\n" +
           Go("/signup.html") +
           // Fill sets the fields in page order; the newsletter box comes last.
           "click-button Fill\nexpect-field signup newsletter on\n"
           "expect-field signup firstname Ann\nexpect-field signup lastname Lee\n"
           "expect-field signup country Denmark\nexpect-field signup plan ''\n"
           // The user empties the first name, changes the last and picks the last plan.
           "type signup firstname ''\ntype signup lastname Kim\nselect signup plan family\nclick-button Save\n" +
           Go("/signup.html") +
           "click-button Fill\nexpect-field signup newsletter on\n"
           "expect-field signup firstname Ann\nexpect-field signup lastname Kim\n"
           "expect-field signup plan family\nexpect-field signup country Denmark\n",
       {{"signup.html/signup/firstname", "Ann"},
        {"signup.html/signup/lastname", "Kim"},
        {"signup.html/signup/plan", "-1"},
        {"signup.html/signup/country[Choose one]", "0"},
        {"signup.html/signup/country[Denmark]", "-1"},
        {"signup.html/signup/country[Japan]", "0"},
        {"signup.html/signup/newsletter", "-1"}}},
      {"same names",
       Go("/same-names.html") + "type contact phone 999\nclick-button Save\n" + Go("/same-names.html") +
           "type contact phone 0\ntype 1 email nobody@example.invalid\nclick-button Fill\n"
           R"(expect-text "phone (text) = \"222\"\n  phone (text) = \"222\"")"
           "\nexpect-field 1 email contact@example.invalid\nexpect-field contact phone 222\n"
           "type contact phone#2 333\nexpect-field contact phone#2 333\nexpect-field contact phone 222\n",
       {{"same-names.html/contact/phone", "222"},
        {"same-names.html/contact/email", "contact@example.invalid"},
        {"same-names.html/account/account", "A-1001"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Succeed(Open("/index.html") + LogInWithButton() + c.script);
    for (const auto& [key, value] : c.stored) EXPECT_EQ(StoredValue("Webforms/127.0.0.1/" + key), value + "\n") << key;
  }
  // An empty field is never written.
  EXPECT_NE(Tkdb({"get", db(), "Webforms/127.0.0.1/signup.html/signup/email"}).status, 0);
}

// Fill while nobody is logged in asks for the login first; cancelled, the page stays as
// it is, and the next Fill with a login fills it.
TEST_F(ExtensionEndToEndTest, FillWhileLoggedOutAsksForTheLoginFirst) {
  Succeed(Open("/signup.html") + LogInWithButton() +
          "type signup firstname Ann\nclick-button Save\n" + ExpectFormState(1) + "click-button Logout\n" +
          kLoggedOut + Go("/signup.html") +
          "answer 'Database Login' Cancel\nclick-button Fill\n" + kLoggedOut +
          "expect-field signup firstname ''\n" + AnswerLogin() + "click-button Fill\n" + kLoggedIn +
          "expect-field signup firstname Ann\n");
}

// The arrow of Login: "Open Default Database" logs in while logged out, "Close Database"
// logs out while logged in and forgets the password, so the next open asks again.
TEST_F(ExtensionEndToEndTest, LoginMenusOpenAndCloseTheDatabase) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);  // so that what the run left is still there after it
  Succeed(Open("/index.html") + AnswerLogin() + "menu 'Login/Open Default Database'\n" + kLoggedIn +
          "menu 'Logout/Close Database'\n" + kLoggedOut + AnswerLogin() + "menu 'Login/Open Default Database'\n" +
          kLoggedIn + "menu 'Logout/Close Database'\n" + kLoggedOut + "expect-no-dialog\n");
  EXPECT_EQ(ReadRememberedPath(), db());
  EXPECT_EQ(ReadRememberedPassword(), "");
  // Each menu holds only the items of its state.
  Outcome wrong = RunScript(Open("/index.html") + "menu 'Login/Close Database'\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("expected the menu of \"Login\" to have \"Close Database\""), std::string::npos)
      << wrong.err;
}

// A refused login lets the user try again; what was typed stays remembered, except a
// password the server calls wrong, which is erased.
TEST_F(ExtensionEndToEndTest, ARefusedLoginErasesOnlyAWrongPassword) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  const std::string not_a_database = (home() / "notes.xml").string();
  std::ofstream(not_a_database) << "just some notes\n";
  struct Case {
    std::string path;
    std::string password;
    std::string remembered;
  } cases[] = {
      {db(), "wrong", ""},
      {(home() / "no such folder" / "MyTKDB.xml").string(), "typed-7", "typed-7"},
      {not_a_database, "typed-8", "typed-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ForgetLogin();  // no silent try with what the case before typed
    Succeed(Open("/index.html") + "answer 'Database Login' Login 'File Path:=" + c.path + "' 'Password:=" +
            c.password + "'\nanswer 'Tavisko Error' OK\nanswer 'Database Login' Cancel\n" +
            "menu 'Login/Open Default Database'\nexpect-no-dialog\n" + kLoggedOut);
    EXPECT_EQ(ReadRememberedPath(), c.path);
    EXPECT_EQ(ReadRememberedPassword(), c.remembered);
  }
}

// Without a remembered login the dialog is shown four times; with one, the silent try
// and then three dialogs. Each refusal is answered; a fifth dialog would find no answer
// and fail the script, and the password typed last shows that the last one came.
TEST_F(ExtensionEndToEndTest, LoginGivesUpAfterItsAttempts) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  const std::string unusable = (home() / "no such folder" / "MyTKDB.xml").string();
  struct Case {
    const char* name;
    std::optional<std::string> remembered_password;  // with the database's path
    int dialogs;
  } cases[] = {{"nothing remembered", std::nullopt, 4}, {"a stale password remembered", "stale", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetLogin();
    if (c.remembered_password) SaveRememberedLogin(db(), *c.remembered_password);
    std::string answers = c.remembered_password ? "answer 'Tavisko Error' OK\n" : "";
    for (int i = 1; i <= c.dialogs; ++i) {
      answers += "answer 'Database Login' Login 'File Path:=" + unusable + "' 'Password:=try-" + std::to_string(i) +
                 "'\nanswer 'Tavisko Error' OK\n";
    }
    Succeed(Open("/index.html") + answers + "menu 'Login/Open Default Database'\nexpect-no-dialog\n" + kLoggedOut);
    EXPECT_EQ(ReadRememberedPassword(), "try-" + std::to_string(c.dialogs));
  }
}

// With auto-login on and a remembered login, the first page with forms logs in without a
// word; the page without forms before it does not. With auto-login off nothing logs in.
TEST_F(ExtensionEndToEndTest, AutoLoginOpensTheRememberedDatabaseAtTheFirstPageWithForms) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  struct Case {
    DWORD auto_login;
    const char* after_forms;
  } cases[] = {{1, kLoggedIn}, {0, kLoggedOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.auto_login);
    WriteNumberSetting(kDBEnableAutoLogin, c.auto_login);
    SaveRememberedLogin(db(), kPassword);
    Succeed(Open("/index.html") + kLoggedOut + Go("/signup.html") + c.after_forms + ExpectFormState(2) +
            "expect-no-dialog\n");
  }
}

// With auto-login on but no remembered password, the first page with forms asks once;
// after a cancel later pages do not ask (an unanswered dialog would fail the script)
// until a login and a logout have happened.
TEST_F(ExtensionEndToEndTest, AutoLoginAsksOnceUntilTheNextLoginOrLogout) {
  WriteNumberSetting(kDBEnableAutoLogin, 1);
  SaveRememberedLogin(db(), "");
  Succeed("answer 'Database Login' Cancel\n" + Open("/signup.html") + kLoggedOut + Go("/login.html") +
          Go("/same-names.html") + kLoggedOut + LogInWithButton() + "click-button Logout\n" + kLoggedOut +
          AnswerLogin() + Go("/login.html") + kLoggedIn + ExpectFormState(2));
}

// A password changed from outside makes the server tell its clients to log out: both
// windows of the browser process show the logged-out toolbar, though only the first
// window's session was connected to receive it, and the password is forgotten. The
// windows are idle meanwhile, as a user's are.
TEST_F(ExtensionEndToEndTest, PasswordChangedElsewhereLogsOutEveryWindow) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  PipedBrowser browser;
  ASSERT_TRUE(browser.started());
  ASSERT_TRUE(browser.Run(Open("/signup.html") + LogInWithButton() + Open("/login.html") + kLoggedIn))
      << browser.output();
  ASSERT_EQ(ReadRememberedPassword(), kPassword);
  Child passwd(TKDB_PROGRAM, {"passwd", db()}, std::string(kPassword) + "\nnew-pw\n");
  EXPECT_TRUE(browser.Run(std::string(kLoggedOut) + "window 1\n" + kLoggedOut)) << browser.output();
  // A page with forms afterwards finds nobody logged in, and tkdb had its answer.
  EXPECT_TRUE(browser.Run(Go("/signup.html") + kLoggedOut)) << browser.output();
  Outcome changed = passwd.Wait();
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(browser.Finish(), 0);
  EXPECT_EQ(ReadRememberedPassword(), "");
  EXPECT_EQ(RunProgram(TKDB_PROGRAM, {"info", db()}, "new-pw\n").status, 0);
}

// --- Several windows of one process, and several processes. A login, logout or expiry
// in one window reaches the others through their own threads, and each window's
// sessions stay with its thread, so every window goes on saving and filling. A window
// that freezes stops answering, which fails the expectation after a minute.

constexpr char kFirstName[] = "Webforms/127.0.0.1/signup.html/signup/firstname";

// In window `window`: types `name` into the sign-up form, saves it, goes away and back
// and fills the form again, ending with the toolbar showing stored data.
std::string SaveAndFill(int window, const std::string& name, const std::string& go_signup,
                        const std::string& go_index) {
  return "window " + std::to_string(window) + "\n" + go_signup + "type signup firstname " + name +
         "\nclick-button Save\n" + ExpectFormState(1) + go_index + go_signup + "expect-field signup firstname ''\n" +
         "click-button Fill\nexpect-field signup firstname " + name + "\n" + ExpectFormState(1);
}

// Every one of the first `windows` windows shows `toolbar`; window `last` is current
// afterwards.
std::string InEveryWindow(int windows, const char* toolbar, int last) {
  std::string lines;
  for (int window = 1; window <= windows; ++window) lines += "window " + std::to_string(window) + "\n" + toolbar;
  return lines + "window " + std::to_string(last) + "\n";
}

TEST_F(ExtensionEndToEndTest, EveryWindowSavesAndFillsWhicheverWindowLoggedInOrOut) {
  struct Case {
    const char* name;
    int windows;
    DWORD persist;  // DBPersistLoginInfo
    std::string script;  // after the windows opened on the index page, the last one current
    const char* stored;
  };
  const std::string signup = Go("/signup.html"), index = Go("/index.html");
  auto save_and_fill = [&](int window, const std::string& name) { return SaveAndFill(window, name, signup, index); };
  const Case cases[] = {
      {"login in the first window, save and fill in the second", 2, 1,
       "window 1\n" + LogInWithButton() + "window 2\n" + kLoggedIn + save_and_fill(2, "Ann") +
           save_and_fill(1, "Bea"),
       "Bea"},
      {"login in the last of three, save and fill in the others", 3, 1,
       LogInWithButton() + save_and_fill(1, "Ann") + save_and_fill(2, "Bea") + save_and_fill(3, "Cid"), "Cid"},
      {"logout in a window that did not log in", 3, 1,
       "window 2\n" + LogInWithButton() + save_and_fill(1, "Ann") + "window 3\nclick-button Logout\n" +
           InEveryWindow(3, kLoggedOut, 1) + signup + "type signup firstname Bea\n" + AnswerLogin() +
           "click-button Save\n" + kLoggedIn + ExpectFormState(1) + InEveryWindow(3, kLoggedIn, 3) +
           save_and_fill(3, "Cid") + "window 2\nclick-button Logout\n" + InEveryWindow(3, kLoggedOut, 1),
       "Cid"},
      {"expiry noticed by whichever window's timer comes first", 3, 2,
       "window 1\n" + LogInWithButton() + save_and_fill(2, "Ann") + "advance 601\n" +
           InEveryWindow(3, kLoggedOut, 3) + LogInWithButton() + save_and_fill(1, "Bea") + save_and_fill(3, "Cid"),
       "Cid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteNumberSetting(kDBPersistLoginInfo, c.persist);
    ForgetLogin();
    PipedBrowser browser({"--manual-clock"});
    ASSERT_TRUE(browser.started());
    std::string open;
    for (int window = 0; window < c.windows; ++window) open += Open("/index.html");
    const bool ran = browser.Run(open + c.script + "expect-no-dialog\n");
    EXPECT_TRUE(ran) << browser.output();
    if (!ran) continue;  // a frozen browser is killed with its PipedBrowser
    EXPECT_EQ(browser.Finish(), 0) << browser.output();
    EXPECT_EQ(StoredValue(kFirstName), std::string(c.stored) + "\n");
  }
}

// A password changed from outside while three windows are open logs every window out;
// the next login with the new password, made in a window that never was connected to
// hear the change, serves every window again.
TEST_F(ExtensionEndToEndTest, AfterAPasswordChangedElsewhereEveryWindowWorksWithTheNewOne) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  const std::string signup = Go("/signup.html"), index = Go("/index.html");
  PipedBrowser browser;
  ASSERT_TRUE(browser.started());
  ASSERT_TRUE(browser.Run(Open("/index.html") + Open("/index.html") + Open("/index.html") + "window 1\n" +
                          LogInWithButton() + SaveAndFill(3, "Ann", signup, index)))
      << browser.output();
  Child passwd(TKDB_PROGRAM, {"passwd", db()}, std::string(kPassword) + "\nnew-pw\n");
  ASSERT_TRUE(browser.Run(InEveryWindow(3, kLoggedOut, 2) + AnswerLogin("new-pw") + "click-button Login\n" +
                          InEveryWindow(3, kLoggedIn, 1) + SaveAndFill(1, "Bea", signup, index) +
                          SaveAndFill(3, "Cid", signup, index) + "expect-no-dialog\n"))
      << browser.output();
  Outcome changed = passwd.Wait();
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(browser.Finish(), 0) << browser.output();
  EXPECT_EQ(StoredValue(kFirstName, "new-pw"), "Cid\n");
}

// Two browser processes logged in to one database: when the first lets go of the login
// (Logout, or its end under "log in for each browsing session"), the password both read
// is erased. The second then shows itself logged out in every window, at its next
// expiry check or at its next use of the data, and its Save asks to log in instead of
// storing nothing.
TEST_F(ExtensionEndToEndTest, AnotherProcessLettingGoOfTheLoginLogsThisOneOut) {
  struct Case {
    const char* name;
    DWORD persist;
    bool first_ends;    // else it presses Logout and stays
    bool timer_first;   // the second's expiry timer runs before its Save
  } cases[] = {
      {"logout, noticed by the timer", 1, false, true},
      {"logout, noticed by Save", 1, false, false},
      {"end of a browsing session, noticed by the timer", 3, true, true},
      {"end of a browsing session, noticed by Save", 3, true, false},
  };
  const std::string signup = Go("/signup.html"), index = Go("/index.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteNumberSetting(kDBPersistLoginInfo, c.persist);
    ForgetLogin();
    PipedBrowser first, second({"--manual-clock"});
    ASSERT_TRUE(first.started() && second.started());
    ASSERT_TRUE(first.Run(Open("/signup.html") + LogInWithButton())) << first.output();
    // The second logs in silently with the remembered login.
    ASSERT_TRUE(second.Run(Open("/index.html") + Open("/signup.html") + "click-button Login\n" +
                           InEveryWindow(2, kLoggedIn, 2) + "expect-no-dialog\n"))
        << second.output();
    if (c.first_ends) {
      EXPECT_EQ(first.Finish(), 0) << first.output();
    } else {
      ASSERT_TRUE(first.Run(std::string("click-button Logout\n") + kLoggedOut)) << first.output();
    }
    ASSERT_EQ(ReadRememberedPassword(), "");
    std::string notice = c.timer_first ? "advance 10\n" + InEveryWindow(2, kLoggedOut, 2) : "";
    const bool ran = second.Run(notice + "type signup firstname Ann\n" + AnswerLogin() + "click-button Save\n" +
                                kLoggedIn + ExpectFormState(1) + "expect-no-dialog\n" +
                                InEveryWindow(2, kLoggedIn, 1) + signup +
                                "click-button Fill\nexpect-field signup firstname Ann\n");
    EXPECT_TRUE(ran) << second.output();
    EXPECT_EQ(StoredValue(kFirstName), "Ann\n");
    if (!ran) continue;  // killed with its PipedBrowser
    EXPECT_EQ(second.Finish(), 0) << second.output();
    if (!c.first_ends) {
      EXPECT_EQ(first.Finish(), 0) << first.output();
    }
  }
}

// The forms of a page and of its frames three deep, typed into through the frames' path
// and saved: each form is keyed by the page of its own frame, and Fill puts them back.
TEST_F(ExtensionEndToEndTest, FormsInNestedFramesAreSavedUnderTheirOwnPages) {
  Succeed(Open("/index.html") + LogInWithButton() + Go("/nested.html") + ExpectFormState(2) +
          "type outer/middle/inner/login username ann\n"
          "type outer/middle/inner/login password secret\n"
          "type outer/middle/middle note changed\n"
          "click-button Save\n" +
          ExpectFormState(1) + Go("/nested.html") + "expect-field outer/middle/inner/login username ''\n" +
          "click-button Fill\n"
          "expect-field outer/middle/inner/login username ann\n"
          "expect-field 0/0/0/0 password secret\n"
          "expect-field outer/middle/middle note changed\n");
  const std::pair<const char*, const char*> stored[] = {
      {"nested.html/top/note", "top"},
      {"nested-outer.html/outer/note", "outer"},
      {"nested-middle.html/middle/note", "changed"},
      {"nested-inner.html/login/username", "ann"},
      {"nested-inner.html/login/password", "secret"},
  };
  for (const auto& [key, value] : stored)
    EXPECT_EQ(StoredValue("Webforms/127.0.0.1/" + std::string(key)), std::string(value) + "\n") << key;
}

// --- The side panel: the remembered database as a tree, in every window that shows it.

std::string ShowSidePanel() { return "show-bar " + GuidToString(CLSID_VBANDTavisko) + "\n"; }
constexpr char kPanelLoggedOut[] = "expect-tree 'Currently not logged in to a database.' 0\n";
// The name of a database that `tkdb create` made.
constexpr char kNewDatabaseName[] = "My Database";

// Logged out the panel holds its one line; a login builds the database's tree: the
// database node, the information lines with the owner first, My Personal Data open
// with its folders and items, Web Forms closed over the saved forms.
TEST_F(ExtensionEndToEndTest, SidePanelShowsTheDatabaseOnceLoggedIn) {
  ASSERT_EQ(Tkdb({"name", db(), "Family"}).status, 0);
  ASSERT_EQ(Tkdb({"owner", db(), "Ann"}).status, 0);
  ASSERT_EQ(Tkdb({"set", db(), "Userdata/My Bank/Account", "12345"}).status, 0);
  ASSERT_EQ(Tkdb({"set", db(), "Webforms/shop.example/order.html/order/email", "ann@example.invalid"}).status, 0);
  Outcome run = RunScript(Open("/index.html") + ShowSidePanel() + kPanelLoggedOut + "expect-no-tree Family\n" +
                          LogInWithButton() + "expect-tree Family 0\necho shown:\ntree\necho whole:\ntree all\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const size_t shown_at = run.out.find("shown:\n"), whole_at = run.out.find("whole:\n");
  ASSERT_NE(whole_at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(shown_at + 7, whole_at - shown_at - 7),
            "- Family [image=0]\n"
            "  + Database Information [image=9]\n"
            "  - My Personal Data [image=8]\n"
            "    + My Bank [image=2]\n"
            "  + Web Forms [image=1]\n");
  // The dates change from run to run.
  const std::string whole = std::regex_replace(run.out.substr(whole_at + 7),
                                               std::regex("(Last (Accessed|Modified): )[^\\[]+ \\["), "$1DATE [");
  EXPECT_EQ(whole,
            "- Family [image=0]\n"
            "  + Database Information [image=9]\n"
            "      Owner: Ann [image=4]\n"
            "      Last Accessed: DATE [image=4]\n"
            "      Last Modified: DATE [image=4]\n"
            "      Location: " + db() + " [image=4]\n"
            "  - My Personal Data [image=8]\n"
            "    + My Bank [image=2]\n"
            "        Account [image=10]\n"
            "  + Web Forms [image=1]\n"
            "    + shop.example [image=6]\n"
            "      + order.html [image=2]\n"
            "        + order [image=2]\n"
            "            email [image=7]\n");
}

// An idle window's tree shows a change that another process made one second after it,
// not before; a second change within that second moves the rebuild on, so both appear
// together in one rebuild, one second after the second.
TEST_F(ExtensionEndToEndTest, ChangesFromAnotherProcessReachAnIdleWindowsTreeASecondLater) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  PipedBrowser browser({"--manual-clock"});
  ASSERT_TRUE(browser.started());
  // On the manual clock the build that the login arms waits for the clock too.
  ASSERT_TRUE(browser.Run(Open("/index.html") + ShowSidePanel() + LogInWithButton() + "advance 0.01\nexpect-tree '" +
                          std::string(kNewDatabaseName) + "/My Personal Data'\n"))
      << browser.output();
  const std::string personal = "'" + std::string(kNewDatabaseName) + "/My Personal Data/";
  ASSERT_EQ(Tkdb({"set", db(), "Userdata/Cards/Visa", "4111"}).status, 0);
  EXPECT_TRUE(browser.Run("advance 0.9\nexpect-no-tree " + personal + "Cards'\nadvance 0.1\nexpect-tree " + personal +
                          "Cards/Visa' 10\n"))
      << browser.output();

  ASSERT_EQ(Tkdb({"set", db(), "Userdata/First/a", "1"}).status, 0);
  EXPECT_TRUE(browser.Run("advance 0.5\n")) << browser.output();
  ASSERT_EQ(Tkdb({"set", db(), "Userdata/Second/b", "2"}).status, 0);
  EXPECT_TRUE(browser.Run("advance 0.9\nexpect-no-tree " + personal + "First'\nexpect-no-tree " + personal +
                          "Second'\nadvance 0.1\nexpect-tree " + personal + "First/a'\nexpect-tree " + personal +
                          "Second/b'\n"))
      << browser.output();
  EXPECT_EQ(browser.Finish(), 0) << browser.output();
}

// Logout from the toolbar of one window empties the panel of every window of the
// process; the next login fills them all again.
TEST_F(ExtensionEndToEndTest, LogoutEmptiesThePanelInEveryWindow) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  std::string script = Open("/index.html") + ShowSidePanel() + Open("/index.html") + ShowSidePanel() +
                       LogInWithButton();
  const std::string name = "'" + std::string(kNewDatabaseName) + "'";
  for (int window : {1, 2})
    script += "window " + std::to_string(window) + "\nexpect-tree '" + kNewDatabaseName + "/Web Forms' 1\n";
  script += "click-button Logout\n";
  for (int window : {1, 2}) {
    script += "window " + std::to_string(window) + "\n" + kPanelLoggedOut + "expect-no-tree " + name + "\n";
  }
  script += LogInWithButton() + "window 1\nexpect-tree " + name + " 0\n";
  Succeed(script);
}

// The side panel's commands, played with the mouse in the tree and checked in the
// database with tkdb. On the manual clock a rebuild (one second after a change that the
// panel did not make itself) would show: it drops the selection (" *").
std::string PanelItem(const std::string& below) {
  return "'" + std::string(kNewDatabaseName) + (below.empty() ? "" : "/" + below) + "'";
}

TEST_F(ExtensionEndToEndTest, SidePanelCommandsWriteTheDatabaseWithoutARebuild) {
  WriteNumberSetting(kDBEnableDisplayValues, 1);
  PipedBrowser browser({"--manual-clock"});
  ASSERT_TRUE(browser.started());
  const std::string personal = "My Personal Data";
  const std::string bank = personal + "/Bank";
  ASSERT_TRUE(browser.Run(Open("/index.html") + ShowSidePanel() + LogInWithButton() + "advance 0.01\nexpect-tree " +
                          PanelItem(personal) + "\n"))
      << browser.output();
  // New Folder, named by editing the label of the item it makes; New Item with a slash.
  EXPECT_TRUE(browser.Run("tree-menu " + PanelItem(personal) + " 'New Folder'\ntree-edit " +
                          PanelItem(personal + "/New Folder") + " Bank\nexpect-tree " + PanelItem(bank) + " 2\n" +
                          "answer 'Create a New Item' OK 'Name:=Card 01/27' 'Value:=4111'\ntree-menu " +
                          PanelItem(bank) + " 'New Item'\nexpect-tree " + PanelItem(bank + "/Card 01-27 - 4111") +
                          " 10\n"))
      << browser.output();
  EXPECT_EQ(StoredValue("Userdata/Bank/Card 01-27"), "4111\n");
  // Edit Item with the values shown: the label follows the new value.
  EXPECT_TRUE(browser.Run("answer 'Create a New Item' OK 'Value:=5500'\ntree-menu " +
                          PanelItem(bank + "/Card 01-27 - 4111") + " 'Edit Item'\nexpect-tree " +
                          PanelItem(bank + "/Card 01-27 - 5500") + " 10\nexpect-no-tree " +
                          PanelItem(bank + "/Card 01-27 - 4111") + "\n"))
      << browser.output();
  EXPECT_EQ(StoredValue("Userdata/Bank/Card 01-27"), "5500\n");
  // Folder Notes twice: one node; then Delete Notes.
  const std::string notes_answer =
      "answer 'Folder Notes' OK 'Enter any important details about this folder =PIN 1234'\n";
  EXPECT_TRUE(browser.Run(notes_answer + "tree-menu " + PanelItem(bank) + " 'Edit Folder Notes'\n" + notes_answer +
                          "tree-menu " + PanelItem(bank) + " 'Edit Folder Notes'\nexpect-tree " +
                          PanelItem(bank + "/Folder Notes") + " 5\nadvance 3\necho notes:\ntree\nexpect-no-dialog\n"))
      << browser.output();
  EXPECT_EQ(StoredValue("Userdata/Bank/~DETAILS~"), "PIN 1234\n");
  const std::string shown = browser.output().substr(browser.output().rfind("notes:\n"));
  EXPECT_NE(shown.find("      Folder Notes [image=5] *\n        Card 01-27 - 5500 [image=10]\n"), std::string::npos)
      << "one notes node, still selected: no rebuild\n" << shown;
  EXPECT_TRUE(browser.Run("tree-menu " + PanelItem(bank + "/Folder Notes") + " 'Delete Notes'\nexpect-no-tree " +
                          PanelItem(bank + "/Folder Notes") + "\n"))
      << browser.output();
  EXPECT_NE(Tkdb({"get", db(), "Userdata/Bank/~DETAILS~"}).status, 0);
  // Rename Database, and the owner line edited as it stands.
  EXPECT_TRUE(browser.Run("tree-menu " + PanelItem("") + " 'Rename Database'\ntree-edit " + PanelItem("") +
                          " Family\nexpect-tree Family 0\n"
                          "tree-edit 'Family/Database Information/Owner: Unknown' 'Owner: Bob'\n"
                          "expect-tree 'Family/Database Information/Owner: Bob' 4\nadvance 3\necho renamed:\ntree all\nexpect-no-dialog\n"))
      << browser.output();
  EXPECT_EQ(Tkdb({"name", db()}).out, "Family\n");
  EXPECT_EQ(Tkdb({"owner", db()}).out, "Bob\n");
  const std::string renamed = browser.output().substr(browser.output().rfind("renamed:\n"));
  // Still selected and open as the user left it: no rebuild.
  EXPECT_NE(renamed.find("- Family [image=0] *\n  - Database Information [image=9]\n      Owner: Bob [image=4]\n"),
            std::string::npos)
      << renamed;
  EXPECT_EQ(browser.Finish(), 0) << browser.output();
}

// Delete asks first; Copy Name, Copy Value and Ctrl+C fill the clipboard; an item drags
// its value out as text, a folder does not drag.
TEST_F(ExtensionEndToEndTest, SidePanelDeletesCopiesAndDrags) {
  ASSERT_EQ(Tkdb({"set", db(), "Userdata/My Bank/Account", "12345"}).status, 0);
  ASSERT_EQ(Tkdb({"set", db(), "Userdata/My Bank/Visa", "4111"}).status, 0);
  const std::string account = PanelItem("My Personal Data/My Bank/Account");
  const std::string visa = PanelItem("My Personal Data/My Bank/Visa");
  Outcome run = RunScript(
      Open("/index.html") + ShowSidePanel() + LogInWithButton() + "expect-tree " + account +
      "\nanswer Confirmation No\ntree-menu " + account + " 'Delete Item'\nexpect-tree " + account + "\n" +
      "tree-menu " + visa + " \"Copy Item's Name to Clipboard\"\nexpect-clipboard Visa\n" +
      "tree-menu " + account + " \"Copy Item's Value to Clipboard\"\nexpect-clipboard 12345\n" +
      "tree-key " + visa + " ctrl+c\nexpect-clipboard 4111\n" +
      "echo drags:\ntree-drag " + account + "\ntree-drag " + PanelItem("My Personal Data/My Bank") + "\n" +
      "answer Confirmation Yes\ntree-menu " + account + " 'Delete Item'\nexpect-no-tree " + account + "\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("drags:\ndropped: \"12345\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("no drag started\n"), std::string::npos) << run.out;
  EXPECT_NE(Tkdb({"get", db(), "Userdata/My Bank/Account"}).status, 0);
  EXPECT_EQ(StoredValue("Userdata/My Bank/Visa"), "4111\n");
}

// Navigate To Site opens a saved form's host as an http address; a label that a page
// planted as another kind of address is never opened.
TEST_F(ExtensionEndToEndTest, NavigateToSiteOpensOnlyAHost) {
  const std::string root = Url("/");
  const std::string host = root.substr(7, root.size() - 8);  // 127.0.0.1:PORT
  ASSERT_EQ(Tkdb({"set", db(), "Webforms/" + host + "/index.html/search/q", "ann"}).status, 0);
  ASSERT_EQ(Tkdb({"set", db(), "Webforms/javascript:alert(1)/x/y", "planted"}).status, 0);
  Succeed(Open("/signup.html") + ShowSidePanel() + LogInWithButton() + "expect-tree " +
          PanelItem("Web Forms/javascript:alert(1)") + "\ntree-menu " + PanelItem("Web Forms/javascript:alert(1)") +
          " 'Navigate To Site'\nexpect-url " + Url("/signup.html") + "\ntree-menu " + PanelItem("Web Forms/" + host) +
          " 'Navigate To Site'\nwait-loaded\nexpect-url " + root + "\n");
}

// A refused login shows a message box over the window: render shows it on top, with the
// window and its page still below it, until an answer queued then takes it.
TEST_F(ExtensionEndToEndTest, RenderShowsTheMessageBoxOpenOverTheWindow) {
  const std::string unusable = (home() / "no such folder" / "MyTKDB.xml").string();
  Outcome run = RunScript(Open("/index.html") + "answer 'Database Login' Login 'File Path:=" + unusable +
                          "' 'Password:=x'\nanswer 'Database Login' Cancel\nclick-button Login\n"
                          "expect-text 'Dialog \"Tavisko Error\"'\necho rendered:\nrender\n"
                          "answer 'Tavisko Error' OK\nexpect-no-dialog\n" + kLoggedOut);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string shown = run.out.substr(run.out.find("rendered:\n") + 10);
  EXPECT_EQ(shown.rfind("Open over the window:\nDialog \"Tavisko Error\"\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("[Button \"OK\" id=1]\nIEFrame \"Tavisko test site - Tavisko Browser\"\n"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Title: \"Tavisko test site\"\nAddress: " + Url("/index.html") + "\n"), std::string::npos)
      << shown;
}

// --- A frame navigated after the page loaded. tkbrowser follows links of the top page
// only, so this test drives a browser window in its own process, where the extension is
// loaded as in any browser, and navigates the frame's own browser as a click on a link
// inside the frame does.

// Counts the DocumentComplete events of a window (its frames' too) by address.
class CompletedLoads final : public ComObject<DWebBrowserEvents2> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (dispid != DISPID_DOCUMENTCOMPLETE || params == nullptr || params->cArgs != 2) return S_OK;
    const VARIANT& url = params->rgvarg[0];
    if (url.vt != (VT_BYREF | VT_VARIANT) || url.pvarVal->vt != VT_BSTR) return S_OK;
    std::lock_guard<std::mutex> lock(mutex_);
    urls_.push_back(Utf16ToUtf8(BstrView(url.pvarVal->bstrVal)));
    changed_.notify_all();
    return S_OK;
  }
  // Waits until `url` has completed `count` times in all.
  bool WaitFor(const std::string& url, int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return std::count(urls_.begin(), urls_.end(), url) >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> urls_;
};


// The browsers of the page's frames, in document order. Runs on the window's thread.
std::vector<ComPtr<IWebBrowser2>> FrameBrowsers(IWebBrowser2* top) {
  std::vector<ComPtr<IWebBrowser2>> frames;
  ComPtr<IDispatch> document_object;
  if (top->get_Document(document_object.Receive()) != S_OK) return frames;
  ComPtr<IHTMLDocument2> document = document_object.As<IHTMLDocument2>();
  ComPtr<IHTMLElementCollection> all;
  if (!document || FAILED(document->get_all(all.Receive())) || !all) return frames;
  LONG length = 0;
  all->get_length(&length);
  for (LONG i = 0; i < length; ++i) {
    VARIANT index, none;
    VariantInit(&index);
    VariantInit(&none);
    index.vt = VT_I4;
    index.lVal = i;
    ComPtr<IDispatch> item;
    if (FAILED(all->item(index, none, item.Receive())) || !item || !item.As<IHTMLFrameElement>()) continue;
    if (ComPtr<IWebBrowser2> frame = item.As<IWebBrowser2>()) frames.push_back(frame);
  }
  return frames;
}

TEST_F(ExtensionEndToEndTest, NavigatingAFrameForgetsTheFormsSoSaveStoresNothing) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  SaveRememberedLogin(db(), kPassword);  // Save logs in without a dialog
  TestModalHandlers dialogs;             // none may open
  const Automation automation;
  BrowserWindow window;
  ASSERT_EQ(OpenBrowserWindow("", &window), S_OK);
  auto loads = MakeComObject<CompletedLoads>();
  {
    ComPtr<IConnectionPointContainer> container = window.browser.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    ASSERT_TRUE(container && SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Receive())));
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(loads.Get()), &cookie), S_OK);
  }
  HWND toolbar = automation.FindControlByClass(window.frame, kToolbarCtrlClass);
  ASSERT_NE(toolbar, nullptr);
  auto save_then_load = [&](const std::string& next, int times) {
    ASSERT_TRUE(automation.ClickToolbarButton(toolbar, kCmdSave));
    // The load is queued behind the save on the window's thread, so the save is over
    // when it completes.
    ASSERT_EQ(NavigateTo(window.browser.Get(), Url(next)), S_OK);
    ASSERT_TRUE(loads->WaitFor(Url(next), times));
  };

  ASSERT_EQ(NavigateTo(window.browser.Get(), Url("/frames.html")), S_OK);
  ASSERT_TRUE(loads->WaitFor(Url("/frames.html"), 1));
  // The navigation frame's link "Main page" loads its page into the main frame.
  std::vector<ComPtr<IWebBrowser2>> frames;
  ASSERT_TRUE(RunOnWindowThread(window.frame, [&] { frames = FrameBrowsers(window.browser.Get()); }));
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(NavigateTo(frames[1].Get(), Url("/frame-main.html")), S_OK);
  ASSERT_TRUE(loads->WaitFor(Url("/frame-main.html"), 2));
  save_then_load("/frames.html", 2);
  EXPECT_EQ(WebformsTree(), "");

  // Loaded again and not navigated inside, the frameset's forms are saved.
  save_then_load("/index.html", 1);
  std::string tree = WebformsTree();
  EXPECT_NE(tree.find("  frame-nav.html\n    quicksearch\n      q (value)\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  frame-main.html\n    feedback\n      email (value)\n"), std::string::npos) << tree;

  // The frames' objects belong to the window's thread.
  RunOnWindowThread(window.frame, [&] { frames.clear(); });
  window.browser->Quit();
  window.browser.Reset();
  EXPECT_EQ(WaitForSingleObject(window.thread, 10000), WAIT_OBJECT_0);
  CloseHandle(window.thread);
}

// --- The Document button and menu: pages saved into the folder the settings name, and
// pages and selections copied to the clipboard, as the user finds them.
class DocumentEndToEndTest : public ExtensionEndToEndTest {
 protected:
  // The folder the first run named in DocSavePath.
  fs::path Docs() const { return home() / "Desktop" / "Tavisko" / "My Web Docs"; }
  std::string Doc(const std::string& name) const { return (Docs() / name).string(); }

  static void DeleteSetting(std::string_view name) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false));
    key.DeleteValue(name);
  }
  static std::optional<std::string> FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A script line that expects the file `path` to hold `text`, quoted for the script.
  static std::string ExpectFile(const std::string& path, const std::string& text) {
    return "expect-file " + QuoteValue(path) + " " + QuoteValue(text) + "\n";
  }
  static std::string ExpectClipboard(const std::string& text) { return "expect-clipboard " + QuoteValue(text) + "\n"; }
  static std::string Menu(const std::string& item) { return "menu " + QuoteValue("Document/" + item) + "\n"; }
};

const std::string kFooter = "\n\n-- Orvane's Tavisko : http://www.orvane.example/\n\n";

// One block per document, the inline frame's after the separator; each text ends with
// the footer, which each "Length:" counts. The file is named after the title: what a
// name cannot hold is dropped from its first 24 characters, and a page without a title
// is "no title".
TEST_F(DocumentEndToEndTest, SavingAsTextWritesABlockPerDocumentNamedAfterTheTitle) {
  const std::string separator =
      "\n------------------------------ HTML Frame Seperation ------------------------------\n";
  struct Case {
    const char* page;
    const char* file;
    std::string text;
  } cases[] = {
      {"/iframe.html", "An inline frame.txt",
       "An inline frame\nLink:  " + Url("/iframe.html") + "\nLength:  134 Characters\n\n"
       "An inline frame\n\nText before the inline frame.\n\nNote\n\nText after the inline frame." + kFooter +
           separator + "Inside the inline frame\nLink:  " + Url("/iframe-inner.html") +
           "\nLength:  103 Characters\n\nText inside the inline frame.\n\nE-mail\n\nDaily Weekly" + kFooter},
      {"/untitled.html", "no title.txt",
       "\nLink:  " + Url("/untitled.html") + "\nLength:  93 Characters\n\n"
       "A page without a title.\n\nIts second line." + kFooter},
      {"/dropped-title.html", "Q&A ab c de fg.txt",
       "Q&A: <a/b> \"c\" d.e? f*g|h\\i:jk\nLink:  " + Url("/dropped-title.html") + "\nLength:  97 Characters\n\n"
       "A title a file name cannot take as it stands." + kFooter},
      {"/empty.html", "Empty page.txt", "Empty page\nLink:  " + Url("/empty.html") + "\nLength:  52 Characters\n\n" + kFooter},
  };
  std::string script;
  for (const Case& c : cases) script += Open(c.page) + Menu("Save Page as Plain Text") + ExpectFile(Doc(c.file), c.text);
  Succeed(script);
  std::vector<std::string> saved;
  for (const fs::directory_entry& entry : fs::directory_iterator(Docs())) saved.push_back(entry.path().filename());
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (Words{"An inline frame.txt", "Empty page.txt", "Q&A ab c de fg.txt", "no title.txt"}));
}

// Each of the six codes, from its menu item and from the Document button when it is
// the stored default; the selection is the two paragraphs' words.
TEST_F(DocumentEndToEndTest, EachDocumentActionReachesItsFileOrTheClipboard) {
  const std::string selection = "select-text 'A page without a title. Its second'\n";
  const std::string page_text = "A page without a title.\r\n\r\nIts second line." + kFooter;
  const std::string page_html = "\n<p>A page without a title.</p>\n<p>Its second line.</p>\n\n\n";
  const std::string header = "\nLink: " + Url("/untitled.html") + "\n\n";
  struct Case {
    int code;
    const char* item;
    std::string check;  // script lines that see the action's result
  } cases[] = {
      {0, "Save Page as Plain Text", "show-file " + QuoteValue(Doc("no title.txt")) + "\n"},
      {1, "Save Page as HTML", "show-file " + QuoteValue(Doc("no title.html")) + "\n"},
      {2, "Copy Page as Plain Text", ExpectClipboard(page_text)},
      {3, "Copy Page as HTML", ExpectClipboard(page_html)},
      {4, "Copy Selection as plain text",
       ExpectClipboard(header + "A page without a title.\n\nIts second" + kFooter)},
      {5, "Copy Selection as HTML",
       ExpectClipboard(header + "<p>A page without a title.</p>\n<p>Its second</p>" + kFooter)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    for (bool from_button : {false, true}) {
      fs::remove_all(Docs());
      fs::create_directory(Docs());
      WriteNumberSetting(kDocDefaultOption, static_cast<DWORD>(c.code));
      Succeed(Open("/untitled.html") + selection + (from_button ? "click-button Document\n" : Menu(c.item)) +
              c.check);
      if (c.code == 1) {
        EXPECT_NE(FileText(Docs() / "no title.html").value_or("").find("<p>Its second line.</p>"), std::string::npos);
      }
    }
  }
}

// A text file that exists is replaced only when the user says Yes to "File Exists"; an
// HTML file is replaced without a question. The saves after a No show that it was
// answered before they ran.
TEST_F(DocumentEndToEndTest, SavingAsTextAsksBeforeReplacingAFileAndHtmlDoesNot) {
  const std::string text_file = Doc("no title.txt"), html_file = Doc("no title.html");
  std::ofstream(text_file) << "old text";
  std::ofstream(html_file) << "old html";
  const std::string question = "The file '" + text_file + "' already exists, overwrite?";
  Succeed(Open("/untitled.html") + Menu("Save Page as Plain Text") + "expect-text " + QuoteValue(question) + "\n" +
          "answer 'File Exists' No\n" + Menu("Save Page as HTML") + "expect-no-dialog\n" +
          "show-file " + QuoteValue(html_file) + "\n" + ExpectFile(text_file, "old text") +
          "answer 'File Exists' Yes\n" + Menu("Save Page as Plain Text") + "expect-no-dialog\n");
  EXPECT_NE(FileText(html_file).value_or("").find("A page without a title."), std::string::npos);
  EXPECT_NE(FileText(text_file).value_or("").find("A page without a title."), std::string::npos);
  // Only the two files: the replacements left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Docs()), fs::directory_iterator()), 2);
}

// With "Always Prompt For Location" on, the two saves ask for the folder and keep the
// one chosen; a cancelled chooser saves nothing; the copies never ask.
TEST_F(DocumentEndToEndTest, AlwaysPromptAsksForTheFolderOfTheTwoSavesOnly) {
  WriteNumberSetting(kDocPromptPathFlag, 1);
  const fs::path chosen = home() / "Chosen";
  fs::create_directory(chosen);
  Succeed(Open("/untitled.html") + "choose-folder " + QuoteValue(chosen.string()) + "\n" +
          Menu("Save Page as Plain Text") + "show-file " + QuoteValue((chosen / "no title.txt").string()) + "\n" +
          "answer 'Browse For Folder' Cancel\n" + Menu("Save Page as HTML") + "expect-no-dialog\n" +
          Menu("Copy Page as HTML") + ExpectClipboard("\n<p>A page without a title.</p>\n<p>Its second line.</p>\n\n\n") +
          "expect-no-dialog\n");
  EXPECT_EQ(ReadSetting(kDocSavePath).text(), chosen.string());
  EXPECT_FALSE(fs::exists(chosen / "no title.html"));
  EXPECT_TRUE(fs::is_empty(Docs()));
}

// No folder set: the page goes to "My Web Docs" on the desktop, never to the root of the
// file system; when that folder is missing as well the user is asked, and a cancel
// saves nothing.
TEST_F(DocumentEndToEndTest, WithoutASaveFolderPagesGoToTheDataFolderOrWhereTheUserSays) {
  WriteTextSetting(kDocSavePath, "");
  Succeed(Open("/untitled.html") + Menu("Save Page as Plain Text") + "show-file " + QuoteValue(Doc("no title.txt")) +
          "\n");
  EXPECT_FALSE(fs::exists("/no title.txt"));
  EXPECT_EQ(ReadSetting(kDocSavePath).text(), "");

  fs::remove_all(Docs());
  const fs::path chosen = home() / "Chosen";
  fs::create_directory(chosen);
  Succeed(Open("/untitled.html") + "answer 'Browse For Folder' Cancel\n" + Menu("Save Page as HTML") +
          "expect-no-dialog\nchoose-folder " + QuoteValue(chosen.string()) + "\n" + Menu("Save Page as Plain Text") +
          "show-file " + QuoteValue((chosen / "no title.txt").string()) + "\n");
  EXPECT_EQ(ReadSetting(kDocSavePath).text(), chosen.string());
  EXPECT_FALSE(fs::exists(chosen / "no title.html"));
}

// The selection's line breaks are doubled (a blank line stays one blank line); with
// formatting on, the title, the address and the footer stand around it; nothing
// selected is "No text selection found.".
TEST_F(DocumentEndToEndTest, CopiedSelectionsDoubleTheirLineBreaksAndCarryTheHeaderWhenFormatted) {
  const std::string header = "Selection\nLink: " + Url("/selection.html") + "\n\n";
  struct Case {
    const char* what;
    DWORD formatting;
    const char* item;
    std::string selection;
    std::string copied;
  } cases[] = {
      {"two paragraphs", 0, "Copy Selection as plain text", "bold words and italic ones. The second",
       "bold words and italic ones.\n\nThe second"},
      {"list items", 0, "Copy Selection as plain text", "One Two Three", "One\n\nTwo\n\nThree"},
      {"formatted", 1, "Copy Selection as plain text", "One Two", header + "One\n\nTwo" + kFooter},
      {"formatted HTML", 1, "Copy Selection as HTML", "The second paragraph follows it. One",
       header + "<p id=\"second\">The second paragraph follows it.</p>\n<ul id=\"list\">\n<li>One</li></ul>" + kFooter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNumberSetting(kDocEnableFormatting, c.formatting);
    Succeed(Open("/selection.html") + "select-text " + QuoteValue(c.selection) + "\n" + Menu(c.item) +
            ExpectClipboard(c.copied));
  }
  Succeed(Open("/selection.html") + Menu("Copy Selection as HTML") +
          "expect-text 'Dialog \"Tavisko!\"'\nexpect-text 'No text selection found.'\nanswer 'Tavisko!' OK\n"
          "expect-no-dialog\n");
}

// While a window's page has not answered yet, its document is empty: copying it
// replaces what the clipboard held with the footer alone as text, and with empty text
// as HTML.
TEST_F(DocumentEndToEndTest, CopyingAPageThatHasNotArrivedCopiesItsEmptyBody) {
  TestHttpServer slow;
  TestResponse held;
  held.content_type = "text/html";
  held.pace = TestResponse::Pace::kHold;
  slow.Serve("/held.html", held);
  const std::pair<const char*, std::string> cases[] = {{"Copy Page as Plain Text", kFooter},
                                                       {"Copy Page as HTML", ""}};
  for (const auto& [item, copied] : cases) {
    SCOPED_TRACE(item);
    Succeed(Open("/untitled.html") + Menu("Copy Page as Plain Text") + "expect-no-dialog\nopen " +
            slow.Url("/held.html") + "\n" + Menu(item) + ExpectClipboard(copied));
  }
}

// The Document menu checks the prompt flag and the default action as stored, storing 1
// and 5 when they are missing; its items toggle the flag and set the save folder. The
// button, with no default stored, saves the page as text.
TEST_F(DocumentEndToEndTest, DocumentMenuShowsAndChangesTheStoredSettings) {
  PipedBrowser browser;
  ASSERT_TRUE(browser.started());
  ASSERT_TRUE(browser.Run(Open("/untitled.html"))) << browser.output();
  DeleteSetting(kDocPromptPathFlag);
  DeleteSetting(kDocDefaultOption);
  size_t shown = browser.output().size();
  ASSERT_TRUE(browser.Run("show-menu Document\nexpect-no-dialog\n")) << browser.output();
  EXPECT_NE(browser.output().find("[x] Copy Selection as HTML\n---\n[x] Always Prompt For Location\n", shown),
            std::string::npos)
      << browser.output();
  EXPECT_EQ(ReadSetting(kDocPromptPathFlag).number(), 1u);
  EXPECT_EQ(ReadSetting(kDocDefaultOption).number(), 5u);

  const fs::path chosen = home() / "Chosen";
  fs::create_directory(chosen);
  ASSERT_TRUE(browser.Run(Menu("Always Prompt For Location") + "choose-folder " + QuoteValue(chosen.string()) + "\n" +
                          Menu("Set Save Location...") + "expect-no-dialog\n"))
      << browser.output();
  EXPECT_EQ(ReadSetting(kDocPromptPathFlag).number(), 0u);
  EXPECT_EQ(ReadSetting(kDocSavePath).text(), chosen.string());
  shown = browser.output().size();
  ASSERT_TRUE(browser.Run("show-menu Document\nexpect-no-dialog\n")) << browser.output();
  EXPECT_NE(browser.output().find("\nAlways Prompt For Location\n", shown), std::string::npos) << browser.output();

  DeleteSetting(kDocDefaultOption);
  ASSERT_TRUE(browser.Run("click-button Document\nshow-file " + QuoteValue((chosen / "no title.txt").string()) + "\n"))
      << browser.output();
  EXPECT_EQ(browser.Finish(), 0) << browser.output();
}

// --- The Window button and menu on every browser window of the process, with a second
// browser process beside it whose windows the requests never reach.
class WindowControlEndToEndTest : public ExtensionEndToEndTest {
 protected:
  // The places and states of the windows as tkbrowser's windows lists them, in its
  // order: "10,10 600x500", with " minimised" when it is.
  static std::vector<std::string> Placements(const std::string& listing) {
    static const std::regex line(R"( at (-?\d+,-?\d+ \d+x\d+(?: minimised)?)\n)");
    std::vector<std::string> found;
    for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it)
      found.push_back((*it)[1]);
    return found;
  }
  // The output of the last "windows" that `script` ran.
  std::string LastListing(const std::string& script) {
    Outcome run = RunScript(script + "echo windows:\nwindows\n");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out.substr(run.out.rfind("windows:\n"));
  }
  std::string Windows(int count) const {
    std::string script;
    for (int i = 0; i < count; ++i) script += Open(i % 2 ? "/index.html" : "/empty.html");
    return script;
  }
};

// Five windows, all minimised first: the cascade restores them and lays them out from
// the screen's corner in steps of 25, each 600 by 500, while the other process's
// window stays where it was.
TEST_F(WindowControlEndToEndTest, TileRestoresAndCascadesEveryWindowOfTheProcess) {
  PipedBrowser other;
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.Run(Open("/index.html"))) << other.output();
  const std::string listing = LastListing(Windows(5) + "menu 'Window/Minimize all Browser Windows'\n" +
                                          "menu 'Window/Tile all Browser Windows'\n");
  std::vector<std::string> placed = Placements(listing);
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (Words{"10,10 600x500", "110,110 600x500", "35,35 600x500", "60,60 600x500", "85,85 600x500"}))
      << listing;
  const size_t before = other.output().size();
  ASSERT_TRUE(other.Run("windows\nexpect-windows 1\n")) << other.output();
  EXPECT_EQ(Placements(other.output().substr(before)), Words{"0,0 800x600"}) << other.output();
  EXPECT_EQ(other.Finish(), 0);
}

// Minimise reaches every window; "Close all" closes them all, the one it was chosen in
// too; BrowserDefaultAction 32 on the Window button closes all but the clicked one's.
// The other process keeps its windows.
TEST_F(WindowControlEndToEndTest, MinimiseAndCloseReachEveryWindowOfTheProcess) {
  PipedBrowser other;
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.Run(Open("/index.html") + Open("/empty.html"))) << other.output();

  const std::string minimised = LastListing(Windows(3) + "menu 'Window/Minimize all Browser Windows'\n");
  EXPECT_EQ(Placements(minimised), Words(3, "0,0 800x600 minimised")) << minimised;
  Succeed(Windows(3) + "menu 'Window/Close all Browser Windows'\nexpect-windows 0\n");
  WriteNumberSetting(kBrowserDefaultAction, 32);
  const std::string kept = LastListing(Windows(3) + "window 2\nclick-button Window\nexpect-windows 1\n");
  EXPECT_NE(kept.find(Url("/index.html") + " at "), std::string::npos) << kept;

  ASSERT_TRUE(other.Run("expect-windows 2\n")) << other.output();
  EXPECT_EQ(other.Finish(), 0);
}

// "Show Browser User Interfaces" brings back the four bars and resizing in every window;
// the Window button does it as well when BrowserDefaultAction cannot be read, and does
// nothing for a value that names no operation.
TEST_F(WindowControlEndToEndTest, ShowInterfacesBringsBackTheBarsOfEveryWindow) {
  const std::string hidden = "expect-text 'Tavisko Browser\" not resizable'\n";
  const std::string shown = "expect-text '[Edit id=40963'\nexpect-text 'Status: Done'\n";
  const std::string bare = Open("/index.html") + "bars off\n" + Open("/empty.html") + "bars off\n";
  Succeed(bare + "menu 'Window/Show Browser User Interfaces'\n" + shown + "window 1\n" + shown);
  WriteNumberSetting(kBrowserDefaultAction, 3);
  Succeed(bare + "click-button Window\nexpect-no-dialog\nwindow 1\n" + hidden);
  RegistryKey key;
  ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, false));
  key.DeleteValue(kBrowserDefaultAction);
  Succeed(bare + "click-button Window\nwindow 1\n" + shown);
}

// Help opens the support page on the maker's site.
TEST_F(WindowControlEndToEndTest, HelpOpensTheSupportPage) {
  Outcome run = RunScript(Open("/index.html") + "click-button Help\necho opened:\nopened\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("opened:\nhttp://www.orvane.example/tavisko/support.html\n"), std::string::npos) << run.out;
}

// --- The create-database wizard as a user meets it: at the end of the first run, and
// from the Login button's menu, the login dialog and the side panel. Every page is
// answered by its labels; a page that refuses an entry stays open for the next answer.

// The next wizard page is answered with `button` after typing or checking `fields`.
std::string Page(const std::string& button, const Words& fields = {}) {
  std::string line = "answer 'Create Database Wizard' '" + button + "'";
  for (const std::string& field : fields) line += " '" + field + "'";
  return line + "\n";
}
// The pages before the Options page, the Location page keeping what it proposes.
std::string NameAndPassword(const std::string& owner = "Ann Lee", const std::string& password = "wizard pw") {
  return Page("Next", {"Your Name:=" + owner}) + Page("Next", {"Your Password:=" + password});
}
// The Options page's boxes.
std::string Options(bool add_common, bool add_examples, const std::string& button = "Next") {
  return Page(button, {std::string("Add some commonly used information to my new database now.=") +
                           (add_common ? "on" : "off"),
                       std::string("Add some example information I can edit later.=") + (add_examples ? "on" : "off")});
}
constexpr char kCreateFromMenu[] = "menu 'Login/Create New Database'\n";

class WizardEndToEndTest : public ExtensionEndToEndTest {
 protected:
  fs::path Desktop() const { return home() / "Desktop"; }
  std::string DesktopDb() const { return (Desktop() / "Tavisko" / "MyTKDB.xml").string(); }
  // tkdb's view of the database at `path`: "info" less its times, then "tree".
  std::string Contents(const std::string& path, const std::string& password = "wizard pw") {
    Outcome info = RunProgram(TKDB_PROGRAM, {"info", path}, password + "\n");
    Outcome tree = RunProgram(TKDB_PROGRAM, {"tree", path}, password + "\n");
    if (info.status != 0 || tree.status != 0) return "no database: " + info.err;
    std::string kept;
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("Last")) kept += line + "\n";
    }
    return kept + tree.out;
  }
  std::string Value(const std::string& path, const std::string& key, const std::string& password = "wizard pw") {
    Outcome got = RunProgram(TKDB_PROGRAM, {"get", path, key}, password + "\n");
    return got.status == 0 ? got.out : "<" + got.err + ">";
  }
};

class FreshHomeWizardTest : public WizardEndToEndTest {
 protected:
  FreshHomeWizardTest() { fresh_home_ = true; }
};

// A new user's first window ends in the wizard, which proposes "MyTKDB.xml" in the
// desktop's "Tavisko" folder (a desktop the home did not have); with both boxes checked
// only what was entered is written (the phone with both its boxes, the second card
// without its expiration); the window is logged in to the new database, and the
// password reaches neither the output nor the registry in the clear.
TEST_F(FreshHomeWizardTest, TheFirstWindowEndsInTheWizard) {
  ASSERT_FALSE(fs::exists(Desktop()));
  PipedBrowser browser;
  ASSERT_TRUE(browser.started());
  const std::string script =
      NameAndPassword() + Page("Next") + Options(true, true) +
      Page("Next", {"Home Address Line #1:=1 Elm Row", "City:=Oslo", "Phone Number:=22",
                    "Phone Number:#2=123 456", "E-mail Address:=ann@example.org"}) +
      Page("Next", {"Debit Card Number:=4589 34XX", "Expiration Date:=01/29", "Credit Card Number:=5500 XXXX"}) +
      Page("Finish") + Open("/index.html") + "wait-ready\nexpect-no-dialog\n" + kLoggedIn;
  ASSERT_TRUE(browser.Run(script)) << browser.output();
  EXPECT_EQ(Contents(DesktopDb()),
            "Name: My Database\nOwner: Ann Lee\n"
            "My Adresses\n  Home\n    Address Line #1 (value)\n    City (value)\n    E-Mail (default) (value)\n"
            "    Phone (area code) (value)\n"
            "My Bank\n  Debit Card\n    CC# (value)\n    ~DETAILS~ (value)\n  Credit Card\n    CC# (value)\n");
  EXPECT_EQ(Value(DesktopDb(), "Userdata/My Adresses/Home/Phone (area code)"), "(22) 123 456\n");
  EXPECT_EQ(Value(DesktopDb(), "Userdata/My Bank/Debit Card/~DETAILS~"), "The exiration date is: 01/29\n");
  EXPECT_EQ(ReadRememberedPath(), DesktopDb());
  EXPECT_EQ(ReadRememberedPassword(), "wizard pw");
  RegistryKey key;
  ASSERT_TRUE(key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadOnly, false));
  RegistryValue stored{std::string(kDBLastDBPassword)};
  ASSERT_TRUE(key.Read(stored));
  EXPECT_EQ(stored.text().size(), 32u) << "enciphered: 16 hexadecimal digits per 8 bytes";
  EXPECT_EQ(browser.Finish(), 0);
  // The script's own lines aside, nothing the browser printed holds the password.
  std::string printed;
  std::istringstream lines(browser.output());
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("queued: ")) printed += line + "\n";
  }
  EXPECT_EQ(printed.find("wizard pw"), std::string::npos) << printed;
}

// What each choice of the Options page writes, from the Login button's menus (logged in,
// Create New Database logs out first): the examples alone, nothing for the details left
// empty, no phone without its number and no card note without the card.
TEST_F(WizardEndToEndTest, TheChoicesDecideTheStarterData) {
  const std::string examples =
      "Name: My Database\nOwner: Ann Lee\n"
      "My Adresses\n  Home\n    Address Line #1 (value)\n    City (value)\n    E-Mail (default) (value)\n"
      "    Zip Code (value)\n    Phone (area code) (value)\n"
      "My Bank\n  Debit Card\n    CC# (value)\n    ~DETAILS~ (value)\n  Credit Card\n    CC# (value)\n"
      "    ~DETAILS~ (value)\n";
  const std::string nothing = "Name: My Database\nOwner: Ann Lee\n";
  const struct {
    const char* what;
    std::string pages;  // after the Location page
    std::string contents;
  } cases[] = {
      {"examples only", Options(false, true) + Page("Finish"), examples},
      {"details all empty", Options(true, false) + Page("Next") + Page("Next") + Page("Finish"), nothing},
      {"half a phone, a card's expiration alone",
       Options(true, false) + Page("Next", {"Phone Number:=22"}) + Page("Next", {"Expiration Date:=01/29"}) +
           Page("Finish"),
       nothing},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (home() / ("case-" + std::to_string(++made) + ".xml")).string();
    Succeed(Open("/index.html") + LogInWithButton() + NameAndPassword() +
            Page("Next", {"Database Path:=" + path}) + c.pages + "menu 'Logout/Create New Database'\n" + kLoggedIn);
    EXPECT_EQ(Contents(path), c.contents);
  }
  EXPECT_EQ(Value((home() / "case-1.xml").string(), "Userdata/My Bank/Credit Card/~DETAILS~"),
            "The exiration date is: 10/2006\n");
}

// Back walks the pages: Options back to the Location page, which shows its proposal
// again (the path typed before is dropped), Finish back to Options without details and
// to Address with them, Address back to Options; what was typed on Address and Cards
// survives and is written.
TEST_F(WizardEndToEndTest, BackWalksThePagesAndKeepsWhatWasTyped) {
  const std::string typed = (home() / "typed.xml").string();
  Succeed(Open("/index.html") + NameAndPassword() + Page("Next", {"Database Path:=" + typed}) + Page("Back") +
          Page("Next") + Options(false, false, "Finish") + Page("Back") + Options(true, false) +
          Page("Next", {"City:=Oslo"}) + Page("Next", {"Debit Card Number:=4589"}) + Page("Back") + Page("Back") +
          Page("Next", {"Add some commonly used information to my new database now.=on"}) + Page("Next") +
          Page("Next", {"Credit Card Number:=5500"}) + Page("Back") + Page("Next") + Page("Next") + Page("Finish") +
          kCreateFromMenu + kLoggedIn + "expect-no-dialog\n");
  EXPECT_FALSE(fs::exists(typed));
  EXPECT_EQ(Contents(DesktopDb()), "Name: My Database\nOwner: Ann Lee\nMy Adresses\n  Home\n    City (value)\n"
                                   "My Bank\n  Debit Card\n    CC# (value)\n  Credit Card\n    CC# (value)\n");
  EXPECT_EQ(ReadRememberedPath(), DesktopDb());
}

// The Location page makes a missing folder one level deep and refuses two, and stays
// open for another path.
TEST_F(WizardEndToEndTest, TheLocationPageMakesOneMissingFolderAndRefusesTwo) {
  const std::string two_deep = (home() / "A" / "B" / "db.xml").string();
  const std::string one_deep = (home() / "A" / "db.xml").string();
  Succeed(Open("/index.html") + NameAndPassword() + Page("Next", {"Database Path:=" + two_deep}) +
          "answer 'Invalid Input' OK\n" + Page("Next", {"Database Path:=" + one_deep}) +
          Options(false, false, "Finish") + Page("Finish") + kCreateFromMenu + kLoggedIn);
  EXPECT_FALSE(fs::exists(home() / "A" / "B"));
  EXPECT_EQ(Contents(one_deep), "Name: My Database\nOwner: Ann Lee\n");
}

// A database at the location: No keeps the page; Yes and then Cancel leaves the file as
// it was; Yes and Finish keeps it whole in "Backups", says where, and opens the new
// one.
TEST_F(WizardEndToEndTest, AReplacedDatabaseIsKeptUntilFinishAndThenInBackups) {
  ASSERT_EQ(Tkdb({"set", db(), "Userdata/Kept", "yes"}).status, 0);
  const std::string old_contents = Contents(db(), kPassword);
  const std::string to_location = Open("/index.html") + NameAndPassword() + Page("Next", {"Database Path:=" + db()});
  Succeed(to_location + "answer 'Database Exists' No\n" + Page("Cancel") + kCreateFromMenu + kLoggedOut);
  Succeed(to_location + "answer 'Database Exists' Yes\n" + Page("Cancel") + kCreateFromMenu + kLoggedOut);
  EXPECT_EQ(Contents(db(), kPassword), old_contents);
  EXPECT_FALSE(fs::exists(home() / "Backups"));

  Outcome run = RunScript(to_location + "answer 'Database Exists' Yes\n" + Options(false, false, "Finish") +
                          Page("Finish") + "answer 'Database Exists' OK\n" + kCreateFromMenu + kLoggedIn);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<fs::path> backups;
  for (const auto& entry : fs::directory_iterator(home() / "Backups")) backups.push_back(entry.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(Contents(backups[0].string(), kPassword), old_contents);
  EXPECT_EQ(Contents(db()), "Name: My Database\nOwner: Ann Lee\n");
}

// A database that another browser process has open is not replaced: the user is told
// (the error answered), and nothing moves.
TEST_F(WizardEndToEndTest, ADatabaseInUseByAnotherBrowserIsNotReplaced) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  PipedBrowser other;
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.Run(Open("/signup.html") + LogInWithButton())) << other.output();
  const std::string old_contents = Contents(db(), kPassword);
  Outcome run = RunScript(Open("/index.html") + NameAndPassword() + Page("Next", {"Database Path:=" + db()}) +
                          "answer 'Database Exists' Yes\n" + Options(false, false, "Finish") + Page("Finish") +
                          "answer 'Tavisko Error' OK\n" + kCreateFromMenu + kLoggedOut);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(home() / "Backups"));
  EXPECT_EQ(other.Finish(), 0);
  EXPECT_EQ(Contents(db(), kPassword), old_contents);
}

// The login dialog's "Database Wizard" opens the Open Database page on the dialog's
// path: Open takes an existing file into the dialog, a missing one is refused, and
// Create New Database makes one and logs in; the dialog stays open each time.
TEST_F(WizardEndToEndTest, TheLoginDialogsWizardOpensOrCreatesADatabase) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  const std::string other = (home() / "other.xml").string();
  ASSERT_EQ(RunProgram(TKDB_PROGRAM, {"create", other}, "other pw\n").status, 0);
  const std::string created = (home() / "created.xml").string();
  const std::string wizard_button = "answer 'Database Login' 'Database Wizard'\n";
  const struct {
    const char* what;
    std::string remembered;  // the path the dialog opens with
    std::string script;      // after the button was pressed
    std::string remembered_after;
    const char* toolbar;
  } cases[] = {
      {"open", db(),
       Page("Open", {"Open Database:=" + other}) + "answer 'Database Login' Login 'Password:=other pw'\n", other,
       kLoggedIn},
      {"missing", db(),
       Page("Open", {"Open Database:=" + (home() / "missing.xml").string()}) + "answer 'Invalid Input' OK\n" +
           Page("Cancel") + "answer 'Database Login' Cancel\n",
       db(), kLoggedOut},
      {"create", created,
       Page("Create New Database") + NameAndPassword() + Page("Next") + Options(false, false, "Finish") +
           Page("Finish") + "answer 'Database Login' Cancel\n",
       created, kLoggedIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetLogin();
    SaveRememberedLogin(c.remembered, "");
    Succeed(Open("/index.html") + wizard_button + c.script + "click-button Login\nexpect-no-dialog\n" + c.toolbar);
    EXPECT_EQ(ReadRememberedPath(), c.remembered_after);
  }
  EXPECT_EQ(Contents(created), "Name: My Database\nOwner: Ann Lee\n");
}

// The side panel's "Create New Database", from its logged-out line and from the
// database node (which logs out first): the wizard makes the database and the panel
// shows it.
TEST_F(WizardEndToEndTest, TheSidePanelCreatesADatabaseAndShowsIt) {
  WriteNumberSetting(kDBPersistLoginInfo, 1);
  const std::string first = (home() / "first.xml").string(), second = (home() / "second.xml").string();
  const std::string bank = "'My Database/My Personal Data/My Bank'";
  Succeed(Open("/index.html") + ShowSidePanel() + kPanelLoggedOut + NameAndPassword() +
          Page("Next", {"Database Path:=" + first}) + Options(false, true) + Page("Finish") +
          "tree-menu 'Currently not logged in to a database.' 'Create New Database'\n" + kLoggedIn +
          "expect-tree " + bank + "\n" + NameAndPassword("Bo", "second pw") +
          Page("Next", {"Database Path:=" + second}) + Options(false, false, "Finish") + Page("Finish") +
          "tree-menu 'My Database' 'Create New Database'\n" + kLoggedIn + "expect-no-tree " + bank +
          "\nexpect-tree 'My Database/My Personal Data'\n");
  EXPECT_EQ(Value(first, "Userdata/My Bank/Debit Card/CC#"), "1234 XXXX XXXX XXXX\n");
  EXPECT_EQ(Contents(second, "second pw"), "Name: My Database\nOwner: Bo\n");
  EXPECT_EQ(ReadRememberedPath(), second);
  EXPECT_EQ(ReadRememberedPassword(), "second pw");
}

// --- The first run as a user meets it: a fresh home where the extension is registered
// and there is no desktop folder, browser windows in tkbrowser processes on the manual
// clock, so that a window closes before its first-run timer is due when the test says so.
class FirstRunEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { server_ = std::make_unique<SiteServer>(TEST_SITE); }

  static void Register(const TestHome& home) {
    Outcome registered = RunProgram(TKREGSVR_PROGRAM, {TAVISKO_MODULE});
    ASSERT_EQ(registered.status, 0) << registered.err;
  }
  // The commands of one tkbrowser run, in a script file of their own, as arguments.
  static Words ScriptArgs(const TestHome& home, const std::string& script) {
    static int written = 0;
    const fs::path file = fs::path(home.path()) / ("first-run-" + std::to_string(++written) + ".script");
    std::ofstream(file) << script;
    return {"--manual-clock", "--script", file.string()};
  }

  std::string Open() const { return "open " + server_->Url("/index.html") + "\nwait-loaded\n"; }
  // A second on, the current window's first-run timer has run: it ends by showing the
  // toolbar band, which is hidden first so that showing it can be seen.
  static std::string AwaitFirstRunTimer() {
    return "hide-bar " + GuidToString(CLSID_TBARTavisko) + "\nadvance 1\n" + kLoggedOut;
  }

  // The desktop, the data folders on it and every first-run setting are there.
  static void ExpectFirstRunDone(const TestHome& home) {
    const fs::path data_folder = fs::path(home.path()) / "Desktop" / "Tavisko";
    for (const char* folder : {"My Web Docs", "My Web Content/Images", "My Web Content/Audio", "My Web Content/Video"}) {
      EXPECT_TRUE(fs::is_directory(data_folder / folder)) << folder;
    }
    ExpectFirstRunSettings(data_folder.string());
  }

  std::unique_ptr<SiteServer> server_;
};

// The first window closes at once, before its first-run timer, after the toolbar band
// has made the settings key; the window after it runs the first run, whether it is in
// the next process or was opened beside the first in the same one.
TEST_F(FirstRunEndToEndTest, AWindowClosedAtOnceLeavesTheFirstRunToTheNextWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> runs;  // one tkbrowser process each, one after the other
  } cases[] = {
      {"the next process", {Open(), kCancelWizard + Open() + AwaitFirstRunTimer()}},
      {"a second window", {kCancelWizard + Open() + Open() + "close 1\n" + AwaitFirstRunTimer()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHome home;
    Register(home);
    ASSERT_FALSE(fs::exists(fs::path(home.path()) / "Desktop"));
    for (const std::string& script : c.runs) {
      Outcome run = RunProgram(TKBROWSER_PROGRAM, ScriptArgs(home, script));
      ASSERT_EQ(run.status, 0) << run.err;
    }
    ExpectFirstRunDone(home);
  }
}

// wait-ready returns once the first run has finished and the toolbar is shown, while the
// window stays open; on the manual clock, where the first run waits for advance, it
// fails after its wait, saying why.
TEST_F(FirstRunEndToEndTest, WaitReadyWaitsForTheFirstRunInAFreshHome) {
  {
    TestHome home;
    Register(home);
    PipedBrowser browser;
    ASSERT_TRUE(browser.started());
    EXPECT_TRUE(browser.Run(kCancelWizard + Open() + "wait-ready\nexpect-no-dialog\n" + kLoggedOut))
        << browser.output();
    ExpectFirstRunDone(home);
    EXPECT_EQ(browser.Finish(), 0);
  }
  TestHome home;
  Register(home);
  Outcome run = RunProgram(TKBROWSER_PROGRAM, ScriptArgs(home, Open() + "wait-ready\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(":3: the extension's first run has not finished within 10 s (on the manual clock it runs "
                         "once advance has moved it on)"),
            std::string::npos)
      << run.err;
}

// Two browsers start at once in a fresh home: both windows' first-run timers run, and
// the first run is complete after them. Only the window that ran it opens the wizard:
// the other browser's answer for it stays unused, which fails that run.
TEST_F(FirstRunEndToEndTest, TwoBrowsersStartingAtOnceBothFindTheFirstRunDone) {
  TestHome home;
  Register(home);
  const std::string script = kCancelWizard + Open() + AwaitFirstRunTimer();
  Child first(TKBROWSER_PROGRAM, ScriptArgs(home, script), "");
  Child second(TKBROWSER_PROGRAM, ScriptArgs(home, script), "");
  int wizards = 0;
  for (Child* browser : {&first, &second}) {
    Outcome run = browser->Wait();
    if (run.status == 0) {
      ++wizards;
    } else {
      EXPECT_NE(run.err.find("answer \"Create Database Wizard\" with \"Cancel\" was never used"), std::string::npos)
          << run.err;
    }
  }
  EXPECT_EQ(wizards, 1);
  ExpectFirstRunDone(home);
}

// ---- The content walk ----

// The Content button's walks of the media site (testdata/site/media, and small pages a
// test writes for itself), with every file type saved below the test's home, so that
// what a walk loaded and saved is seen in the site's request log and in the folders.
class ContentWalkTest : public ExtensionEndToEndTest {
 protected:
  void SetUp() override {
    ExtensionEndToEndTest::SetUp();
    for (const char* type : {"images", "audio", "video"}) fs::create_directories(saved() / type);
    WriteTextSetting(kImageSavePath, (saved() / "images").string());
    WriteTextSetting(kAudioSavePath, (saved() / "audio").string());
    WriteTextSetting(kVideoSavePath, (saved() / "video").string());
    WriteNumberSetting(kContentSizeMin, 0);
    WriteNumberSetting(kContentFollowImageLinksOnly, 0);
    WriteNumberSetting(kContentPromptPath, 0);
    WriteNumberSetting(kContentSaveSubFolders, 0);
    WriteNumberSetting(kContentRestrictToSameDomain, 0);
    fs::create_directories(pages());
  }

  fs::path saved() const { return home() / "saved"; }
  // Pages a test writes, served by a server of their own (PageServer).
  fs::path pages() const { return home() / "pages"; }
  SiteServer& PageServer() {
    if (!page_server_) page_server_ = std::make_unique<SiteServer>(pages().string());
    return *page_server_;
  }
  void WritePage(const std::string& name, const std::string& body) const {
    std::ofstream(pages() / name) << "<html><head><title>" << name << "</title></head><body>" << body
                                  << "</body></html>\n";
  }

  // Every file below the saved folder, as "images/red.png 69", in name order.
  std::vector<std::string> Saved() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(saved())) {
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      found.push_back(fs::relative(entry.path(), saved()).string() + " " + std::to_string(entry.file_size()));
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The targets `server` was asked for with `method` whose path ends in `suffix`.
  static std::vector<std::string> Asked(const SiteServer& server, const std::string& method, const std::string& suffix) {
    std::vector<std::string> targets;
    for (const SiteRequest& request : server.requests()) {
      if (request.method == method && request.target.ends_with(suffix)) targets.push_back(request.target);
    }
    return targets;
  }

  // Opens `url`, forgets what its load asked the servers, runs the walk that `start`
  // starts (a click or a menu item) and waits for its end.
  void Walk(const std::string& url, const std::string& start = "click-button Content\n",
            const std::string& before = "") {
    PipedBrowser browser;
    ASSERT_TRUE(browser.started());
    ASSERT_TRUE(browser.Run("open " + url + "\nwait-loaded\n" + kIdle)) << browser.output();
    server_->ClearRequests();
    if (page_server_) page_server_->ClearRequests();
    ASSERT_TRUE(browser.Run(before + start + "wait-content\n" + kIdle + "expect-no-dialog\n")) << browser.output();
    EXPECT_EQ(browser.Finish(), 0) << browser.output();
  }

  // The Content button released, with its normal picture.
  static constexpr char kIdle[] = "expect-text '[Content v] image=11'\n";

  std::unique_ptr<SiteServer> page_server_;
};

// Depth codes from the menu: one page loads no page; two pages load the start page's
// links in order (a page linked twice loads twice); three pages visit the links that
// wrap pictures first. Links to files are media, a name without extension and a
// six-character extension are not, and JPG counts as jpg.
TEST_F(ContentWalkTest, WalksLevelByLevelToTheChosenDepth) {
  const std::vector<std::string> level1 = {"audio/chime.wav 108", "audio/tone.mp3 114", "images/photo.JPG 634",
                                           "images/red.png 69", "video/clip.mpg 16"};
  std::vector<std::string> level2 = level1;
  level2.insert(level2.end(), {"images/large.png 9718", "images/pixel.jpg 633"});
  std::sort(level2.begin(), level2.end());
  std::vector<std::string> level3 = level2;
  level3.push_back("video/movie.avi 100");
  struct Case {
    const char* item;
    std::vector<std::string> pages;
    std::vector<std::string> saved;
  } cases[] = {
      {"Search This Page", {}, level1},
      {"Search Two Pages", {"/media/level2.html", "/media/level2.html"}, level2},
      {"Search Three Pages",
       {"/media/level2.html", "/media/level2.html", "/media/gallery.html", "/media/gallery.html",
        "/media/level3.html", "/media/level3.html"},
       level3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    fs::remove_all(saved());
    for (const char* type : {"images", "audio", "video"}) fs::create_directories(saved() / type);
    Walk(Url("/media/level1.html"), "menu 'Content/" + std::string(c.item) + "'\n");
    EXPECT_EQ(Asked(*server_, "GET", ".html"), c.pages);
    EXPECT_EQ(Saved(), c.saved);
  }
  // With only the links around pictures followed, level2's walk goes on to the gallery
  // alone.
  WriteNumberSetting(kContentFollowImageLinksOnly, 1);
  WriteNumberSetting(kContentWalkDepth, 2);
  Walk(Url("/media/level2.html"));
  EXPECT_EQ(Asked(*server_, "GET", ".html"), std::vector<std::string>{"/media/gallery.html"});
}

// ContentWalkMax 50: the page list stops at 51 pages, and links after that are not
// looked at, not even for files.
TEST_F(ContentWalkTest, ThePageListStopsAtItsLimit) {
  std::string links;
  for (int i = 0; i < 60; ++i) links += "<a href='empty.html?n=" + std::to_string(i) + "'>page</a>\n";
  links += "<a href='" + Url("/media/images/red.png") + "'>a file after the limit</a>";
  WritePage("many.html", links);
  std::ofstream(pages() / "empty.html") << "<html><body></body></html>";
  WriteNumberSetting(kContentWalkMax, 50);
  WriteNumberSetting(kContentWalkDepth, 2);
  Walk(PageServer().Url("/many.html"));
  EXPECT_EQ(Asked(PageServer(), "GET", "").size(), 51u);
  EXPECT_EQ(Saved(), std::vector<std::string>{});
}

// An empty page ends the walk at once and releases the button; a second click while a
// large file arrives cancels the walk and leaves no part of the file behind.
TEST_F(ContentWalkTest, AnEmptyPageEndsAtOnceAndASecondClickCancels) {
  Walk(Url("/empty.html"));
  EXPECT_EQ(Saved(), std::vector<std::string>{});

  TestHttpServer slow;
  TestResponse big;
  big.body = std::string(400 * 1024, 'v');
  big.pace = TestResponse::Pace::kDrip;
  slow.Serve("/big.avi", big);
  WritePage("big.html", "<a href='" + slow.Url("/big.avi") + "'>a big film</a>");
  const fs::path partial = saved() / "video/big.avi";
  PipedBrowser browser;
  ASSERT_TRUE(browser.started());
  ASSERT_TRUE(browser.Run("open " + PageServer().Url("/big.html") + "\nwait-loaded\nclick-button Content\n" +
                          "expect-text '[Content v: downloading] image=13 checked'\n"))
      << browser.output();
  for (int i = 0; i < 500 && !fs::exists(partial); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(partial)) << "the download never began";
  ASSERT_TRUE(browser.Run("click-button Content\nwait-content\n" + std::string(kIdle))) << browser.output();
  EXPECT_EQ(browser.Finish(), 0) << browser.output();
  EXPECT_FALSE(fs::exists(partial));
}

// What the size rules keep: with ContentSizeMin 0 an empty file too; with 700 only
// large.png. A server that refuses HEAD (its files linked, so not in the cache) still
// gets its files fetched, those too small deleted after they arrived; a second
// large.png of unknown size is numbered, while the one of the same size is skipped.
TEST_F(ContentWalkTest, KeepsWhatIsLargeEnoughWhetherOrNotHeadIsAnswered) {
  std::ofstream(pages() / "empty.png").flush();
  SiteServer refusing(TEST_SITE);
  refusing.RefuseHead(true);
  WritePage("sizes.html", "<img src='empty.png'><img src='" + Url("/media/images/large.png") + "'><a href='" +
                              refusing.Url("/media/images/pixel.jpg") + "'>pixel</a><a href='" +
                              refusing.Url("/media/images/large.png") + "'>large</a><img src='" +
                              Url("/media/images/large.png?again") + "'>");
  WriteNumberSetting(kContentWalkDepth, 1);
  WriteTextSetting(kImageFileTypes, "png,jpg");
  struct Case {
    DWORD size_min;
    std::vector<std::string> saved;
  } cases[] = {
      {0, {"images/empty.png 0", "images/large-0002.png 9718", "images/large.png 9718", "images/pixel.jpg 633"}},
      {700, {"images/large-0002.png 9718", "images/large.png 9718"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_min);
    fs::remove_all(saved() / "images");
    fs::create_directories(saved() / "images");
    fs::remove_all(home() / "cache");  // what the case before fetched
    refusing.ClearRequests();
    WriteNumberSetting(kContentSizeMin, c.size_min);
    Walk(PageServer().Url("/sizes.html"));
    EXPECT_EQ(Saved(), c.saved);
    // The refusing server was asked for both its files, after HEADs it refused.
    EXPECT_EQ(Asked(refusing, "GET", "").size(), 2u);
    ASSERT_FALSE(Asked(refusing, "HEAD", "").empty());
    EXPECT_EQ(refusing.requests()[0].status, 405);
  }
}

// Files already there: the same name and size is skipped (not fetched); another size
// gets the next free number, a-0002 then a-0003.
TEST_F(ContentWalkTest, AFileAlreadyThereIsSkippedOrNumbered) {
  WriteNumberSetting(kContentWalkDepth, 1);
  std::ofstream(saved() / "images/red.png") << std::string(69, 'r');
  std::ofstream(saved() / "images/photo.JPG") << "other";
  std::ofstream(saved() / "images/photo-0002.JPG") << "other too";
  Walk(Url("/media/level1.html"));
  EXPECT_EQ(Asked(*server_, "GET", ".png"), std::vector<std::string>{});
  EXPECT_EQ(fs::file_size(saved() / "images/photo-0003.JPG"), 634u);
  EXPECT_EQ(fs::file_size(saved() / "images/red.png"), 69u);
  EXPECT_FALSE(fs::exists(saved() / "images/red-0002.png"));
}

// With the same-site rule only the start host's files count, a host in other letters
// included; with per-site folders each host's files go to a folder of its name.
TEST_F(ContentWalkTest, HostsDecideWhatIsTakenAndWhereItGoes) {
  SiteServer other(TEST_SITE, "127.0.0.2");
  const std::string upper = "http://LOCALHOST:" + std::to_string(server_->port());
  WritePage("hosts.html", "<img src='" + Url("/media/images/red.png") + "'><img src='" +
                              other.Url("/media/images/pixel.jpg") + "'><img src='" + upper +
                              "/media/images/photo.JPG'>");
  WriteNumberSetting(kContentWalkDepth, 1);
  WriteNumberSetting(kContentSaveSubFolders, 1);
  Walk(PageServer().Url("/hosts.html"));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"images/127.0.0.1/red.png 69", "images/127.0.0.2/pixel.jpg 633",
                                               "images/LOCALHOST/photo.JPG 634"}));

  fs::remove_all(saved() / "images");
  fs::create_directories(saved() / "images");
  WriteNumberSetting(kContentSaveSubFolders, 0);
  WriteNumberSetting(kContentRestrictToSameDomain, 1);
  const std::string port = std::to_string(PageServer().port());
  WritePage("same.html", "<img src='/pixel.jpg'><img src='" + other.Url("/media/images/pixel.jpg") +
                             "'><img src='http://LOCALHOST:" + port + "/red.png'>");
  fs::copy_file(fs::path(TEST_SITE) / "media/images/pixel.jpg", pages() / "pixel.jpg");
  fs::copy_file(fs::path(TEST_SITE) / "media/images/red.png", pages() / "red.png");
  Walk("http://localhost:" + port + "/same.html");
  EXPECT_EQ(Saved(), std::vector<std::string>{"images/pixel.jpg 633"});
}

// With ContentPromptPath on, the image folder is asked for before the first image and
// serves every image of the walk; cancelling the chooser ends the walk with nothing
// saved.
TEST_F(ContentWalkTest, ThePromptChoosesTheFolderOrEndsTheWalk) {
  WriteNumberSetting(kContentPromptPath, 1);
  WriteNumberSetting(kContentWalkDepth, 2);
  WriteTextSetting(kImageFileTypes, "png,jpg");
  WriteTextSetting(kAudioFileTypes, "");
  WriteTextSetting(kVideoFileTypes, "");
  const fs::path chosen = home() / "chosen";
  fs::create_directories(chosen);
  Walk(Url("/media/level1.html"), "click-button Content\n", "choose-folder " + chosen.string() + "\n");
  std::vector<std::string> in_chosen;
  for (const auto& entry : fs::directory_iterator(chosen)) in_chosen.push_back(entry.path().filename().string());
  std::sort(in_chosen.begin(), in_chosen.end());
  EXPECT_EQ(in_chosen, (std::vector<std::string>{"large.png", "photo.JPG", "pixel.jpg", "red.png"}));
  EXPECT_EQ(Saved(), std::vector<std::string>{});
  // The setting itself still names the old folder.
  EXPECT_EQ(ReadSetting(kImageSavePath).text(), (saved() / "images").string());

  Walk(Url("/media/level1.html"), "click-button Content\n", "answer 'Browse For Folder' Cancel\n");
  EXPECT_EQ(Saved(), std::vector<std::string>{});
  EXPECT_EQ(Asked(*server_, "GET", ".html"), std::vector<std::string>{});
}

// Names from addresses never leave the folder: a hidden or option-like name is saved
// as "invalidfilename" (never over an earlier one), and a link planted under a name
// counts as taken, dangling or not, so nothing is written through it.
TEST_F(ContentWalkTest, HostileNamesAndPlantedLinksWriteNothingOutside) {
  TestHttpServer files;
  TestResponse picture;
  picture.body = std::string(100, 'p');
  for (const char* target : {"/x/.profile.png", "/x/-rf.png", "/x/..%2F..%2Fup.png", "/x/red.png", "/x/pixel.jpg"})
    files.Serve(target, picture);
  std::string links;
  for (const char* target : {"/x/.profile.png", "/x/-rf.png", "/x/..%2F..%2Fup.png", "/x/red.png", "/x/pixel.jpg"})
    links += "<a href='" + files.Url(target) + "'>file</a>\n";
  WritePage("hostile.html", links);
  WriteNumberSetting(kContentWalkDepth, 1);
  WriteTextSetting(kImageFileTypes, "png,jpg");
  const fs::path images = saved() / "images";
  const fs::path outside = home() / "outside";
  fs::create_symlink(outside / "red.png", images / "red.png");          // dangling
  fs::create_directories(outside);
  std::ofstream(outside / "pixel.jpg") << "kept";
  fs::create_symlink(outside / "pixel.jpg", images / "pixel.jpg");      // to a file
  std::ofstream(images / "invalidfilename") << "earlier";
  Walk(PageServer().Url("/hostile.html"));

  EXPECT_EQ(Saved(), (std::vector<std::string>{"images/invalidfilename 7", "images/pixel-0002.jpg 100",
                                               "images/red-0002.png 100"}));
  EXPECT_FALSE(fs::exists(outside / "red.png"));
  EXPECT_EQ(fs::file_size(outside / "pixel.jpg"), 4u);
  EXPECT_FALSE(fs::exists(home() / "up.png"));
  EXPECT_FALSE(fs::exists(saved() / "up.png"));
}

// A linked page slower than ContentPageLoadTimeout is skipped (its files are not
// collected) and the walk goes on; a page on a stopped server too; files the browser
// showed come from its cache (the server sees no GET for them).
TEST_F(ContentWalkTest, SlowAndDeadPagesAreSkippedAndShownFilesComeFromTheCache) {
  SiteServer stopped(TEST_SITE);
  const std::string dead = stopped.Url("/media/gallery.html");
  stopped.Stop();
  WritePage("slow.html", "<img src='" + Url("/media/images/red.png") + "'><a href='" + dead + "'>dead</a><a href='" +
                             Url("/media/level2.html") + "'>slow</a><a href='" + Url("/media/level3.html") +
                             "'>fast</a>");
  server_->SetDelay("/media/level2.html", std::chrono::milliseconds(1500));
  WriteNumberSetting(kContentPageLoadTimeout, 500);
  WriteNumberSetting(kContentWalkDepth, 2);
  Walk(PageServer().Url("/slow.html"));
  EXPECT_EQ(Asked(*server_, "GET", ".html"), (std::vector<std::string>{"/media/level2.html", "/media/level3.html"}));
  // level2's pixel.jpg is not taken; level3's large.png and movie.avi are.
  EXPECT_EQ(Saved(), (std::vector<std::string>{"images/large.png 9718", "images/red.png 69", "video/movie.avi 100"}));
  EXPECT_EQ(Asked(*server_, "GET", "red.png"), std::vector<std::string>{});
}

}  // namespace
