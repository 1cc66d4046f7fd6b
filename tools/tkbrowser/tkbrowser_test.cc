// tkbrowser as scripts run it: the real program in its own process, on a small site
// served over loopback, with the browser host's test extension for the bands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/host/test_extension/test_extension.h"
#include "testing/png_file.h"
#include "testing/server_registration.h"
#include "testing/test_home.h"
#include "testing/test_program.h"
#include "tools/tksite/site_server.h"

namespace {

namespace fs = std::filesystem;

// The link text "next page" is broken over two lines here while scripts ask for it with one blank,
// so matching must treat runs of white space alike. The link with an empty href serves the "has no
// address" failure, and the empty user field and the checked "small" radio are the starting values
// that tests compare with.
constexpr char kFrontPage[] = R"(<html><head><title>Welcome</title></head><body>
<h1>Front page</h1>
<form name="login" action="check.html" method="post">
  <input type="text" name="user" value="">
  <input type="password" name="secret" value="">
  <input type="checkbox" name="remember">
  <select name="colour"><option>Red</option><option>Green</option></select>
  <input type="radio" name="size" value="small" checked><input type="radio" name="size" value="large">
</form>
<p>Read the <a href="next.html">next
   page</a> or <a href="">nowhere</a>.</p>
</body></html>)";

// Has no forms or frames, so its rendering consists of the title and address lines alone, which
// the frame tests rely on.
constexpr char kNextPage[] = "<html><head><title>Next</title></head><body>Second page</body></html>";

using Outcome = ProgramOutcome;

// Gives a test its own home folder with a site of two pages below it and a server for that site.
// Tests add pages by writing files into site(), run the program as a child process, and judge it
// by its exit status, its two output streams and the requests that the server saw.
class TkbrowserTest : public ::testing::Test {
 protected:
  TkbrowserTest() {
    fs::create_directory(site());
    // The temporary stream closes the file at the end of the statement, so the page is complete on
    // disk before it can be requested.
    std::ofstream(site() / "index.html") << kFrontPage;
    std::ofstream(site() / "next.html") << kNextPage;
    server_ = std::make_unique<SiteServer>(site().string());
  }

  fs::path site() const { return fs::path(home_.path()) / "site"; }
  std::string Url(const std::string& path) const { return server_->Url(path); }

  // Runs the program with `args` to its end, `input` on its standard input; the child
  // inherits this test's TAVISKO_HOME.
  Outcome Run(const std::vector<std::string>& args, const std::string& input = "") {
    return RunProgram(TKBROWSER_PROGRAM, args, input);
  }

  // Writes `script` as a file and runs it; gives the file's path in *path when asked.
  Outcome RunScript(const std::string& script, std::string* path = nullptr) {
    // The same file is overwritten at each call, so a test can run several scripts one after
    // another but must not expect an earlier one to be kept.
    fs::path file = fs::path(home_.path()) / "test.script";
    std::ofstream(file) << script;
    // Failures are printed with the script's path in front, so tests that compare the whole
    // message need it.
    if (path) *path = file.string();
    return Run({"--script", file.string()});
  }

  // Compares the complete request target, such as "/next.html". The record grows over the life of
  // the server, so a test that loops over cases calls ClearRequests before it asks whether this
  // round fetched a page.
  bool Requested(const std::string& target) const {
    for (const SiteRequest& request : server_->requests()) {
      if (request.target == target) return true;
    }
    return false;
  }

  // Declared before the server so that it is destroyed after it: the served folder lies inside
  // this home.
  TestHome home_;
  std::unique_ptr<SiteServer> server_;
};

