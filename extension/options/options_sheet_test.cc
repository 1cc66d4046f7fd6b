// The options sheet as a user plays it: opened on the calling thread, answered through
// the automation, on the real registry of a fresh home.
#include "extension/options/options_sheet.h"

#include <functional>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "extension/core/maker_site.h"
#include "extension/core/toolbar_messages.h"
#include "extension/options/options_pages.h"
#include "extension/resources/options_dialogs.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/folder_chooser.h"
#include "platform/win/dialogs/property_sheet.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/shell/shell_open.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"
#include "testing/test_home.h"

namespace {

// Must equal the caption that ShowOptionsSheet sets, since the handler finds the sheet by its
// title.
constexpr char kSheetTitle[] = "Tavisko! Advanced Settings";
// The first-run folders are built under this one, for example the audio folder "/My Web
// Content/Audio".
constexpr char kDataFolder[] = "/home/user/Desktop/Tavisko";
const char* const kTabs[] = {"General",         "Tavisko Database", "Document",     "Browser Controls",
                             "General Content", "Visual Content",   "Audio Content"};

using Play = std::function<void(const Automation&, HWND sheet)>;

// The control `id` of the page the sheet shows.
HWND Item(HWND sheet, int id) { return GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), id); }

// A failed ASSERT leaves only this helper; the play that called it goes on.
void Tab(const Automation& user, HWND sheet, const char* title) { ASSERT_TRUE(user.SelectTab(sheet, title)) << title; }

// Clears the field first so that the typed text replaces the old and is not added to it. The page
// that has the control must be showing, because Item looks only there.
void TypeInto(const Automation& user, HWND sheet, int id, const std::string& text) {
  user.SetText(Item(sheet, id), "");
  user.Type(Item(sheet, id), text);
}

// Each test starts from a complete set of first-run settings, opens the sheet through Run with a
// play that must close it, and then compares the whole table with ExpectSettings.
class OptionsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const FirstRunSetting& setting : kFirstRunSettings) WriteSetting(FirstRunValue(setting, kDataFolder));
    // Keeps openings recorded by an earlier test out of this one's list.
    ClearRecordedShellOpens();
  }

  // The address of a static serves as the module handle. It is the same on every call, so the page
  // templates registered under it for the first sheet are found again by the next.
  static HINSTANCE Module() {
    static char anchor;
    return reinterpret_cast<HINSTANCE>(&anchor);
  }

  // Opens the sheet on `start_page` and lets `play` answer it.
  void Run(int start_page, Play play) {
    // The handler must be in place before the sheet opens, because ShowOptionsSheet returns only
    // after the sheet is closed. Its result is true after OK and Cancel alike, so the tests judge
    // by the settings.
    handlers_.WhenTitled(kSheetTitle, std::move(play));
    EXPECT_TRUE(ShowOptionsSheet(Module(), start_page));
  }

  // The first-run values, as text or number, but those in `changed`.
  static void ExpectSettings(const std::map<std::string_view, std::string>& changed) {
    // Goes through every first-run setting, so one that changed without being named in `changed`
    // fails the test too.
    for (const FirstRunSetting& setting : kFirstRunSettings) {
      SCOPED_TRACE(setting.name);
      RegistryValue expected = FirstRunValue(setting, kDataFolder);
      RegistryValue stored = ReadSetting(setting.name);
      auto it = changed.find(setting.name);
      if (it == changed.end()) {
        EXPECT_EQ(stored.kind(), expected.kind());
        EXPECT_EQ(stored.number(), expected.number());
        EXPECT_EQ(stored.text(), expected.text());
      } else if (stored.kind() == RegistryValue::Kind::Number) {
        // Numbers are compared in decimal, so `changed` must give 0x100 as "256".
        EXPECT_EQ(std::to_string(stored.number()), it->second);
      } else {
        EXPECT_EQ(stored.text(), it->second);
      }
    }
  }

  TestHome home_;
  TestModalHandlers handlers_;
};

