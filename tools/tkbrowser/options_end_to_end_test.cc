// The options sheet and the update check as a user meets them: tkbrowser scripts open
// the sheet from each of its entry points and play it, and browser windows attach while
// a loopback server answers the update query. Every test has a home of its own with the
// extension registered and the first run's settings written; the update host is the
// loopback server, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extension/settings/first_run.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "testing/test_eventually.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"
#include "testing/test_program.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "pw";
constexpr char kSheet[] = "sheet 'Tavisko! Advanced Settings' ";
constexpr char kUpdateTitle[] = "Tavisko! Update";

class OptionsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(fs::path(home_.path()) / "Desktop");
    ProgramOutcome registered = RunProgram(TKREGSVR_PROGRAM, {TAVISKO_MODULE});
    ASSERT_EQ(registered.status, 0) << registered.err;
    ASSERT_TRUE(WriteFirstRunDefaults());
    TestResponse current;
    current.body = "2000";
    server_.Serve("/ping/tavisko.txt", current);
    WriteTextSetting(kGenUpdateHost, "127.0.0.1:" + std::to_string(server_.port()));
  }

  ProgramOutcome RunScript(const std::string& script, std::vector<std::string> args = {}) {
    static int written = 0;
    const fs::path file = fs::path(home_.path()) / ("options-" + std::to_string(++written) + ".script");
    std::ofstream(file) << script;
    args.insert(args.end(), {"--quiet", "--script", file.string()});
    return RunProgram(TKBROWSER_PROGRAM, args);
  }
  void Succeed(const std::string& script) {
    ProgramOutcome run = RunScript(script);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }

  static std::string Number(std::string_view name) { return std::to_string(ReadSetting(name).number()); }
  // How many requests for `target` the update server had.
  size_t Asked(const std::string& target) const {
    size_t count = 0;
    for (const SeenRequest& request : server_.requests()) count += request.target == target ? 1 : 0;
    return count;
  }

  TestHome home_;
  TestHttpServer server_;
};

// The Settings button and the Tools menu open the General page, the database menu's
// "Advanced Settings..." the database page, the Document menu's two items the Document
// page, the Window menu's "Set Default Button Action..." the Browser Controls page and
// the Content menu's "Advanced Settings..." the General Content page; one entry's sheet
// closed, the next opens.
TEST_F(OptionsEndToEndTest, EveryEntryPointOpensItsPage) {
  ASSERT_EQ(RunProgram(TKDBSVR_PROGRAM, {"/RegServer"}).status, 0);
  const std::string db = home_.path() + "/MyTKDB.xml";
  ASSERT_EQ(RunProgram(TKDB_PROGRAM, {"create", db}, std::string(kPassword) + "\n").status, 0);
  Succeed("open about:blank\nwait-ready\n" + std::string(kSheet) + "'expect=Tabs: [General] |' Cancel\n" +
          "click-button Settings\n" + kSheet + "'expect=Tabs: [General] |' Cancel\n" +
          "menu 'Tools/Tavisko! Options...'\n" +
          "answer 'Database Login' Login 'File Path:=" + db + "' 'Password:=" + kPassword + "'\n" +
          "click-button Login\n" + "expect-text '[Logout v]'\n" + kSheet + "'expect=| [Tavisko Database] |' Cancel\n" +
          "menu 'Logout/Advanced Settings...'\n" +
          kSheet + "'expect=| [Document] |' Cancel\n" + "menu 'Document/Set Default Button Action...'\n" +
          kSheet + "'expect=| [Document] |' Cancel\n" + "menu 'Document/Advanced Settings...'\n" +
          kSheet + "'expect=| [Browser Controls] |' Cancel\n" + "menu 'Window/Set Default Button Action...'\n" +
          kSheet + "'expect=| [General Content] |' Cancel\n" + "menu 'Content/Advanced Settings...'\n" +
          "expect-no-dialog\n");
}

// OK after a look at every page writes back what was read, but for the button string's
// nine characters and a login choice of 3; a walk limit no line has stays. The toolbar
// shows the change of labels and buttons at once.
TEST_F(OptionsEndToEndTest, OkRewritesWhatWasReadAndTheToolbarFollowsAtOnce) {
  WriteTextSetting(kGenVisibleButtonsArray, "101");
  WriteNumberSetting(kDBPersistLoginInfo, 7);
  WriteNumberSetting(kContentWalkMax, 75);
  std::string visits;
  for (const char* tab : {"Tavisko Database", "Document", "Browser Controls", "General Content", "Visual Content",
                          "Audio Content", "General"}) {
    visits += std::string(" 'tab=") + tab + "'";
  }
  Succeed("open about:blank\nwait-ready\n" + std::string(kSheet) + "'expect=[ ] \"Form Fill\"' 'expect=[x] \"Form Save\"'" +
          visits + " OK\n" +
          // The toolbar shows only the buttons of the three characters: the Tools menu it is.
          "menu 'Tools/Tavisko! Options...'\n" + "expect-text '[Help] image=7'\n");
  EXPECT_EQ(ReadSetting(kGenVisibleButtonsArray).text(), "101111111");
  EXPECT_EQ(Number(kDBPersistLoginInfo), "3");
  EXPECT_EQ(Number(kContentWalkMax), "75");
  EXPECT_EQ(Number(kGenDisplayToolbarLabels), "1");

  Succeed("open about:blank\nwait-ready\n" + std::string(kSheet) +
          "'uncheck=Display toolbar text labels' uncheck=Help 'tab=General Content' "
          "'expect=[ComboBox id=303 \"\" v]' OK\n"
          "click-button Settings\n"
          "expect-text '[Login v] image=1 nolabel'\n");
  ProgramOutcome gone = RunScript("open about:blank\nwait-ready\nexpect-text '[Help] image=7'\n");
  EXPECT_EQ(gone.status, 1) << "the Help button is hidden";
  EXPECT_EQ(ReadSetting(kGenVisibleButtonsArray).text(), "101111110");
  EXPECT_EQ(Number(kContentWalkMax), "75");
}