TEST_F(TkbrowserTest, ScriptFillsAFormAndFollowsALink) {
  // The form is addressed both by its name and by its position 0, and the quoted texts use single
  // and double quotes, so the script covers both spellings. The radio group is read by its shared
  // name, which gives the value of the checked radio: first small, then large after the select.
  Outcome run = RunScript(
      "# The front page, its form, then the link to the next page.\n"
      "open " +
      Url("/index.html") +
      "\n"
      "wait-loaded\n"
      "expect-title Welcome\n"
      "\n"
      "type login user 'Ada Lovelace'\n"
      "expect-field login user \"Ada Lovelace\"\n"
      "type login secret 'open sesame'\n"
      "expect-field login secret 'open sesame'\n"
      "check 0 remember on\n"
      "expect-field login remember on\n"
      "select login colour Green\n"
      "expect-field 0 colour Green\n"
      "expect-field login size small\n"
      "select login size large\n"
      "expect-field login size large\n"
      "expect-text 'user (text) = \"Ada Lovelace\"'\n"
      "click-link 'next page'\n"
      "wait-loaded\n"
      "expect-url " +
      Url("/next.html") +
      "\n"
      "expect-title Next\n"
      "expect-text 'Second page'\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The address check in the script tells what the browser believes; the server's record shows
  // that the link really fetched the page.
  EXPECT_TRUE(Requested("/next.html"));
  // Each change printed the window with the page's fields as they were then.
  EXPECT_NE(run.out.find("Form 0 \"login\" post " + Url("/check.html")), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("remember (checkbox) = \"on\""), std::string::npos) << run.out;
  // A password field is shown by its length only.
  EXPECT_NE(run.out.find("secret (password) = (11 characters)"), std::string::npos) << run.out;
  // The password was typed and also compared by expect-field, so this covers the replies to both
  // commands as well as the rendered form.
  EXPECT_EQ(run.out.find("open sesame"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("colour (select-one) = \"Green\" of \"Red\" \"Green\""), std::string::npos) << run.out;
  // Selecting "large" must also switch "small" off. The two lines are matched as one text, which
  // fixes their order too.
  EXPECT_NE(run.out.find("size (radio \"small\") = \"off\"\n  size (radio \"large\") = \"on\""), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Address: " + Url("/next.html")), std::string::npos) << run.out;
}

// A page of 20,000 fields loads, and a field is typed into and read back by its name,
// never taken for the field before it whose id is that name.
TEST_F(TkbrowserTest, FieldsOfAPageOfTwentyThousandAreTypedAndReadByName) {
  // The fields are named f0 to f19999, and the value of each carries the same number, so a wrong
  // field is recognised by what it holds.
  constexpr int kFields = 20000;
  // The decoy stands in front of the others and has the id f19999 under a different name. A lookup
  // that also matched ids would type into it, and it would no longer be empty when the script
  // checks it.
  std::string page = "<html><body><form name=big><input id=f19999 name=decoy>";
  for (int i = 0; i < kFields; ++i) page += "<input name=f" + std::to_string(i) + " value=v" + std::to_string(i) + ">";
  std::ofstream(site() / "big.html") << page << "</form></body></html>";
  fs::path script = fs::path(home_.path()) / "big.script";
  // Reads the first field, types into the last one, then checks its neighbour f19998 and the decoy
  // to see that nothing else was changed.
  std::ofstream(script) << "open " << Url("/big.html") << "\nwait-loaded\n"
                        << "expect-field big f0 v0\n"
                        << "type big f19999 typed\n"
                        << "expect-field big f19999 typed\n"
                        << "expect-field big f19998 v19998\n"
                        << "expect-field big decoy ''\n"
                        << "render\n";
  // Quiet mode keeps the long page from being printed after each command; the render at the end
  // prints it once.
  Outcome run = Run({"--quiet", "--script", script.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The form has no action, so its line ends in a blank after the method. The decoy comes first
  // because fields are listed in document order.
  EXPECT_NE(run.out.find("\"big\" get \n  decoy (text) = \"\"\n  f0 (text) = \"v0\"\n"), std::string::npos);
  EXPECT_NE(run.out.find("  f19998 (text) = \"v19998\"\n  f19999 (text) = \"typed\"\n"), std::string::npos);
}

// Fields sharing a name: NAME is the first of them for typing and reading alike, NAME#N
// the N-th; a radio group read by its name gives the value of its checked radio.
TEST_F(TkbrowserTest, FieldsOfOneNameAreAddressedByTheirNumber) {
  // One field is really named "a#2", although no field is named "a", so a lookup must try the
  // whole name before it reads "#2" as a number. In the checkbox pair the second one is checked,
  // in the radio group the second one as well.
  std::ofstream(site() / "same.html") << R"(<html><body><form name=contact>
<input name=phone value=111><input name=phone value=222><input name=a#2 value=hash>
<input type=checkbox name=pick value=x><input type=checkbox name=pick value=y checked>
<input type=radio name=size value=s><input type=radio name=size value=m checked>
</form></body></html>)";
  // Plain "phone" and "phone#1" are the same field, and typing into "phone#2" must leave it alone.
  // "pick" reads off because it means the first checkbox, though the second is checked. "size"
  // reads m, the checked radio's value, while "size#1" reads that single radio's own state, off.
  Outcome run = RunScript("open " + Url("/same.html") +
                          "\nwait-loaded\n"
                          "expect-field contact phone 111\n"
                          "expect-field contact phone#2 222\n"
                          "type contact phone#2 two\n"
                          "expect-field contact phone#2 two\n"
                          "expect-field contact phone 111\n"
                          "type contact phone one\n"
                          "expect-field contact phone#1 one\n"
                          "expect-field contact a#2 hash\n"
                          "expect-field contact pick off\n"
                          "check contact pick on\n"
                          "check contact pick#2 off\n"
                          "expect-field contact pick#1 on\n"
                          "expect-field contact pick#2 off\n"
                          "expect-field contact size m\n"
                          "expect-field contact size#1 off\n"
                          "select contact size#1 s\n"
                          "expect-field contact size s\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  phone (text) = \"one\"\n  phone (text) = \"two\"\n"), std::string::npos) << run.out;

  // Numbers start at 1. phone#3 goes past the two fields of that name, and the message tells how
  // many there are; phone#0 and fax#1 name nothing at all and get no count. size#2 is the radio
  // with the value m, so s cannot be selected through it.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"type contact phone#3 x", "form \"contact\" has no field \"phone#3\" (2 field(s) named \"phone\")"},
      {"expect-field contact phone#0 x", "form \"contact\" has no field \"phone#0\""},
      {"type contact fax#1 x", "form \"contact\" has no field \"fax#1\""},
      {"select contact size#2 s",
       "the field \"size#2\" of form \"contact\" is neither a select nor a radio group with the value \"s\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string path;
    Outcome failed = RunScript("open " + Url("/same.html") + "\nwait-loaded\n" + c.line + "\n", &path);
    EXPECT_EQ(failed.status, 1);
    // Just the first line of the error output is compared; whatever the program prints below it is
    // left open.
    EXPECT_EQ(failed.err.substr(0, failed.err.find('\n')), path + ":3: " + c.message);
  }
}

// A page with a frameset inside an inline frame: render lists each frame's forms under
// it; a form is named through its frames' names, addresses or positions; links are
// followed inside frames, into the frame their target names, and wait-loaded waits for
// the frame's page.
class TkbrowserFramesTest : public TkbrowserTest {
 protected:
  // Runs after the base constructor, so the site folder already exists. Top and main both have a
  // form "login" with a field "user", and their values "top" and "main" tell which of the two was
  // reached.
  TkbrowserFramesTest() {
    std::ofstream(site() / "top.html") << R"(<html><head><title>Top</title></head><body>
<form name=login><input name=user value=top></form><iframe name=outer src=outer.html></iframe></body></html>)";
    std::ofstream(site() / "outer.html") << R"(<html><frameset><frame name=nav src=nav.html>
<frame name=main src=main.html></frameset></html>)";
    // The four links differ in their target: the sibling frame main, the whole window, their own
    // frame, and a name that no frame has.
    std::ofstream(site() / "nav.html") << R"(<html><body><a href=next.html target=main>Next page</a>
<a href=next.html target=_top>Leave</a> <a href=next.html>Here</a> <a href=next.html target=other>Away</a></body></html>)";
    std::ofstream(site() / "main.html") << R"(<html><body><form name=login><input name=user value=main></form>
</body></html>)";
  }
  std::string OpenTop() const { return "open " + Url("/top.html") + "\nwait-loaded\n"; }
};