// Every page visited and OK: what was read is written back, except the button string
// (nine characters) and a login choice other than 1 or 2 (3). A walk limit that no
// line has shows no line and stays.
TEST_F(OptionsSheetTest, OkWithoutChangesWritesBackWhatWasRead) {
  WriteTextSetting(kGenVisibleButtonsArray, "101");
  WriteNumberSetting(kDBPersistLoginInfo, 7);
  WriteNumberSetting(kContentWalkMax, 75);
  std::string general, content;
  Run(kGeneralPage, [&](const Automation& user, HWND sheet) {
    for (int id = kFirstButtonCheckId; id < kFirstButtonCheckId + kButtonChecks; ++id) {
      // "101" has its "0" at the second place, so only the second box is unchecked; the six boxes
      // without a character are checked.
      EXPECT_EQ(user.IsChecked(Item(sheet, id)), id != kFirstButtonCheckId + 1) << id;
    }
    // Showing each tab sets its controls from the copies, and leaving it reads them back, so the
    // values pass through the real controls and not only through the copies.
    for (const char* tab : kTabs) Tab(user, sheet, tab);
    Tab(user, sheet, "Tavisko Database");
    EXPECT_TRUE(user.IsChecked(Item(sheet, kLoginEachSessionId)));
    // A login choice other than 2 gives 10 minutes without looking at the stored time.
    EXPECT_EQ(user.Text(Item(sheet, kMinutesEditId)), "10");
    Tab(user, sheet, "General Content");
    // -1 means no line is selected, as no line has the value 75.
    EXPECT_EQ(user.ComboSelection(Item(sheet, kWalkMaxListId)), -1);
    EXPECT_EQ(user.ComboSelection(Item(sheet, kSizeMinListId)), 3);  // "10 Kb"
    EXPECT_EQ(user.ComboLines(Item(sheet, kWalkMaxListId)).back(), "No limit");
    user.AnswerDialog(sheet, IDOK);
  });
  // The 75 survives the visit to its page because a list's copy changes only when the user picks a
  // line.
  ExpectSettings({{kGenVisibleButtonsArray, "101111111"}, {kDBPersistLoginInfo, "3"}, {kContentWalkMax, "75"}});
}

TEST_F(OptionsSheetTest, PickedLinesAndChecksAreStored) {
  // Starts on a middle page, then moves through the tabs out of order: each page must keep its
  // edits after it is left.
  Run(kGeneralContentPage, [&](const Automation& user, HWND sheet) {
    EXPECT_TRUE(user.PickComboLine(Item(sheet, kWalkMaxListId), "No limit"));
    EXPECT_TRUE(user.PickComboLine(Item(sheet, kPageTimeoutListId), "1.5 min"));
    EXPECT_TRUE(user.SetChecked(Item(sheet, kSameDomainId), true));
    Tab(user, sheet, "Browser Controls");
    // The first-run value is 1, which is the first line.
    EXPECT_EQ(user.ComboSelection(Item(sheet, kBrowserActionListId)), 0);
    EXPECT_TRUE(user.PickComboLine(Item(sheet, kBrowserActionListId), "Close all browser windows"));
    Tab(user, sheet, "Document");
    EXPECT_EQ(user.ComboSelection(Item(sheet, kDocumentActionListId)), 4);
    EXPECT_TRUE(user.PickComboLine(Item(sheet, kDocumentActionListId), "Save web page as HTML"));
    Tab(user, sheet, "General");
    EXPECT_TRUE(user.SetChecked(Item(sheet, kDisplayLabelsId), false));
    // The last of the nine boxes, so the ninth character of the stored string becomes "0".
    EXPECT_TRUE(user.SetChecked(Item(sheet, kFirstButtonCheckId + 8), false));  // Help
    Tab(user, sheet, "Audio Content");
    TypeInto(user, sheet, kAudioTypesEditId, "ogg, flac");
    user.AnswerDialog(sheet, IDOK);  // OK while a page shows takes its edits too
  });
  // kNoLimit is stored as an ordinary 32-bit number, 4294967295 in decimal.
  ExpectSettings({{kContentWalkMax, std::to_string(kNoLimit)},
                  {kContentPageLoadTimeout, "90000"},
                  {kContentRestrictToSameDomain, "1"},
                  {kBrowserDefaultAction, "256"},
                  {kDocDefaultOption, "1"},
                  {kGenDisplayToolbarLabels, "0"},
                  {kGenVisibleButtonsArray, "111111110"},
                  {kAudioFileTypes, "ogg, flac"}});
}