TEST_F(OptionsEndToEndTest, MinutesArrowsListsAndBrowseAreStoredOnlyAfterOk) {
  const std::string folder = home_.path() + "/Desktop/Tavisko";
  Succeed("open about:blank\nwait-ready\n" + std::string(kSheet) +
          "'tab=Tavisko Database' 'check=Log out after' 'type=Log out after|1500' 'up=Log out after' "
          "'expect=[Edit id=344 \"999\"]' 'tab=General Content' 'pick=Web page load timeout:|2 min' "
          "'tab=Audio Content' 'type=Download File Types:|ogg' Cancel\n"
          "click-button Settings\n");
  EXPECT_EQ(Number(kDBPersistLoginInfo), "3");
  EXPECT_EQ(Number(kContentPageLoadTimeout), "30000");
  EXPECT_EQ(ReadSetting(kAudioFileTypes).text(), "mp3,wma,wav");

  Succeed("open about:blank\nwait-ready\n" + std::string(kSheet) +
          "'tab=Tavisko Database' 'check=Log out after' 'type=Log out after|1500' 'down=Log out after' "
          "'tab=General Content' 'pick=Web page load timeout:|2 min' "
          "'tab=Audio Content' 'browse=Save To Folder:' 'type=Download File Types:|ogg' OK\n"
          "choose-folder " + folder + "\n" +
          "click-button Settings\n");
  EXPECT_EQ(Number(kDBPersistLoginInfo), "2");
  EXPECT_EQ(Number(kDBPersistTime), "998");
  EXPECT_EQ(Number(kContentPageLoadTimeout), "120000");
  EXPECT_EQ(ReadSetting(kAudioSavePath).text(), folder);
  EXPECT_EQ(ReadSetting(kAudioFileTypes).text(), "ogg");
}

// tkbrowser on the manual clock reading its commands from a pipe, so that the test
// waits for the query between windows.
class UpdateEndToEndTest : public OptionsEndToEndTest {
 protected:
  void Answer(const std::string& body, TestResponse::Pace pace = TestResponse::Pace::kAtOnce) {
    TestResponse response;
    response.body = body;
    response.pace = pace;
    server_.Serve("/ping/tavisko.txt", response);
  }
};

// Two windows attach at once: one query. It finds a newer build; the next window shows
// the dialog two seconds after it attached, once; each of the dialog's buttons does
// what it says.
TEST_F(UpdateEndToEndTest, NewerBuildIsOfferedTwoSecondsAfterTheNextAttach) {
  struct Case {
    const char* button;
    std::string disabled;
    bool downloads;
  } const cases[] = {{"Remind Later", "0", false}, {"Download", "0", true}, {"Disable Checks", "1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    WriteNumberSetting(kGenDisableUpdateChecks, 0);
    WriteNumberSetting(kGenLastUpdateCheckTime, 0);
    WriteNumberSetting(kGenPromptForUpdate, 0);
    const size_t asked = Asked("/ping/tavisko.txt");
    const size_t downloads = Asked("/tavisko/");
    Answer("version 2105 beta", TestResponse::Pace::kHold);
    TestProgram browser(TKBROWSER_PROGRAM, {"--manual-clock", "--quiet"}, TestProgram::Errors::kMerged);
    ASSERT_TRUE(browser.Write("open about:blank\nopen about:blank\n"));
    ASSERT_TRUE(Eventually([&] { return Number(kGenPromptForUpdate) == "1"; }, std::chrono::seconds(20)));
    EXPECT_EQ(Asked("/ping/tavisko.txt"), asked + 1);
    const std::string download = "http://127.0.0.1:" + std::to_string(server_.port()) + "/tavisko/";
    ASSERT_TRUE(browser.Write(std::string("answer '") + kUpdateTitle + "' '" + c.button + "'\n" +
                              "open about:blank\nadvance 1.9\nexpect-no-dialog\nadvance 0.2\n" +
                              (c.downloads ? "expect-opened " + download + "\n" : "") +
                              "open about:blank\nadvance 3\nexpect-no-dialog\necho done\n"));
    ASSERT_TRUE(browser.ReadUntil("done\n")) << browser.output();
    browser.CloseInput();
    ProgramOutcome run = browser.Finish();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_EQ(Number(kGenPromptForUpdate), "0");
    EXPECT_EQ(Number(kGenDisableUpdateChecks), c.disabled);
    EXPECT_EQ(Asked("/ping/tavisko.txt"), asked + 1) << "one query in 29 days";
    EXPECT_EQ(Asked("/tavisko/"), downloads) << "nothing is fetched on the user's behalf";
  }
}

// With the checks off, a pending prompt shows no dialog and no query is made.
TEST_F(UpdateEndToEndTest, DisabledChecksShowNoDialog) {
  WriteNumberSetting(kGenDisableUpdateChecks, 1);
  WriteNumberSetting(kGenPromptForUpdate, 1);
  ProgramOutcome run = RunScript("open about:blank\nadvance 3\nexpect-no-dialog\n", {"--manual-clock"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(Number(kGenPromptForUpdate), "1");
}

}  // namespace