TEST_F(TkbrowserFramesTest, FormsInFramesAreRenderedAndTypedInto) {
  // The same inner field is reached by frame names, by positions (main is frame 1 of outer) and by
  // full addresses, which contain slashes themselves although the slash also separates the parts
  // of a path. The plain name "login" must still mean the top page's form, whose value has to stay
  // "top".
  Outcome run = RunScript(OpenTop() + "type outer/main/login user one\n"
                                      "expect-field outer/1/login user one\n"
                                      "expect-field 0/main/0 user one\n"
                                      "type '" + Url("/outer.html") + "/" + Url("/main.html") +
                          "/login' user two\n"
                          "expect-field login user top\n"
                          "render\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Each frame level adds two blanks: main lies two levels down, so its form is indented by four
  // and the field by six. The frameset page has no forms of its own, so its frames follow
  // directly.
  const std::string rendered = "Form 0 \"login\" get \n  user (text) = \"top\"\n"
                               "Frame 0 \"outer\" " + Url("/outer.html") + "\n"
                               "  Frame 0 \"nav\" " + Url("/nav.html") + "\n"
                               "  Frame 1 \"main\" " + Url("/main.html") + "\n"
                               "    Form 0 \"login\" get \n      user (text) = \"two\"\n";
  EXPECT_NE(run.out.find(rendered), std::string::npos) << run.out;

  // If a form's path does not resolve, the message repeats the whole path with the counts of the
  // top page, one form and one frame. A missing frame is instead reported by the part that failed,
  // with the two frames of outer, where it was sought. The link "Next page" exists, but in nav and
  // not in outer/main.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"type outer/side/login user x", "the page has no form \"outer/side/login\" (1 form(s), 1 frame(s))"},
      {"type outer/main/signup user x", "the page has no form \"outer/main/signup\" (1 form(s), 1 frame(s))"},
      {"click-link 'Next page' outer/side", "the page has no frame \"side\" (2 frame(s))"},
      {"click-link 'Next page' outer/main", "the frame \"outer/main\" has no link \"Next page\""},
      {"click-link Away",
       "the link \"Away\" opens in a new window named \"other\", which tkbrowser does not open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string path;
    Outcome failed = RunScript(OpenTop() + c.line + "\n", &path);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.substr(0, failed.err.find('\n')), path + ":3: " + c.message);
  }
}