TEST_F(OptionsSheetTest, TypedMinutesAreLimitedAndStoredOnlyWithLogOutAfter) {
  struct Case {
    int radio;
    const char* typed;
    const char* persist;
    const char* time;
  } const cases[] = {
      {kLogOutAfterId, "1500", "2", "999"},
      {kLogOutAfterId, "-4", "2", "0"},
      {kLogOutAfterId, "soon", "2", "10"},  // not a number: the minutes read stay
      {kStayLoggedInId, "1500", "1", "10"},
      {kLoginEachSessionId, "25", "3", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The sheet of the row before has written its own result, such as 2 and 999, so both settings
    // go back to their start for each row.
    WriteNumberSetting(kDBPersistLoginInfo, 3);
    WriteNumberSetting(kDBPersistTime, 10);
    Run(kDatabasePage, [&](const Automation& user, HWND sheet) {
      EXPECT_TRUE(user.SetChecked(Item(sheet, c.radio), true));
      // The three buttons must act as one group, since the writing goes by the first one that is
      // on.
      for (int radio : {kStayLoggedInId, kLogOutAfterId, kLoginEachSessionId}) {
        EXPECT_EQ(user.IsChecked(Item(sheet, radio)), radio == c.radio) << "one group: " << radio;
      }
      // The field is still being edited when OK is pressed; OK makes the page read its controls,
      // which is where the limit is applied.
      TypeInto(user, sheet, kMinutesEditId, c.typed);
      user.AnswerDialog(sheet, IDOK);
    });
    // With "Stay logged in" the typed 1500 is cut to 999 in the copy, but the stored time stays
    // 10, because only "Log out after" writes it.
    ExpectSettings({{kDBPersistLoginInfo, c.persist}, {kDBPersistTime, c.time}});
  }
}

TEST_F(OptionsSheetTest, UpDownStepsFromTheTypedNumberWithinLimits) {
  Run(kDatabasePage, [&](const Automation& user, HWND sheet) {
    HWND edit = Item(sheet, kMinutesEditId);
    HWND arrows = Item(sheet, kMinutesUpDownId);
    TypeInto(user, sheet, kMinutesEditId, "998");
    // The first step goes from 998 to 999, the second would give 1000 and is held at 999.
    EXPECT_TRUE(user.ClickUpDown(arrows, true));
    EXPECT_TRUE(user.ClickUpDown(arrows, true));
    EXPECT_EQ(user.Text(edit), "999");
    // Each step also stores its result in the copy, so the copy holds 999 when the text cannot be
    // read, and one step down gives 998.
    TypeInto(user, sheet, kMinutesEditId, "many");  // not a number: the steps go on from 999
    EXPECT_TRUE(user.ClickUpDown(arrows, false));
    EXPECT_EQ(user.Text(edit), "998");
    TypeInto(user, sheet, kMinutesEditId, "1");
    // From 1 to 0, then held at 0 and not wrapped round to a huge unsigned number.
    EXPECT_TRUE(user.ClickUpDown(arrows, false));
    EXPECT_TRUE(user.ClickUpDown(arrows, false));
    EXPECT_EQ(user.Text(edit), "0");
    // Without this choice the minutes would not be written, and the last check could not see the
    // 0.
    EXPECT_TRUE(user.SetChecked(Item(sheet, kLogOutAfterId), true));
    user.AnswerDialog(sheet, IDOK);
  });
  ExpectSettings({{kDBPersistLoginInfo, "2"}, {kDBPersistTime, "0"}});
}

TEST_F(OptionsSheetTest, BrowseStoresTheChosenFolderAndCancelKeepsTheOld) {
  TestFolder chosen{"tavisko-options-browse"};
  // Knows the chooser by a control that it has, since its title text differs from page to page.
  auto is_chooser = [](HWND modal) { return GetDlgItem(modal, kFolderChooserFolderId) != nullptr; };
  std::string title_seen;
  // Both handlers match every chooser, so the test relies on their order: the first answers the
  // Document page's chooser, the second the Audio page's.
  handlers_.When("choose the folder", is_chooser, [&](const Automation& user, HWND chooser) {
    title_seen = user.Text(GetDlgItem(chooser, kFolderChooserTitleId));
    EXPECT_TRUE(user.ChooseFolder(chooser, chosen.path()));
  });
  handlers_.When("cancel the chooser", is_chooser, [](const Automation& user, HWND chooser) { user.Cancel(chooser); });
  Run(kDocumentPage, [&](const Automation& user, HWND sheet) {
    EXPECT_TRUE(user.Click(Item(sheet, kDocSavePathBrowseId)));
    EXPECT_EQ(user.Text(Item(sheet, kDocSavePathEditId)), chosen.path());
    Tab(user, sheet, "Audio Content");
    EXPECT_TRUE(user.Click(Item(sheet, kAudioPathBrowseId)));
    // After the cancelled choice the field still shows the first-run folder.
    EXPECT_EQ(user.Text(Item(sheet, kAudioPathEditId)), std::string(kDataFolder) + "/My Web Content/Audio");
    user.AnswerDialog(sheet, IDOK);
  });
  EXPECT_EQ(title_seen, "Browse For Content Save Location");
  // Naming only the document path also proves that the audio path was written back unchanged.
  ExpectSettings({{kDocSavePath, chosen.path()}});
}

// Cancel writes nothing and tells no toolbar; OK tells the toolbar of the foreground
// window to rebuild.
TEST_F(OptionsSheetTest, OnlyOkWritesAndRebuildsTheForegroundToolbar) {
  win_test::MessageRecorder recorder({TOOLBAR_REBUILD});
  HWND frame = recorder.Create("Browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Stands in the frame with the toolbar's window text, so that the search starting from the
  // foreground window finds it.
  HWND toolbar = recorder.Create(kToolbarCtrlWindowText, WS_CHILD | WS_VISIBLE, frame);
  SetForegroundWindow(frame);
  Run(kGeneralPage, [&](const Automation& user, HWND sheet) {
    EXPECT_TRUE(user.SetChecked(Item(sheet, kDisplayLabelsId), false));
    // Leaving the General page has already put the cleared check into the copies, so Cancel must
    // hold back changed copies and not just unread controls.
    Tab(user, sheet, "Visual Content");
    TypeInto(user, sheet, kImageTypesEditId, "gif");
    user.AnswerDialog(sheet, IDCANCEL);
  });
  // The rebuild message is posted, not sent, so it would reach the recorder only once the queue is
  // pumped; without this the empty list would prove nothing.
  win_test::Pump();
  EXPECT_TRUE(recorder.Of(toolbar).empty());
  ExpectSettings({});

  Run(kGeneralPage, [&](const Automation& user, HWND sheet) {
    // The box is checked again at this point, because the cancelled sheet stored nothing.
    EXPECT_TRUE(user.SetChecked(Item(sheet, kDisplayLabelsId), false));
    user.AnswerDialog(sheet, IDOK);
  });
  win_test::Pump();
  EXPECT_EQ(recorder.Of(toolbar).size(), 1u);
  ExpectSettings({{kGenDisplayToolbarLabels, "0"}});
  DestroyWindow(frame);
}

// A request while the sheet is open returns at once; once it is closed, the next
// request opens it again.
TEST_F(OptionsSheetTest, SecondRequestWhileOpenDoesNothing) {
  Run(kGeneralPage, [&](const Automation& user, HWND sheet) {
    bool reported = false;
    // The sheet's own thread is busy with the modal call, so the second request comes from another
    // one. The flag holds for the whole process; a sheet opened there would keep the join waiting.
    std::thread other([&] { reported = ShowOptionsSheet(Module(), kDatabasePage); });
    other.join();
    EXPECT_TRUE(reported);
    EXPECT_NE(RenderWindow(sheet).find("[General]"), std::string::npos);
    user.AnswerDialog(sheet, IDCANCEL);
  });
  // Set only inside the play. ShowOptionsSheet reports true even when it shows nothing, so this is
  // what proves that the sheet opened.
  bool opened_again = false;
  Run(kAudioContentPage, [&](const Automation& user, HWND sheet) {
    opened_again = RenderWindow(sheet).find("[Audio Content]") != std::string::npos;
    user.AnswerDialog(sheet, IDCANCEL);
  });
  EXPECT_TRUE(opened_again);
}

// The sheet opens on the page asked for, centred on the active window that owns it;
// the General page's link shows its address as a tip and opens it.
TEST_F(OptionsSheetTest, OpensOnItsPageCentredAndTheLinkOpensTheMakersSite) {
  dlgtest::TestWindow owner;
  // The sheet takes the active window as its owner, so this must come before Run.
  SetActiveWindow(owner.hwnd());
  Run(kBrowserControlsPage, [&](const Automation& user, HWND sheet) {
    EXPECT_EQ(GetWindow(sheet, GW_OWNER), owner.hwnd());
    EXPECT_NE(RenderWindow(sheet).find("Tabs: General | Tavisko Database | Document | [Browser Controls]"),
              std::string::npos);
    RECT outer{}, inner{};
    GetWindowRect(owner.hwnd(), &outer);
    GetWindowRect(sheet, &inner);
    // One pixel of tolerance, as halving odd sums in whole numbers loses a half.
    EXPECT_NEAR((outer.left + outer.right) / 2, (inner.left + inner.right) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, (inner.top + inner.bottom) / 2, 1);
    // The link is made when the General page is initialised, which happens only now that its tab
    // is shown.
    Tab(user, sheet, "General");
    HWND link = Item(sheet, kAboutLinkId);
    EXPECT_EQ(user.Text(link), "Orvane Tavisko!");
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND tip = nullptr;  // a pop-up owned by the page's top-level window
    // Tool tips are top-level windows, so the loop walks all of that class and keeps the one that
    // the sheet owns.
    for (HWND w = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr); w != nullptr;
         w = FindWindowExA(nullptr, w, TOOLTIPS_CLASSA, nullptr)) {
      if (GetWindow(w, GW_OWNER) == sheet) tip = w;
    }
    // The tip is registered for the page under the link's window handle as the tool's id.
    EXPECT_EQ(ToolTipTextFor(tip, page, reinterpret_cast<UINT_PTR>(link)), kMakerHomePage);
    EXPECT_TRUE(user.Click(link));
    user.AnswerDialog(sheet, IDCANCEL);
  });
  // Exactly one entry: showing the tip opens nothing, and the click takes effect although the
  // sheet was cancelled.
  EXPECT_EQ(RecordedShellOpens(), std::vector<std::string>{std::string(kMakerHomePage)});
}

}  // namespace