TEST_F(TkbrowserFramesTest, LinksInFramesLoadIntoTheirTargets) {
  // "Next page" is named without a frame and must be found two levels down, then load into main.
  // "Here" replaces the page of nav itself. "Leave" replaces the top page, so no frame is left and
  // nav and main are empty in its row.
  struct Case {
    std::string link;
    std::string nav, main, top;  // the addresses afterwards
  } cases[] = {
      {"click-link 'Next page'", "/nav.html", "/next.html", "/top.html"},
      {"click-link Here outer/nav", "/next.html", "/main.html", "/top.html"},
      {"click-link Leave outer/0", "", "", "/next.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // All three links lead to next.html, so a request left over from the round before would
    // satisfy the check below.
    server_->ClearRequests();
    // The address of the window stays top.html while a link loads into a frame; it changes only
    // for the link that targets the top.
    Outcome run = RunScript(OpenTop() + c.link + "\nwait-loaded\nexpect-url " + Url(c.top) + "\nrender\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Requested("/next.html"));
    // Earlier commands have printed the page as well, with the old frame addresses. The last
    // "Title:" starts the output of the final render.
    std::string shown = run.out.substr(run.out.rfind("Title:"));
    if (!c.nav.empty()) {
      EXPECT_NE(shown.find("Frame 0 \"nav\" " + Url(c.nav)), std::string::npos) << shown;
      EXPECT_NE(shown.find("Frame 1 \"main\" " + Url(c.main)), std::string::npos) << shown;
    } else {
      // Compared as a whole, so a leftover line for a form or frame of the old page would fail the
      // test.
      EXPECT_EQ(shown, "Title: \"Next\"\nAddress: " + Url("/next.html") + "\n");
    }
  }
}

// The third line fails; the script stops there (the fourth line would fetch next.html)
// with status 1 and the file and line in front of the reason.
TEST_F(TkbrowserTest, FirstFailureStopsTheScriptWithItsFileAndLine) {
  // The cases cover different stages: an expectation that does not hold, a form, field or link
  // that is missing or of the wrong kind, too few arguments, an unknown command and a line that
  // cannot be split into words. They must share one form of report, path, line number and reason.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"expect-title Elsewhere", "expected the title \"Elsewhere\" but it is \"Welcome\""},
      {"expect-field login user Bob", "expected field \"user\" of form \"login\" to be \"Bob\" but it is \"\""},
      {"expect-url " + Url("/next.html"),
       "expected the address \"" + Url("/next.html") + "\" but it is \"" + Url("/index.html") + "\""},
      {"type login password secret", "form \"login\" has no field \"password\""},
      {"type 3 user x", "the page has no form \"3\" (1 form(s))"},
      {"check login user on", "the field \"user\" of form \"login\" is a text, not a check box"},
      {"click-link Missing", "the page has no link \"Missing\""},
      {"click-link nowhere", "the link \"nowhere\" has no address"},
      {"type login user", "usage: type FORM FIELD TEXT"},
      {"advance 5", "advance needs the manual clock: start with --manual-clock"},
      {"frobnicate", "unknown command \"frobnicate\" (help lists the commands)"},
      {"type login user 'unclosed", "the line has an unclosed quote or ends in a backslash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    server_->ClearRequests();
    std::string path;
    Outcome run = RunScript(
        "open " + Url("/index.html") + "\nwait-loaded\n" + c.line + "\nnavigate " + Url("/next.html") + "\n", &path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), path + ":3: " + c.message);
    EXPECT_FALSE(Requested("/next.html"));
  }
}

TEST_F(TkbrowserTest, HelpListsEveryCommandAndTheModes) {
  Outcome run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  // The entries are searched as plain text anywhere in the help, so their order there does not
  // matter. A changed usage line must be changed here as well, and a new command is checked only
  // once it is added.
  for (const char* command : {"open URL",
                              "navigate URL",
                              "windows",
                              "window N",
                              "close [N]",
                              "wait-loaded",
                              "wait-ready",
                              "type FORM FIELD TEXT",
                              "check FORM FIELD on|off",
                              "select FORM FIELD OPTION-TEXT",
                              "select-text TEXT",
                              "click-link TEXT [FRAME]",
                              "click-button LABEL",
                              "click-arrow LABEL",
                              "menu BUTTON/ITEM",
                              "answer TITLE BUTTON",
                              "choose-folder PATH",
                              "choose-file PATH",
                              "show-bar CLSID",
                              "hide-bar CLSID",
                              "tree [all]",
                              "tree-click PATH",
                              "tree-double-click PATH",
                              "tree-right-click PATH",
                              "tree-menu PATH ITEM",
                              "tree-edit PATH TEXT",
                              "tree-key PATH KEY",
                              "tree-drag PATH",
                              "clipboard",
                              "advance SECONDS",
                              "render",
                              "sleep MS",
                              "expect-text TEXT",
                              "expect-clipboard TEXT",
                              "expect-title TEXT",
                              "expect-url TEXT",
                              "expect-field FORM FIELD VALUE",
                              "expect-tree PATH [IMAGE]",
                              "expect-no-tree PATH",
                              "[image=N], its image index",
                              "expect-no-dialog",
                              "expect-windows COUNT",
                              "expect-file PATH TEXT",
                              "expect-no-file PATH",
                              "show-file PATH [LINES]",
                              "show-menu BUTTON",
                              "opened",
                              "bars on|off",
                              "echo TEXT",
                              "--script FILE",
                              "--manual-clock",
                              "--quiet",
                              "screenshot [--window TITLE] FILE.png",
                              "screenshot-when TITLE FILE.png",
                              "--screenshots DIR"}) {
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  }
  EXPECT_NE(run.out.find("after a refused login the Database Login dialog opens again"), std::string::npos);
  // The expected text contains the line break of the help, so wrapping that paragraph differently
  // makes this fail.
  EXPECT_NE(run.out.find("\"answer\n... was never used\""), std::string::npos) << run.out;
  Outcome bad = Run({"--no-such-option"});
  // Status 2 is for a wrong command line, as opposed to 1 for commands that failed.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')), "tkbrowser: unknown option --no-such-option");
}

// Answers that no window took fail the run at its end, a script's and piped commands'
// alike, after every command has run.
TEST_F(TkbrowserTest, AnswersLeftQueuedFailTheRun) {
  // Each line queues an answer for a window that does not open during the script.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"answer 'Database Login' Cancel", "answer \"Database Login\" with \"Cancel\" was never used"},
      {"choose-folder /tmp", "choose-folder \"/tmp\" was never used"},
      {"choose-file '/tmp/a file'", "choose-file \"/tmp/a file\" was never used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string path;
    Outcome run = RunScript("open " + Url("/index.html") + "\nwait-loaded\n" + c.line + "\necho done\n", &path);
    EXPECT_EQ(run.status, 1);
    // The path stands without a line number, since the failure belongs to the end of the run and
    // not to one command. The whole error output is compared, so nothing else may be reported.
    EXPECT_EQ(run.err, path + ": " + c.message + "\n");
    // The echo follows the queued answer, so its output shows that the unused answer did not stop
    // the script early.
    EXPECT_NE(run.out.find("done\n"), std::string::npos);
  }
  // Without a script there is no path to name, and the message starts with "error:" instead.
  Outcome piped = Run({Url("/index.html")}, cases[0].line + "\n");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "error: " + cases[0].message + "\n");
}

// A quiet script prints the replies and echoes, and the window only where it asks.
TEST_F(TkbrowserTest, QuietScriptsShowTheWindowOnlyWhenRendered) {
  fs::path file = fs::path(home_.path()) / "quiet.script";
  // The echo line has extra blanks and quotes, and the reply is expected with single blanks and no
  // quotes, as the line is split into words and joined again. The text to select differs from the
  // heading "Front page" in case and spacing and must still be found.
  std::ofstream(file) << "echo Opening   the 'front page'\nopen " << Url("/index.html")
                      << "\nwait-loaded\nselect-text 'front   PAGE'\necho now rendered\nrender\n";
  Outcome run = Run({"--quiet", "--script", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string echoed = "Opening the front page\n";
  // The output has to begin with the echo, so nothing may be printed ahead of it, neither a window
  // nor a prompt.
  ASSERT_EQ(run.out.substr(0, echoed.size()), echoed) << run.out;
  size_t rendered = run.out.find("now rendered\n");
  ASSERT_NE(rendered, std::string::npos) << run.out;
  // Equal first and last positions rule out a second showing, for instance one printed by
  // select-text itself.
  EXPECT_EQ(run.out.find("Selection:"), run.out.rfind("Selection:")) << "shown once:\n" << run.out;
  EXPECT_GT(run.out.find("Selection: \"Front page\""), rendered) << run.out;
}

// Commands from a pipe after the URL given on the command line has loaded: every failure
// is reported and the rest still run; the status tells that one failed.
TEST_F(TkbrowserTest, PipedCommandsGoOnAfterAFailure) {
  // The failing command stands between two good ones, so that the output of the last shows whether
  // the run went on.
  Outcome run = Run({Url("/index.html")}, "select-text 'front   PAGE'\nselect-text 'not on the page'\nwindows\n");
  EXPECT_EQ(run.status, 1);
  // Piped commands are reported without a path or line number, and the exact comparison makes sure
  // that the two good ones report nothing.
  EXPECT_EQ(run.err, "error: the page does not contain \"not on the page\"\n");
  EXPECT_NE(run.out.find("Selection: \"Front page\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1 * \"Welcome\" " + Url("/index.html") + " at "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("tkbrowser> "), std::string::npos) << "no prompt without a terminal";
}

// The browser host's test extension, registered in this test's home: its toolbar band's
// Hello button asks in a message box, its Pick button's arrow opens a menu, and its
// explorer bar shows a tree. The band logs what the user answered.
class TkbrowserBandTest : public TkbrowserTest {
 protected:
  // Done in SetUp and not in a constructor because a fatal assertion returns from the function it
  // stands in, which a constructor does not allow. If registration fails here, the test body is
  // not run.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RegisterServer(TKREGSVR_PROGRAM, TEST_EXTENSION));
  }

  std::string OpenFrontPage() const { return "open " + Url("/index.html") + "\nwait-loaded\n"; }

  // What the toolbar band logged of its buttons ("hello 1", "pick 2"), in order.
  std::vector<std::string> ToolbarActions() const {
    // A log line is read as four words: thread, object, call and detail. For example, "7 toolbar
    // hello 1" gives "hello 1", while lines of other objects or calls are skipped. If there is no
    // log file, the loop does not start and the list is empty.
    std::vector<std::string> actions;
    std::ifstream in(TestExtensionLogPath());
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string thread, object, call, detail;
      fields >> thread >> object >> call >> detail;
      if (object == "toolbar" && (call == "hello" || call == "pick")) actions.push_back(call + " " + detail);
    }
    return actions;
  }
  // Called before a run so that its actions are not mixed with earlier ones. Removing a file that
  // does not exist is no error.
  void ClearLog() const { fs::remove(TestExtensionLogPath()); }
};

// A picture of a modal window while it is open, before the next queued answer ends it.
TEST_F(TkbrowserBandTest, ScreenshotWhenPicturesTheMessageBoxThenTheAnswerEndsIt) {
  ClearLog();
  const std::string picture = (fs::path(home_.path()) / "box.png").string();
  // The order of the two queued lines matters: the picture handler takes the message box first and
  // then offers it again, and only then does the answer press Cancel. The final expect-no-dialog
  // checks that the box has gone.
  Outcome run = RunScript(OpenFrontPage() + "screenshot-when 'Test Band' " + picture +
                          "\nanswer 'Test Band' Cancel\nclick-button Hello\nexpect-no-dialog\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Picture: " + picture + "\n"), std::string::npos) << run.out;
  uint32_t width = 0, height = 0;
  // Fatal, since the sizes compared next mean nothing if the file could not be read.
  ASSERT_TRUE(ReadPngSize(picture, &width, &height));
  EXPECT_GT(width, 0u);
  EXPECT_GT(height, 0u);
  // The 2 is the id of the Cancel button, so the box was ended by the queued answer after its
  // picture had been taken.
  EXPECT_EQ(ToolbarActions(), std::vector<std::string>{"hello 2"});

  // The folder in this path does not exist, so writing fails while the box is open. The box still
  // gets its OK, and the failure must reach the error output and the exit status.
  Outcome unwritable = RunScript(OpenFrontPage() + "screenshot-when 'Test Band' " + home_.path() +
                                 "/no/such/box.png\nanswer 'Test Band' OK\nclick-button Hello\n");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot write the picture of \"Test Band\""), std::string::npos) << unwritable.err;
}

TEST_F(TkbrowserBandTest, QueuedAnswerPressesTheMessageBoxButtonOfABandsButton) {
  // The digits are the ids that the message box returns for its buttons, 1 for OK and 2 for
  // Cancel, as the band logs them.
  for (auto [button, answer] : {std::pair{"OK", "1"}, std::pair{"Cancel", "2"}}) {
    SCOPED_TRACE(button);
    ClearLog();
    Outcome run = RunScript(OpenFrontPage() + "answer 'Test Band' " + button +
                            "\nclick-button Hello\nexpect-no-dialog\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("queued: answer \"Test Band\" with \"" + std::string(button) + "\""), std::string::npos)
        << run.out;
    // Comparing the whole list also catches a button that was pressed twice.
    EXPECT_EQ(ToolbarActions(), std::vector<std::string>{"hello " + std::string(answer)});
  }
}

TEST_F(TkbrowserBandTest, MenuPicksItemsFromTheArrowOfADropDownButton) {
  // Second is picked before First, so a menu command that just took the first entry, or ignored
  // its argument, would log the wrong ids or the wrong order.
  Outcome run = RunScript(OpenFrontPage() + "menu Pick/Second\nmenu Pick/First\nexpect-no-dialog\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ToolbarActions(), (std::vector<std::string>{"pick " + std::to_string(kTestPickSecondId),
                                                        "pick " + std::to_string(kTestPickFirstId)}));
}

// The tree is shown with the bar and goes with it: line 6 fails.
TEST_F(TkbrowserBandTest, TreeShowsTheExplorerBarsItemsWhileTheBarIsShown) {
  const std::string bar = GuidToString(kTestExplorerBarClsid);
  std::string path;
  Outcome run = RunScript(OpenFrontPage() + "show-bar " + bar + "\ntree\nhide-bar " + bar + "\ntree\n", &path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, path + ":6: no explorer bar with a tree is shown\n");
  // The children are matched together with their indentation below Userdata, which fixes both the
  // nesting and the order.
  EXPECT_NE(run.out.find("- Userdata [image=0]\n    My Bank [image=0]\n    My Adresses [image=0]\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Explorer bar:\n    TkTestBandWindow \"" + std::string(kTestExplorerBarTitle) + "\""),
            std::string::npos)
      << run.out;
}

// The tree expectations find items by their path of labels, and compare the image when
// asked; each failing one fails the script at its line with what the tree shows.
TEST_F(TkbrowserBandTest, TreeExpectationsFindItemsByTheirLabels) {
  const std::string show = OpenFrontPage() + "show-bar " + GuidToString(kTestExplorerBarClsid) + "\n";
  // A path starts at the root of the tree, which is why "My Bank" alone counts as absent although
  // "Userdata/My Bank" exists. The image is compared only when a number follows the path, as in
  // the case that expects 3 and finds 0.
  const struct {
    std::string expectation;
    std::string failure;  // empty when it holds
  } cases[] = {
      {"expect-tree Userdata", ""},
      {"expect-tree 'Userdata/My Adresses' 0", ""},
      {"expect-no-tree 'Userdata/My Bank/Account'", ""},
      {"expect-no-tree 'My Bank'", ""},
      {"expect-tree 'Userdata/My Bank' 3", "expected the image of \"Userdata/My Bank\" to be \"3\" but it is \"0\""},
      {"expect-tree Userdata/Nobody", "expected the tree to have \"Userdata/Nobody\" but it does not:\n- Userdata"},
      {"expect-no-tree 'Userdata/My Bank'", "expected the tree to have no \"Userdata/My Bank\" but it has:\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectation);
    std::string path;
    Outcome run = RunScript(show + c.expectation + "\n", &path);
    if (c.failure.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 1);
      // Only the start is compared because the message goes on with the tree as it is shown.
      EXPECT_TRUE(run.err.starts_with(path + ":4: " + c.failure)) << run.err;
    }
  }
}

// Each script fails at its third or fourth line: a window nobody answers is ended without a
// choice (the band logs the cancel or the empty pick) and fails the script with its text.
TEST_F(TkbrowserBandTest, UnansweredOrMisansweredWindowsAndMissingControlsFailTheScript) {
  const std::string helper = GuidToString(kTestHelperClsid);
  // The line is 3 if the failing command comes first and 4 if an answer is queued ahead of it:
  // queuing succeeds, and the failure shows at the click that opens the window. The actions are
  // what the band must have logged by then.
  struct Case {
    std::string lines;
    int line;
    std::string message;
    std::string shown;  // also in the error output, when not empty
    std::vector<std::string> actions;
  } cases[] = {
      {"click-button Hello\n", 3,
       "expected an answer for the window \"Test Band\" but none was queued (use answer, menu, choose-folder or "
       "choose-file before the command that opens it):",
       "\"Hello from the test band\"\n  [Button \"OK\" id=1]\n  [Button \"Cancel\" id=2]", {"hello 2"}},
      {"answer 'Test Band' Maybe\nclick-button Hello\n", 4,
       "expected the window \"Test Band\" to have a button \"Maybe\" but it has not:", "Hello from the test band",
       {"hello 2"}},
      {"answer 'Test Band' OK 'Name:#2=Ann'\nclick-button Hello\n", 4,
       "expected the window \"Test Band\" to have a field labelled \"Name:\" #2 that takes \"Ann\" but it has not:",
       "Hello from the test band", {"hello 2"}},
      {"menu Pick/Third\n", 3, "expected the menu of \"Pick\" to have \"Third\" but it has not:", "First\nSecond\n",
       {"pick 0"}},
      {"click-arrow Pick\n", 3,
       "expected an answer for the menu or untitled window below but none was queued (use answer, menu, "
       "choose-folder or choose-file before the command that opens it):",
       "First\nSecond\n", {"pick 0"}},
      // The message box that opened instead of a menu is part of the failure.
      {"menu Hello/First\n", 3, "expected a menu to open from the button \"Hello\" but none did",
       "\nexpected an answer for the window \"Test Band\" but none was queued", {"hello 2"}},
      {"click-arrow Hello\n", 3, "the button \"Hello\" has no drop-down arrow that takes a click", "", {}},
      {"click-button Goodbye\n", 3, "no shown toolbar has a button \"Goodbye\"", "", {}},
      {"show-bar " + helper + "\n", 3, "showing the bar " + helper + " failed (0x80070057)", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ClearLog();
    std::string path;
    Outcome run = RunScript(OpenFrontPage() + c.lines + "render\n", &path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), path + ":" + std::to_string(c.line) + ": " + c.message);
    // A case with an empty text passes here, since an empty string is found in any output.
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    // Shows that the window was really ended and how, as the band logs the result only after its
    // message box or menu has returned.
    EXPECT_EQ(ToolbarActions(), c.actions);
  }
}

// Pictures of the window: one on request, and a numbered one after each command that
// changes something, each a PNG of the window's size whose path the reply tells.
TEST_F(TkbrowserTest, ScreenshotsWritePicturesOfTheWindow) {
  const fs::path pictures = fs::path(home_.path()) / "pictures";
  fs::create_directory(pictures);
  const std::string own = (fs::path(home_.path()) / "own.png").string();
  fs::path file = fs::path(home_.path()) / "shots.script";
  // Five commands, of which open, wait-loaded and type change something. render and screenshot
  // stand between them to show that they take no number.
  std::ofstream(file) << "open " << Url("/index.html") << "\nwait-loaded\nrender\nscreenshot " << own
                      << "\ntype login user Ada\n";
  Outcome run = Run({"--quiet", "--screenshots", pictures.string(), "--script", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  uint32_t width = 0, height = 0;
  // The size of the picture made on request serves as the measure for the numbered ones below.
  ASSERT_TRUE(ReadPngSize(own, &width, &height));
  EXPECT_NE(run.out.find("Picture: " + own + "\n"), std::string::npos) << run.out;
  // render and screenshot change nothing: three pictures, numbered in order.
  const char* numbered[] = {"001-open.png", "002-wait-loaded.png", "003-type.png"};
  for (const char* name : numbered) {
    SCOPED_TRACE(name);
    const std::string path = (pictures / name).string();
    EXPECT_NE(run.out.find("Picture: " + path + "\n"), std::string::npos) << run.out;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPngSize(path, &w, &h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
  // If render or screenshot had been counted, the type command would have moved on from number 3
  // to 4.
  EXPECT_FALSE(fs::exists(pictures / "004-type.png"));
  EXPECT_GT(width, 0u);

  // No window has this title, neither over the frame nor among the top-level windows, so the
  // command fails before it writes a file.
  Outcome missing = RunScript("open " + Url("/index.html") + "\nwait-loaded\nscreenshot --window Nowhere " + own + "\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no open window is titled \"Nowhere\""), std::string::npos) << missing.err;
  // The target folder is missing, so the window is found but the picture cannot be written.
  Outcome unwritable = RunScript("open " + Url("/index.html") + "\nscreenshot " + home_.path() + "/no/such/dir.png\n");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot write the picture"), std::string::npos) << unwritable.err;
}

}  // namespace
